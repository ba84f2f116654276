#include "fuzz_config.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#ifndef VLM_FUZZ_HOST_CONFIG_PATH
#define VLM_FUZZ_HOST_CONFIG_PATH "host-config.json"
#endif

namespace vlmf {

HostConfigs LoadHostConfigs() {
    const char* path = std::getenv("VLM_FUZZ_HOST_CONFIG");
    if (!path) path = VLM_FUZZ_HOST_CONFIG_PATH;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json config = nlohmann::json::parse(text.str(), nullptr, false);
    if (!config.is_object()) {
        std::fprintf(stderr, "fuzz: cannot read the host configuration %s\n", path);
        std::abort();
    }
    HostConfigs configs;
    config["codepage"] = 1252;
    configs.single_byte = config.dump();
    config["codepage"] = 932;
    configs.codepage932 = config.dump();
    return configs;
}

void AbortOnProblems(const vlmh::RunResult& run, const char* what, bool one_import) {
    const std::vector<std::string> problems =
        run.config_result != 0
            ? vlmh::Problems(run, false)
            : vlmh::Problems(run.document, run.startup_result, run.result, false, one_import);
    if (problems.empty()) return;
    std::fprintf(stderr, "%s: result %d: %s\n", what, run.result, vlmh::Describe(problems).c_str());
    std::abort();
}

}  // namespace vlmf
