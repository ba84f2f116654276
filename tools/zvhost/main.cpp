// zvhost: stands in for the host application. Loads the plug-in, runs its
// entry point and one callback as the host does, and prints the host project.
#include <exception>
#include <iostream>
#include <string>

#include "host_run.h"
#include "options.h"
#include "output_file.h"
#include "readable_view.h"
#include "timeline_svg.h"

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
            std::cerr << "zvhost: " << error << "\n" << zvhost::UsageText();
            return 2;
        }
        if (options.help) {
            std::cout << zvhost::UsageText();
            return 0;
        }
        const zvhost::RunOutcome outcome =
            zvhost::RunHost(options, DefaultPlugin(argc > 0 ? argv[0] : nullptr));
        if (!outcome.ran) {
            std::cerr << "zvhost: " << outcome.error << "\n";
            return 2;
        }
        if (!options.svg.empty() &&
            !zvhost::WriteOutputFile(options.svg, zvhost::TimelineSvg(outcome.Document()),
                                     "timeline picture", &error)) {
            std::cerr << "zvhost: " << error << "\n";
            return 2;
        }
        if (!options.mlt.empty()) {
            if (!outcome.mlt_error.empty()) {
                std::cerr << "zvhost: " << outcome.mlt_error << "\n";
                return 2;
            }
            if (!zvhost::WriteOutputFile(options.mlt, outcome.mlt, "MLT document", &error)) {
                std::cerr << "zvhost: " << error << "\n";
                return 2;
            }
        }
        if (options.report_only) {
            const nlohmann::ordered_json doc = outcome.Document();
            if (options.json) {
                nlohmann::ordered_json only;
                only["result"] = doc["result"];
                only["result_name"] = doc["result_name"];
                only["report"] = doc["report"];
                std::cout << only.dump(2, ' ', false,
                                       nlohmann::ordered_json::error_handler_t::replace)
                          << "\n";
            } else {
                std::cout << "zvhost import " << options.file << "\nresult "
                          << zvhost::ResultText(doc["result"].get<int32_t>()) << "\n";
                zvhost::PrintReport(doc, true, std::cout);
            }
        } else if (options.json) {
            outcome.WriteJson(std::cout);
            std::cout << "\n";
        } else {
            if (!zvhost::PrintReadable(outcome, options.command, options.file, std::cout)) {
                std::cout.flush();
                std::cerr << "zvhost: " << outcome.readable_stopped << "\n";
                return 2;
            }
        }
        return outcome.result == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "zvhost: " << e.what() << "\n";
        return 2;
    }
}
