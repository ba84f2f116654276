// zvhost: stands in for the host application. Loads the plug-in, runs its
// entry point and one callback as the host does, and prints the host project.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "batch.h"
#include "host_run.h"
#include "options.h"
#include "output_file.h"
#include "outputs.h"
#include "terminal_text.h"
#include "version_text.h"
#include "zv_substitute.h"

namespace {

// The default module: VlmImport.ZVX in zvhost's own folder.
std::string DefaultPlugin(const char* argv0) {
    const std::string self = argv0 != nullptr ? argv0 : "";
    const size_t cut = self.find_last_of("\\/");
    if (cut == std::string::npos) return "./VlmImport.ZVX";
    return self.substr(0, cut + 1) + "VlmImport.ZVX";
}

int Fail(const std::string& message) {
    std::cerr << "zvhost: " << zvhost::TerminalText(message) << "\n";
    return 2;
}

// The files the host found for the project: inputs from now on.
std::vector<std::pair<std::string, std::string>> FoundMedia() {
    std::vector<std::pair<std::string, std::string>> found;
    for (int32_t i = 0;; ++i) {
        const char* file = ZVSUB_MediaFile(i);
        if (file == nullptr) break;
        if (*file != '\0') found.push_back({"media file", file});
    }
    return found;
}

// An import that failed because the project could not be opened at all
// names the file and the reason, beside the host's code.
void SayWhyTheProjectDidNotOpen(const std::string& file) {
    struct stat st;
    std::string why;
    if (stat(file.c_str(), &st) != 0) {
        why = std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        why = "it is a folder";
    } else if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
        std::fclose(f);
        return;
    } else {
        why = std::strerror(errno);
    }
    std::cerr << "zvhost: " << zvhost::TerminalText("cannot open " + file + ": " + why) << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    try {
        zvhost::PrepareStandardStreams();
        zvhost::Options options;
        std::string error;
        if (!zvhost::ParseOptions(argc, argv, &options, &error)) {
            std::cerr << "zvhost: " << error << "\n" << zvhost::UsageHint();
            return 2;
        }
        if (options.help) {
            std::cout << zvhost::UsageText();
            return zvhost::FlushStandardOutput(&error) ? 0 : Fail(error);
        }
        const std::string default_plugin = DefaultPlugin(argc > 0 ? argv[0] : nullptr);
        if (options.version) {
            std::cout << zvhost::VersionText(options.plugin.empty() ? default_plugin
                                                                    : options.plugin);
            return zvhost::FlushStandardOutput(&error) ? 0 : Fail(error);
        }
        if (options.command == "batch") return zvhost::RunBatch(options, default_plugin);
        auto inputs =
            zvhost::InputFiles(options, options.plugin.empty() ? default_plugin : options.plugin);
        for (auto& own : zvhost::OwnFiles()) inputs.push_back(std::move(own));
        zvhost::ProtectInputs(inputs);
        const auto outputs = zvhost::OutputFiles(options);
        if (!zvhost::CheckStandardOutput(&error) || !zvhost::CheckOutputs(outputs, &error))
            return Fail(error);
        const zvhost::RunOutcome outcome = zvhost::RunHost(options, default_plugin);
        if (!outcome.ran) return Fail(outcome.error);
        // The media files are known now: no output replaces one either.
        zvhost::ProtectMoreInputs(FoundMedia());
        if (!zvhost::CheckOutputs(outputs, &error)) return Fail(error);
        if (outcome.result != 0) SayWhyTheProjectDidNotOpen(options.file);

        // Every output complete before any replaces its old file: the export
        // first (a project it cannot export, one without a composition, ends
        // the run with nothing replaced), then the picture and the page. All
        // before the document and the view, whose report says what the
        // export could not carry.
        zvhost::OutputBatch batch;
        if (!options.mlt.empty() && !zvhost::StageMlt(batch, options.mlt, options.file, &error))
            return Fail(error);
        if (!options.svg.empty() && !zvhost::StageTimeline(batch, options.svg, &error))
            return Fail(error);
        if (!options.html.empty() && !zvhost::StagePage(batch, options.html, options.file, &error))
            return Fail(error);
        if (!batch.Commit(&error)) return Fail(error);

        // An output written to standard output ("-") takes it for itself.
        const bool printed_output = options.svg == zvhost::kStandardOutput ||
                                    options.mlt == zvhost::kStandardOutput ||
                                    options.html == zvhost::kStandardOutput;
        if (printed_output) {
            // nothing more on standard output
        } else if (options.report_only && options.json) {
            zvhost::WriteReportDocument(outcome, std::cout);
            std::cout << "\n";
        } else if (options.report_only) {
            zvhost::WriteReadableReport(outcome, options.file, options.report_all, std::cout);
        } else if (options.json) {
            zvhost::WriteDocument(outcome, std::cout);
            std::cout << "\n";
        } else {
            std::string stopped;
            if (!zvhost::WriteReadable(outcome, options.command, options.file, options.raw,
                                       std::cout, &stopped)) {
                std::cout.flush();
                return Fail(stopped);
            }
        }
        if (!zvhost::FlushStandardOutput(&error)) return Fail(error);
        // Everything is written: the process ends here, without taking the
        // host project down piece by piece (a large import holds millions of
        // blocks). The host's own audit was taken before the output.
        std::cerr.flush();
        std::fflush(nullptr);
        // A verification that says the file cannot be imported is a failure
        // too, so that a script can test the file by the exit status alone.
        const bool failed = outcome.result != 0 || (!outcome.importing && !outcome.can_import);
        std::_Exit(failed ? 1 : 0);
    } catch (const std::exception& e) {
        std::cerr << "zvhost: " << e.what() << "\n";
        return 2;
    }
}
