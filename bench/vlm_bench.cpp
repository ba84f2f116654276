// vlm_bench: the import benchmark over generated projects.
//
//   vlm_bench --project=LABEL,FILE,MEDIA,EFFECTS[,CODEPAGE] ... [benchmark flags]
//       Floor/, Import/ and Phases/ benchmarks of each project.
//   vlm_bench --peak-rss --project=LABEL,FILE,MEDIA,EFFECTS[,CODEPAGE]
//       one whole import of one project in this fresh process; prints its
//       peak resident memory as a JSON line.
//
// bench/run.sh generates the projects and runs both.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench_cases.h"
#include "bench_host.h"

namespace {

std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) parts.push_back(part);
    return parts;
}

}  // namespace

int main(int argc, char** argv) {
    std::deque<vlmbench::ProjectCase> projects;
    bool peak_rss = false;
    std::vector<char*> rest{argv[0]};
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--peak-rss") {
                peak_rss = true;
            } else if (arg.rfind("--project=", 0) == 0) {
                const std::vector<std::string> p = SplitCommas(arg.substr(10));
                if (p.size() < 4) throw std::runtime_error("--project=LABEL,FILE,MEDIA,EFFECTS");
                vlmbench::ProjectCase c;
                c.label = p[0];
                c.path = p[1];
                c.config = vlmbench::HostConfig(p[2], p[3], p.size() > 4 ? std::stoi(p[4]) : 1252);
                c.file_bytes = static_cast<int64_t>(std::filesystem::file_size(c.path));
                projects.push_back(std::move(c));
            } else {
                rest.push_back(argv[i]);
            }
        }
        if (projects.empty()) throw std::runtime_error("no --project given");
        if (peak_rss) return vlmbench::MeasurePeakMemory(projects.front());
        for (vlmbench::ProjectCase& c : projects) {
            c.bytes = vlmbench::ReadFileBytes(c.path);
            vlmbench::RegisterCases(c);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vlm_bench: %s\n", e.what());
        return 2;
    }
    int rest_argc = static_cast<int>(rest.size());
    benchmark::Initialize(&rest_argc, rest.data());
    if (benchmark::ReportUnrecognizedArguments(rest_argc, rest.data())) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
