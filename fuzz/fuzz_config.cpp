/*
 * Loads one JSON host configuration, derives two strings from it that differ only in code page,
 * and ends the process when a finished run shows problems. Fuzz targets keep the loaded pair in a
 * static and pass each RunResult to the check after the host has shut down.
 */
#include "fuzz_config.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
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
    // With exceptions off, a missing file, empty text or malformed JSON yields a discarded value,
    // so the object test below catches them all.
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
    // After a refused configuration the document was never filled, so the overload taking the
    // whole run reports just the refusal.
    std::vector<std::string> problems =
        run.config_result != 0
            ? vlmh::Problems(run, false)
            : vlmh::Problems(run.document, run.startup_result, run.result, false, one_import);
    // For exploring past a fault already reported: VLM_FUZZ_IGNORE holds a
    // regular expression of problems to pass over. The test command never sets it.
    static const char* ignore_text = std::getenv("VLM_FUZZ_IGNORE");
    // Built once, on the first call; a malformed expression throws std::regex_error here.
    static const std::regex ignore(ignore_text ? ignore_text : "$^");
    std::vector<std::string> kept;
    for (const auto& p : problems) {
        if (!ignore_text || !std::regex_search(p, ignore)) kept.push_back(p);
    }
    if (kept.empty()) return;
    problems = kept;
    std::fprintf(stderr, "%s: result %d: %s\n", what, run.result, vlmh::Describe(problems).c_str());
    if (run.document.is_object()) {
        std::fprintf(stderr, "messages: %s\nverification reports: %s\n",
                     run.document.value("messages", nlohmann::json::array()).dump().c_str(),
                     run.document.value("verification_reports", nlohmann::json::array()).dump().c_str());
    }
    std::abort();
}

}  // namespace vlmf
