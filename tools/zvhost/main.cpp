// zvhost: stands in for the host application. Loads the plug-in, runs its
// entry point and one callback as the host does, and prints the host project.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "batch.h"
#include "host_run.h"
#include "options.h"
#include "output_file.h"
#include "outputs.h"
#include "version_text.h"

namespace {

// The default module: VlmImport.ZVX in zvhost's own folder.
std::string DefaultPlugin(const char* argv0) {
    const std::string self = argv0 != nullptr ? argv0 : "";
    const size_t cut = self.find_last_of("\\/");
    if (cut == std::string::npos) return "./VlmImport.ZVX";
    return self.substr(0, cut + 1) + "VlmImport.ZVX";
}

}  // namespace

int main(int argc, char** argv) {
    try {
        zvhost::Options options;
        std::string error;
        if (!zvhost::ParseOptions(argc, argv, &options, &error)) {
            std::cerr << "zvhost: " << error << "\n" << zvhost::UsageHint();
            return 2;
        }
        if (options.help) {
            std::cout << zvhost::UsageText();
            return 0;
        }
        const std::string default_plugin = DefaultPlugin(argc > 0 ? argv[0] : nullptr);
        if (options.version) {
            std::cout << zvhost::VersionText(options.plugin.empty() ? default_plugin
                                                                    : options.plugin);
            return 0;
        }
        if (options.command == "batch") return zvhost::RunBatch(options, default_plugin);
        zvhost::ProtectInputs(
            zvhost::InputFiles(options, options.plugin.empty() ? default_plugin : options.plugin));
        if (!zvhost::CheckOutputs(zvhost::OutputFiles(options), &error)) {
            std::cerr << "zvhost: " << error << "\n";
            return 2;
        }
        const zvhost::RunOutcome outcome = zvhost::RunHost(options, default_plugin);
        if (!outcome.ran) {
            std::cerr << "zvhost: " << outcome.error << "\n";
            return 2;
        }
        // The export first: a project it cannot export (no composition) then
        // ends the run before any output is replaced. Then the picture; both
        // before the document and the view, whose report says what the export
        // could not carry. Each output the host writes lets the one before go.
        if (!options.mlt.empty() && !zvhost::WriteMlt(options.mlt, options.file, &error)) {
            std::cerr << "zvhost: " << error << "\n";
            return 2;
        }
        if (!options.svg.empty() && !zvhost::WriteTimeline(options.svg, &error)) {
            std::cerr << "zvhost: " << error << "\n";
            return 2;
        }
        if (!options.html.empty() && !zvhost::WritePage(options.html, options.file, &error)) {
            std::cerr << "zvhost: " << error << "\n";
            return 2;
        }
        if (options.report_only && options.json) {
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
                std::cerr << "zvhost: " << stopped << "\n";
                return 2;
            }
        }
        // Everything is written: the process ends here, without taking the
        // host project down piece by piece (a large import holds millions of
        // blocks). The host's own audit was taken before the output.
        std::cout.flush();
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
