// For every example project: one import records the host calls that the
// plug-in makes; then the import runs again once per call, with that call made
// to fail. Whatever fails, the plug-in must return cleanly: an error code (or 0
// where it absorbs the failure, as a placeholder for footage the host refuses),
// only messages of its own table, no contract violation and nothing left held.
// The same for verification, and for every call that the entry point makes.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "audit_expect.h"
#include "example_projects.h"
#include "harness/import_invariants.h"
#include "host_fixture.h"

namespace {

using nlohmann::json;
using vlm_sweep::ExampleProject;
using vlm_test::HostFixture;

struct Outcome {
    int32_t startup_result = 0;
    int32_t result = 0;
    json doc;
    json call_log;
};

Outcome RunImport(const ExampleProject& project, const json& config) {
    HostFixture host;
    Outcome out;
    out.startup_result = host.Start(config);
    out.result = host.CallImport(project.file.string());
    out.call_log = host.CallLog();
    (void)host.Shutdown();
    out.doc = host.Document();
    return out;
}

Outcome RunVerify(const ExampleProject& project, const json& config) {
    HostFixture host;
    Outcome out;
    out.startup_result = host.Start(config, false);
    bool can_import = false;
    out.result = host.CallVerify(project.file.string(), &can_import);
    out.call_log = host.CallLog();
    (void)host.Shutdown();
    out.doc = host.Document();
    out.doc["can_import"] = can_import;
    return out;
}

std::vector<std::string> Calls(const json& log) {
    std::vector<std::string> calls;
    for (const auto& entry : log) {
        if (entry.is_string()) calls.push_back(entry.get<std::string>());
    }
    return calls;
}

// "Footage 4@2" -> "Footage 4".
std::string RuleName(const std::string& call) { return call.substr(0, call.rfind('@')); }

// Calls without which an import cannot go on: failing any of them must not
// come back as success.
bool ImportCannotAbsorb(const std::string& rule) {
    static const std::set<std::string> kRequired = {
        "Basic 0",      "FILE_New", "FILE_Open", "FILE_NRead", "FILE_InqSize",
        "FILE_InqName", "Comp 12",  "Item 17",   "Item 3",
        // The fit step's source item type and its footage.
        "Item 4",       "Footage 0",
    };
    return kRequired.count(rule) != 0;
}

std::vector<ExampleProject> Examples() {
    static const std::vector<ExampleProject> examples = vlm_sweep::FindExampleProjects();
    return examples;
}

class FaultSweep : public ::testing::TestWithParam<ExampleProject> {};

TEST(FaultSweepSetup, ExampleProjectsArePresent) {
    EXPECT_FALSE(Examples().empty()) << "no examples/**/*.vlj: the sweep would test nothing";
}

TEST_P(FaultSweep, ImportWithEachHostCallFailing) {
    const ExampleProject& project = GetParam();
    const auto started = std::chrono::steady_clock::now();

    const Outcome baseline = RunImport(project, project.config);
    ASSERT_EQ(baseline.startup_result, 0);
    ASSERT_EQ(baseline.result, 0) << "the example itself does not import";
    const auto base_problems =
        vlmh::Problems(baseline.doc, baseline.startup_result, baseline.result, false);
    ASSERT_TRUE(base_problems.empty()) << vlmh::Describe(base_problems);
    const std::vector<std::string> calls = Calls(baseline.call_log);
    ASSERT_FALSE(calls.empty()) << "the host logged no call";

    std::map<std::string, int> absorbed;  // rule -> count, for the summary
    for (const std::string& call : calls) {
        json config = project.config;
        config["fail"] = json::array({call});
        const Outcome run = RunImport(project, config);
        const auto problems = vlmh::Problems(run.doc, run.startup_result, run.result, true);
        EXPECT_TRUE(problems.empty()) << project.name << " with " << call << " failing (result "
                                      << run.result << "): " << vlmh::Describe(problems);
        if (run.result == 0) {
            ++absorbed[RuleName(call)];
            EXPECT_FALSE(ImportCannotAbsorb(RuleName(call)))
                << project.name << ": " << call << " failed, yet the import reported success";
        }
    }

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "[ sweep    ] " << project.name << ": " << calls.size() << " calls in " << seconds
              << " s; absorbed:";
    for (const auto& [rule, count] : absorbed) std::cout << " " << rule << " x" << count;
    std::cout << "\n";
}

TEST_P(FaultSweep, VerifyWithEachHostCallFailing) {
    const ExampleProject& project = GetParam();
    const Outcome baseline = RunVerify(project, project.config);
    ASSERT_EQ(baseline.result, 0);
    ASSERT_TRUE(baseline.doc.value("can_import", false));
    for (const std::string& call : Calls(baseline.call_log)) {
        json config = project.config;
        config["fail"] = json::array({call});
        const Outcome run = RunVerify(project, config);
        const auto problems = vlmh::Problems(run.doc, run.startup_result, run.result, true);
        EXPECT_TRUE(problems.empty())
            << project.name << " verify with " << call << " failing: " << vlmh::Describe(problems);
        // A verification that could not look at the file does not say yes.
        if (run.result != 0) {
            EXPECT_FALSE(run.doc.value("can_import", true)) << call;
        }
    }
}

// The entry point's own calls. The call log covers only the callback phase,
// so every call that start-up may make is failed at each of its first few
// occurrences; a rule that never fires leaves start-up as it was.
TEST_P(FaultSweep, StartupWithEachHostCallFailing) {
    const ExampleProject& project = GetParam();
    static const char* const kStartupRules[] = {
        "Basic 0",
        "Basic 1",
        "String 0",
        "String 1",
        "String 2",
        "Register 2",
        "File Import Manager 0",
        "File Import Manager 1",
        "File Import Manager 2",
        "Memory 0",
        "Memory 1",
        "Memory 2",
        "Memory 3",
        "Utility 0",
        "U_CheckVersions",
        "FILE_CheckVersions",
        "U_CopyString",
    };
    for (const char* rule : kStartupRules) {
        for (int n = 1; n <= 14; ++n) {
            const std::string call = std::string(rule) + "@" + std::to_string(n);
            json config = project.config;
            config["fail_startup"] = json::array({call});
            const Outcome run = RunImport(project, config);
            const auto problems = vlmh::Problems(run.doc, run.startup_result, run.result, true);
            EXPECT_TRUE(problems.empty())
                << project.name << " start-up with " << call << " failing (start-up result "
                << run.startup_result << ", import " << run.result
                << "): " << vlmh::Describe(problems);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, FaultSweep, ::testing::ValuesIn(Examples()),
                         [](const ::testing::TestParamInfo<ExampleProject>& param_info) {
                             return param_info.param.name;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FaultSweep);

}  // namespace
