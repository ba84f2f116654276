// One project of a batch, in the process made for it: the import with the
// batch's options, the outputs asked for, and the project's line of the
// summary sent back to the batch on a pipe.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "batch.h"
#include "host_run.h"
#include "output_file.h"
#include "outputs.h"
#include "zv_substitute.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace zvhost {
namespace {

using Json = nlohmann::ordered_json;

// The header version: the second value of the file's "HEAD" section, read
// from the first lines without the plug-in. Null where there is none.
Json HeaderVersion(const std::string& project) {
    std::ifstream in(std::filesystem::u8path(project), std::ios::binary);
    std::string line;
    // -1 until "[HEAD]" is seen, then the number of "key=value" lines met in that section. For
    // "[HEAD]", "a=x", "b=12" the result is 12, whatever the keys are called.
    int values = -1;
    // Looks at 64 lines at most, so a large file without the section is not read to its end.
    for (int n = 0; n < 64 && std::getline(in, line); ++n) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (values < 0) {
            if (line == "[HEAD]") values = 0;
            continue;
        }
        // The next section ends the search; a value from there must not be taken for the version.
        if (!line.empty() && line[0] == '[') break;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        if (++values == 2) {
            const std::string v = line.substr(eq + 1);
            char* end = nullptr;
            const long version = std::strtol(v.c_str(), &end, 10);
            // The whole value must be a number from 0 to 1000000: "12a" and an empty value give
            // null, not a partly read figure.
            if (v.empty() || *end != '\0' || version < 0 || version > 1000000) return nullptr;
            return version;
        }
    }
    return nullptr;
}

// An absent key and a value that is not a list both count as 0.
size_t SizeOf(const Json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_array() ? it->size() : 0;
}

// The figures of the summary line, from the project's JSON document.
void Summarize(const Json& doc, Json* line) {
    // Parts absent from the document count as empty, so a failed import still gets its figures,
    // mostly zeros. The ids of the marker solids are gathered first because the layers refer to
    // their source by id.
    Json& l = *line;
    const Json& report = doc.contains("report") ? doc["report"] : Json::object();
    const Json& counts = report.contains("counts") ? report["counts"] : Json::object();
    // The solid the plug-in makes for the timeline's own markers has a layer
    // of its own; every other layer comes from a clip.
    std::vector<int64_t> marker_solids;
    for (const Json& item : doc.value("items", Json::array())) {
        if (item.value("kind", "") == "solid" && item.value("name", "") == "Timeline markers")
            marker_solids.push_back(item.value("id", int64_t{-1}));
    }
    size_t layers = 0, clips = 0;
    for (const Json& comp : doc.value("compositions", Json::array())) {
        for (const Json& layer : comp.value("layers", Json::array())) {
            ++layers;
            const Json& source = layer.contains("source") ? layer["source"] : Json();
            bool marker = false;
            for (int64_t id : marker_solids)
                marker = marker || (source.is_number() && source == id);
            // With five layers, one of them showing a marker solid, layers is 5 and clips is 4.
            if (!marker) ++clips;
        }
    }
    l["clips"] = clips;
    l["layers"] = layers;
    l["footage"] = counts.value("footage", 0);
    l["placeholders"] = counts.value("placeholders", 0);
    l["effects_not_carried"] = SizeOf(report, "missing_effects");
    l["markers"] = counts.value("markers", 0);
    // A placeholder goes into both lists, a found file only into media, so media covers the two
    // kinds and missing is the part not found.
    Json missing = Json::array();
    Json media = Json::array();
    for (const Json& p : report.value("placeholders", Json::array())) {
        missing.push_back(Json{{"path", p.value("path", "")}, {"reason", p.value("reason", "")}});
        media.push_back(
            Json{{"path", p.value("path", "")},
                 {"found", false},
                 {"where", p.value("mapped", Json()).is_string() ? p["mapped"] : Json()},
                 {"reason", p.value("reason", "")},
                 {"detail", p.value("detail", "")}});
    }
    for (const Json& f : report.value("found", Json::array())) {
        const std::string source = f.value("source", "");
        // For a file found by probing, "where" is the file itself; otherwise it is the word that
        // names the source.
        media.push_back(Json{{"path", f.value("path", "")},
                             {"found", true},
                             {"where", source == "probe" ? f.value("file", "") : source},
                             {"reason", nullptr},
                             {"detail", nullptr}});
    }
    l["missing"] = std::move(missing);
    Json warnings = Json::array();
    for (const Json& m : report.value("messages", Json::array())) warnings.push_back(m);
    // Violations follow the report's messages in the same list.
    for (const Json& v : doc.value("violations", Json::array())) warnings.push_back(v);
    l["warnings"] = std::move(warnings);
    l["media"] = std::move(media);
}

#ifndef _WIN32
// The JSON text escapes line breaks inside strings, so the newline at the end is the only one, and
// Finish in the batch takes it as the sign of a whole line.
void Send(int fd, const Json& line) {
    const std::string text = line.dump() + "\n";
    size_t done = 0;
    while (done < text.size()) {
        // A pipe may accept only part of the text, so the rest is offered again. On an error the
        // loop gives up, and the batch then sees a line without its end.
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
}
#endif

}  // namespace

// The path and header version are set before anything can fail in the import, so even an early
// error carries them. The ways out of the try block and its handler go through finish, which sends
// the line and ends the process.
void RunProjectInChild(const Options& batch_options, const std::string& default_plugin,
                       const std::string& project, const std::string& out_base, int fd) {
    Json line;
    line["path"] = project;
    line["header_version"] = HeaderVersion(project);
    // Format names such as "json", not paths; AlreadyDone rebuilds the paths from them.
    Json outputs = Json::array();
    Json output_errors = Json::array();
    auto finish = [&](int code) {
        line["outputs"] = outputs;
        line["output_errors"] = output_errors;
#ifndef _WIN32
        Send(fd, line);
#else
        (void)fd;  // the Windows build runs no batch children
#endif
        // _Exit runs no exit handlers or static destructors and need not write out stdio buffers,
        // so they are flushed first. Since finish ends the process, the calls below need no return
        // after them.
        std::fflush(nullptr);
        std::_Exit(code);
    };
    try {
        Options o = batch_options;
        o.command = "import";
        o.file = project;
        const std::vector<std::string>& formats = o.batch.formats;
        auto wants = [&](const char* f) {
            for (const std::string& g : formats)
                if (g == f) return true;
            return false;
        };
        // Pairs of format and output path, kept because they are checked twice: before the import
        // and again when the media files are known.
        std::vector<std::pair<std::string, std::string>> planned;
        for (const std::string& f : formats) planned.push_back({f, out_base + OutputExtension(f)});
        // The inputs and the program's own files are registered before CheckOutputs, so that an
        // output path naming one of them is refused before the import begins.
        auto inputs = InputFiles(o, o.plugin.empty() ? default_plugin : o.plugin);
        for (auto& own : OwnFiles()) inputs.push_back(std::move(own));
        ProtectInputs(inputs);
        std::string error;
        if (!CheckOutputs(planned, &error)) {
            line["status"] = "error";
            line["detail"] = error;
            finish(2);
        }
        std::error_code ec;
        // The mirror keeps the project's folders, so they may have to be made under the output
        // folder first.
        std::filesystem::create_directories(std::filesystem::u8path(out_base).parent_path(), ec);
        if (ec) {
            line["status"] = "error";
            line["detail"] = "cannot make the folder for " + out_base + ": " + ec.message();
            finish(2);
        }
        const RunOutcome outcome = RunHost(o, default_plugin);
        if (!outcome.ran) {
            line["status"] = "error";
            line["detail"] = outcome.error;
            finish(2);
        }
        // The media files are known now: no output replaces one either.
        std::vector<std::pair<std::string, std::string>> found;
        // The list ends at the first null; empty names in between are passed over, not taken as
        // the end.
        for (int32_t i = 0; ZVSUB_MediaFile(i) != nullptr; ++i) {
            if (*ZVSUB_MediaFile(i) != '\0') found.push_back({"media file", ZVSUB_MediaFile(i)});
        }
        ProtectMoreInputs(found);
        if (!CheckOutputs(planned, &error)) {
            line["status"] = "error";
            line["detail"] = error;
            finish(2);
        }
        line["status"] = outcome.result == 0 ? "imported" : "failed";
        line["result"] = outcome.result;
        // All of a project's outputs or none: each staged, then committed
        // together. As import does: the export, then the picture, then the
        // page, then the document and the view, whose report says what the
        // export could not carry. One that cannot be made (no composition to
        // export) is named, and the others are written.
        OutputBatch batch;
        // Formats staged so far. They move to outputs only after the commit, so the summary does
        // not name a file that was not put in place.
        std::vector<std::string> staged;
        // error is shared by the staging calls: its text is taken over when one fails, and it is
        // cleared so that the next does not inherit it.
        auto stage = [&](const std::string& f, bool ok) {
            if (ok) {
                staged.push_back(f);
            } else {
                output_errors.push_back(error);
            }
            error.clear();
        };
        error.clear();
        if (wants("mlt")) stage("mlt", StageMlt(batch, out_base + ".mlt", project, &error));
        if (wants("svg")) stage("svg", StageTimeline(batch, out_base + ".svg", &error));
        if (wants("html")) stage("html", StagePage(batch, out_base + ".html", project, &error));
        // Made even when "json" was not asked for, because the result name, the detail and the
        // figures of the summary line are read from it below.
        std::ostringstream doc_text;
        WriteDocument(outcome, doc_text);
        const std::string doc_string = doc_text.str();
        const std::string doc_line = doc_string + "\n";
        if (wants("json")) {
            stage("json", batch.Stage(out_base + ".json", "JSON document", &error,
                                      [&doc_line](std::FILE* file) {
                                          // A short write returns fewer bytes than asked for and
                                          // so reports failure for this output.
                                          return std::fwrite(doc_line.data(), 1, doc_line.size(),
                                                             file) == doc_line.size();
                                      }));
        }
        std::string view_text;
        if (wants("view")) {
            std::ostringstream view;
            std::string stopped;
            bool ok = WriteReadable(outcome, "import", project, o.raw, view, &stopped);
            view_text = view.str();
            // A view that stopped part way is not staged; its reason joins the output errors.
            if (!ok) {
                error = "the readable view of " + project + " stopped: " + stopped;
            } else {
                ok = batch.Stage(
                    out_base + ".txt", "readable view", &error, [&view_text](std::FILE* file) {
                        return std::fwrite(view_text.data(), 1, view_text.size(), file) ==
                               view_text.size();
                    });
            }
            stage("view", ok);
        }
        if (batch.Commit(&error)) {
            for (const std::string& f : staged) outputs.push_back(f);
        } else {
            output_errors.push_back(error);
        }
        const Json doc = Json::parse(doc_string);
        line["result_name"] = doc.value("result_name", "");
        std::string detail;
        // A failed import is explained by the first message of the document, if there is one;
        // after a success the detail is empty.
        if (outcome.result != 0) {
            const Json& messages = doc.value("messages", Json::array());
            detail = messages.empty() ? std::string() : messages[0].get<std::string>();
        }
        line["detail"] = detail;
        Summarize(doc, &line);
        // 0 needs both a successful import and no output error. The batch takes the status from
        // the line and shows this number only if no line arrived.
        finish(outcome.result == 0 && output_errors.empty() ? 0 : 1);
    } catch (const std::exception& e) {
        // Whatever was filled in before the exception stays in the line; only status and detail
        // are replaced.
        line["status"] = "error";
        line["detail"] = e.what();
        finish(2);
    }
    // The compiler cannot tell that finish does not return; this line keeps the noreturn promise
    // of the declaration.
    std::_Exit(2);
}

}  // namespace zvhost
