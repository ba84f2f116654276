#include "hostile_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "harness/import_invariants.h"
#include "temp_files.h"

namespace vlm_corrupt {
namespace {

nlohmann::json ConfigBeside(const std::string& project) {
    nlohmann::json config = nlohmann::json::object();
    const auto dir = std::filesystem::path(project).parent_path();
    for (const char* key : {"media", "effects"}) {
        std::ifstream in(dir / (std::string(key) + ".json"));
        if (!in) continue;
        nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        if (doc.is_object() && doc.contains(key)) config[key] = doc[key];
    }
    return config;
}

}  // namespace

std::string BasicExamplePath() { return std::string(VLM_EXAMPLES_DIR) + "/basic/basic.vlj"; }
nlohmann::json BasicExampleConfig() { return ConfigBeside(BasicExamplePath()); }

std::string EffectsExamplePath() {
    const std::string path = std::string(VLM_EXAMPLES_DIR) + "/v6/effects_project.vlj";
    return std::filesystem::exists(path) ? path : std::string();
}
nlohmann::json EffectsExampleConfig() { return ConfigBeside(EffectsExamplePath()); }

vlm_test::HostRun ImportCleanly(const std::string& what, const std::string& bytes,
                                const nlohmann::json& config, const std::string& file_name) {
    vlm_test::TempDir dir;
    const std::string path = dir.Write(file_name, bytes);
    vlm_test::HostFixture host;
    vlm_test::HostRun run = host.Import(path, config);
    const auto problems = vlmh::Problems(run.doc, run.startup_result, run.result, false);
    EXPECT_TRUE(problems.empty()) << what << ": import (result " << run.result
                                  << "): " << vlmh::Describe(problems);

    vlm_test::HostFixture verifier;
    vlm_test::HostRun verify = verifier.Verify(path, config);
    const auto verify_problems =
        vlmh::Problems(verify.doc, verify.startup_result, verify.result, false);
    EXPECT_TRUE(verify_problems.empty())
        << what << ": verify (result " << verify.result << "): " << vlmh::Describe(verify_problems);
    return run;
}

std::string ReadError(const std::string& operation) {
    return operation + ": Error reading project file.";
}
std::string InternalError(const std::string& operation) {
    return operation + ": Internal processing error.";
}
Outcome Imports(size_t layers) { return Outcome{0, {}, layers}; }
Outcome Refused(const std::string& message) { return Outcome{1, {message}, 0}; }

void ExpectOutcome(const std::string& what, const vlm_test::HostRun& run, const Outcome& expected) {
    std::vector<std::string> shown;
    for (const auto& m : run.doc.value("messages", nlohmann::json::array())) {
        shown.push_back(m.is_string() ? m.get<std::string>() : m.dump());
    }
    EXPECT_EQ(run.result, expected.result) << what;
    EXPECT_EQ(shown, expected.messages) << what;
    EXPECT_EQ(LayerCount(run.doc), expected.layers) << what;
}

size_t LayerCount(const nlohmann::json& doc) {
    size_t count = 0;
    for (const auto& comp : doc.value("compositions", nlohmann::json::array())) {
        count += comp.value("layers", nlohmann::json::array()).size();
    }
    return count;
}

}  // namespace vlm_corrupt
