// The readable view and the report printed alone, as the host writes them from
// its tables: held to the views checked in under expected/ for every example
// (VLM_UPDATE_EXPECTED=1 writes them again when the view changes on purpose),
// the same with a picture asked for, and, with real media found, probed,
// mapped and missing, to the JSON document of the same run read back.
#include <algorithm>
#include <fstream>

#include "expected_files.h"
#include "media_support.h"
#include "temp_files.h"
#include "zvhost_runner.h"

namespace {

using nlohmann::json;
using vlm_test::RunZvhost;

const std::string kExamples = VLM_EXAMPLES_DIR;

// What zvhost printed, with its lines ended by LF (zvhost.exe ends them with
// CR LF) and the examples' folder, which differs from clone to clone, as
// "examples".
std::string Printed(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    for (size_t at = text.find(kExamples); at != std::string::npos; at = text.find(kExamples, at)) {
        text.replace(at, kExamples.size(), "examples");
    }
    return text;
}

struct ExampleRun {
    const char* name;               // of the views in expected/
    std::vector<std::string> args;  // zvhost's command, options and the project file, last
};

std::vector<ExampleRun> ExampleRuns() {
    const std::string basic = kExamples + "/basic/";
    const std::string every = kExamples + "/every-kind/";
    const std::string v6 = kExamples + "/v6/";
    return {
        {"basic", {"import", "--media", basic + "media.json", basic + "basic.vlj"}},
        {"basic-unlisted", {"import", basic + "basic.vlj"}},
        {"basic-request-fails",
         {"import", "--media", basic + "media.json", "--fail", "Footage 4", basic + "basic.vlj"}},
        {"basic-verify", {"verify", "--media", basic + "media.json", basic + "basic.vlj"}},
        {"every-kind", {"import", "--media", every + "media.json", every + "every-kind.vlj"}},
        {"every-kind-unlisted", {"import", every + "every-kind.vlj"}},
        {"v6",
         {"import", "--media", v6 + "media.json", "--effects", v6 + "effects.json",
          v6 + "effects_project.vlj"}},
        {"v6-unlisted", {"import", v6 + "effects_project.vlj"}},
        {"v6-no-effects", {"import", "--media", v6 + "media.json", v6 + "effects_project.vlj"}},
    };
}

std::vector<std::string> With(std::vector<std::string> args,
                              const std::vector<std::string>& options) {
    args.insert(args.begin() + 1, options.begin(), options.end());
    return args;
}

TEST(ReadableView, IsTheCheckedInViewForEveryExample) {
    vlm_test::TempDir dir;
    for (const ExampleRun& run : ExampleRuns()) {
        SCOPED_TRACE(run.name);
        const auto view = RunZvhost(run.args);
        EXPECT_LE(view.exit_code, 1) << view.err;
        EXPECT_TRUE(vlm_test::MatchesExpectedFile(
            Printed(view.out), std::string(VLM_EXPECTED_DIR) + "/" + run.name + ".txt"));
        if (run.args[0] != "import") continue;
        // A picture asked for changes nothing in what is printed.
        const auto drawn = RunZvhost(With(run.args, {"--svg", dir.Path("t.svg")}));
        EXPECT_EQ(drawn.exit_code, view.exit_code) << drawn.err;
        EXPECT_EQ(drawn.out, view.out);
    }
}

TEST(ReadableView, ReportAloneIsTheCheckedInReportAndTheDocumentsReport) {
    for (const ExampleRun& run : ExampleRuns()) {
        if (run.args[0] != "import") continue;
        SCOPED_TRACE(run.name);
        const auto alone = RunZvhost(With(run.args, {"--report-only"}));
        EXPECT_LE(alone.exit_code, 1) << alone.err;
        EXPECT_TRUE(vlm_test::MatchesExpectedFile(
            Printed(alone.out), std::string(VLM_EXPECTED_DIR) + "/" + run.name + ".report.txt"));
        // With --json: the document's own result, its name and report, laid out as
        // nlohmann lays them out.
        const auto full = RunZvhost(With(run.args, {"--json"}));
        const auto doc = RunZvhost(With(run.args, {"--report-only", "--json"}));
        ASSERT_TRUE(full.json.is_object()) << full.err;
        ASSERT_TRUE(doc.json.is_object()) << doc.err;
        EXPECT_EQ(doc.json, (json{{"format_version", full.json["format_version"]},
                                  {"result", full.json["result"]},
                                  {"result_name", full.json["result_name"]},
                                  {"report", full.json["report"]}}));
        const auto ordered = nlohmann::ordered_json::parse(doc.out);
        EXPECT_EQ(Printed(doc.out), ordered.dump(2) + "\n");
    }
}

// The report's lines for the document's report entries.
void ExpectReportLines(const std::string& view, const json& report) {
    for (const json& f : report["found"]) {
        const std::string line =
            "    [" + std::to_string(f["item"].get<int>()) + "] " + f["path"].get<std::string>() +
            "  <- " + f["file"].get<std::string>() + " (" + f["format"].get<std::string>() + ")  ";
        EXPECT_NE(view.find(line), std::string::npos) << line << " in\n" << view;
    }
    for (const json& p : report["placeholders"]) {
        const std::string line =
            "    [" + std::to_string(p["item"].get<int>()) + "] " + p["path"].get<std::string>() +
            ": " + p["reason"].get<std::string>() + ", " + p["detail"].get<std::string>() + "\n";
        const size_t at = view.find(line);
        EXPECT_NE(at, std::string::npos) << line << " in\n" << view;
        if (p["mapped"].is_string() && at != std::string::npos) {
            // Below it, after the file it found there, if any.
            const std::string mapped = "        mapped to " + p["mapped"].get<std::string>() + "\n";
            EXPECT_NE(view.find(mapped, at), std::string::npos) << mapped << " in\n" << view;
        }
    }
}

TEST(ReadableView, ReportsProbedMediaAsTheDocumentDoes) {
    VLM_NEED_FFMPEG();
    VLM_NEED_PROBING();
    vlm_test::TempDir dir;
    const std::string media = dir.Path("media");
    ASSERT_EQ(vlm_test::RunShell("mkdir -p " + vlm_test::ShellQuoted(media + "/deep/er"), nullptr),
              0);
    std::string error;
    vlm_test::VideoShape ntsc;
    ntsc.rate = "30000/1001";
    ntsc.sar = "8/9";
    ASSERT_TRUE(vlm_test::MakeVideo(media + "/ntsc.mov", ntsc, &error)) << error;
    ASSERT_TRUE(vlm_test::MakeTone(media + "/deep/er/tone.wav", 1.5, 48000, &error)) << error;
    ASSERT_TRUE(vlm_test::MakeStill(media + "/still.png", 64, 48, &error)) << error;
    // A file that is there but no media: a placeholder with the library's reason.
    ASSERT_EQ(vlm_test::RunShell("echo plain text > " + vlm_test::ShellQuoted(media + "/text.avi"),
                                 nullptr),
              0);
    const std::string project = dir.Path("project.vlj");
    {
        std::ofstream out(project, std::ios::binary);
        out << vlm_media::ProjectNaming({{"C:\\Footage\\ntsc.mov"},
                                         {"C:\\Footage\\tone.wav", true},
                                         {"C:\\Stills\\still.png"},
                                         {"C:\\Footage\\text.avi"},
                                         {"C:\\Footage\\gone.avi"}});
    }
    const std::vector<std::string> args = {"import",       "--map", "C:\\Footage=" + media,
                                           "--media-root", media,   project};
    const auto view = RunZvhost(args);
    const auto doc = RunZvhost(With(args, {"--json"}));
    ASSERT_TRUE(doc.json.is_object()) << doc.err;
    EXPECT_EQ(view.exit_code, doc.exit_code) << view.err;
    ASSERT_EQ(doc.json["report"]["found"].size(), 3u);
    ASSERT_EQ(doc.json["report"]["placeholders"].size(), 2u);
    ExpectReportLines(view.out, doc.json["report"]);
    for (const char* line : {"fps\n", "still\n", "sound, ", ": not_probed, ", ": absent, ",
                             "        searched by name under "}) {
        EXPECT_NE(view.out.find(line), std::string::npos) << line << " in\n" << view.out;
    }
    const auto alone = RunZvhost(With(args, {"--report-only"}));
    ExpectReportLines(alone.out, doc.json["report"]);
}

}  // namespace
