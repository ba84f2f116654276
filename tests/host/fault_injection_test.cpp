// Fault rules: parsing, counting the Nth call, phases, and the call log.
#include <string>
#include <vector>

#include "host_harness.h"

namespace host_test {
namespace {

using nlohmann::json;

// Each bad rule goes in alone, so a refusal can only come from that rule, and the error text must
// quote it for the user to find it.
TEST(FaultRules, BadRulesAreRefusedWithAReason) {
    // Calls count from 1, so "@0" can match nothing and is refused. Case matters too: "memory 0"
    // fails here while "Memory 0@2" is accepted below.
    const char* bad[] = {"Memory 9",     "Memory",    "Nope 0",   "FILE_NRead@0", "FILE_NRead@",
                         "FILE_NRead@x", "U_stricmp", "memory 0", "Memory 0@-1"};
    for (const char* rule : bad) {
        const std::string config = json{{"fail", {rule}}}.dump();
        EXPECT_EQ(ZVSUB_Reset(config.c_str()), 3) << rule;
        EXPECT_NE(std::string(ZVSUB_LastError()).find(rule), std::string::npos)
            << ZVSUB_LastError();
    }
    // The accepted forms: a suite name, which may itself hold spaces, with a slot number, or a
    // plain function name, each with or without "@N".
    EXPECT_EQ(ZVSUB_Reset(R"({"fail": ["Footage 4", "Memory 0@2", "FILE_NRead@10", "Basic 0",
                              "File Import Manager 1", "String 1@3"]})"),
              0)
        << ZVSUB_LastError();
    // Faults elsewhere in the configuration give the same code 3 as a bad rule.
    EXPECT_EQ(ZVSUB_Reset(R"({"codepage": 1251})"), 3);
    EXPECT_EQ(ZVSUB_Reset(R"({"unknown": 1})"), 3);
    EXPECT_EQ(ZVSUB_Reset("not json"), 3);
    EXPECT_EQ(ZVSUB_Reset(R"({"media": [{"width": 3}]})"), 3);
}

TEST(FaultRules, OnlyTheNthCallFails) {
    // A rule without "@N" means the first call, so U_CopyString fails once and then works again.
    Harness h(nlohmann::json{{"fail", {"Memory 0@2", "U_CopyString"}}});
    ZvMemHandle a = nullptr;
    ZvMemHandle b = nullptr;
    ZvMemHandle c = nullptr;
    EXPECT_EQ(h.memory->NewHandle(h.id, "a", 4, 0, &a), 0);
    // The failed call still takes number 2. The next one is call 3, which no rule names.
    EXPECT_EQ(h.memory->NewHandle(h.id, "b", 4, 0, &b), kInjected);
    EXPECT_EQ(h.memory->NewHandle(h.id, "c", 4, 0, &c), 0);
    char out[8];
    EXPECT_EQ(U_CopyString("x", 8, out), kInjected);
    EXPECT_EQ(U_CopyString("x", 8, out), 0);
    EXPECT_EQ(h.Audit("memory_handles"), 2);  // the failed call made nothing
    // An injected failure is not itself counted as a violation.
    EXPECT_TRUE(h.Violations().empty());
    h.memory->DisposeHandle(a);
    h.memory->DisposeHandle(c);
}

// A release that reports an error has still let go of its object, so the audit counts drop and a
// caller must not release it a second time.
TEST(FaultRules, AFailingReleaseStillReleases) {
    Harness h(nlohmann::json{{"fail", {"Memory 1", "FILE_Dispose", "Basic 1"}}});
    ZvMemHandle m = nullptr;
    ASSERT_EQ(h.memory->NewHandle(h.id, "m", 4, 0, &m), 0);
    EXPECT_EQ(h.memory->DisposeHandle(m), kInjected);
    const ZvFileSpec spec{1, "/tmp/none"};
    ZvFile f = nullptr;
    ASSERT_EQ(FILE_New(&spec, 0, &f), 0);
    EXPECT_EQ(FILE_Dispose(f), kInjected);
    EXPECT_EQ(h.basic->ReleaseSuite(kZvStringSuite, 1), kInjected);
    EXPECT_EQ(h.Audit("memory_handles"), 0);
    EXPECT_EQ(h.Audit("file_objects"), 0);
    // The harness holds 12 suites from its own acquisitions; the failing ReleaseSuite still gave
    // one back, leaving 11.
    EXPECT_EQ(h.Audit("suites_held"), 11);
}

TEST(FaultRules, StringOneFailsWithNullAndAcquireWithANullSuite) {
    Harness h(nlohmann::json{
        {"fail", {"String 1", "Basic 0@13"}}});  // Basic 0@1..12 are the harness's own acquisitions
    // Starts as a non-null value so that the null check below proves the failing call wrote to it.
    const void* suite = reinterpret_cast<const void*>(1);
    EXPECT_EQ(h.basic->AcquireSuite(kZvMemorySuite, 1, &suite), kInjected);
    EXPECT_EQ(suite, nullptr);
    static const char* const table[] = {"Velmora Project",
                                        reinterpret_cast<const char*>(static_cast<intptr_t>(-1))};
    int32_t cell = 0;
    ZvStringTable t = nullptr;
    ASSERT_EQ(h.string->RegisterTable(table, kZvPluginNumber, &cell, 1, &t), 0);
    // GetString has no error code to return, so its injected failure shows as null. The rule is
    // then spent, and the same request gives the text.
    EXPECT_EQ(h.string->GetString(t, 0, 0), nullptr);
    EXPECT_STREQ(h.string->GetString(t, 0, 0), "Velmora Project");
    h.string->DisposeTable(t);
}

// "fail" and "without_suites" act in the callback phase and "fail_startup" in the startup phase,
// each phase counting its calls from 1.
TEST(FaultRules, PhasesKeepTheirOwnRulesAndCounts) {
    const std::string config = json{
        {"fail", {"Memory 0"}},
        {"fail_startup", {"Memory 0@2"}},
        {"without_suites",
         {kZvLayerSuite}}}.dump();
    ASSERT_EQ(ZVSUB_Reset(config.c_str()), 0);
    const ZvBasicSuite* basic = ZVSUB_BasicSuite();
    const void* suite = nullptr;
    ZVSUB_SetPhase(kZvSubPhaseStartup);
    ASSERT_EQ(basic->AcquireSuite(kZvLayerSuite, 5, &suite),
              0);  // missing only in the callback phase
    EXPECT_NE(suite, nullptr);
    basic->ReleaseSuite(kZvLayerSuite, 5);
    ASSERT_EQ(basic->AcquireSuite(kZvMemorySuite, 1, &suite), 0);
    const ZvMemorySuite1* memory = static_cast<const ZvMemorySuite1*>(suite);
    ZvMemHandle m[4] = {};
    EXPECT_EQ(memory->NewHandle(ZVSUB_PluginId(), "a", 1, 0, &m[0]), 0);
    EXPECT_EQ(memory->NewHandle(ZVSUB_PluginId(), "b", 1, 0, &m[1]), kInjected);
    ZVSUB_SetPhase(kZvSubPhaseCallback);
    // With a count carried over from startup this would be call 3 and would succeed.
    EXPECT_EQ(memory->NewHandle(ZVSUB_PluginId(), "c", 1, 0, &m[2]),
              kInjected);  // the first of this phase
    EXPECT_EQ(memory->NewHandle(ZVSUB_PluginId(), "d", 1, 0, &m[3]), 0);
    suite = reinterpret_cast<const void*>(1);
    EXPECT_EQ(basic->AcquireSuite(kZvLayerSuite, 5, &suite), kMissingSuite);
    EXPECT_EQ(suite, nullptr);
    // The suite is withheld by name alone, so version 4 is missing as well as version 5.
    EXPECT_EQ(basic->AcquireSuite(kZvLayerSuite, 4, &suite), kMissingSuite);  // another version
    // Only m[0] and m[3] were made; the calls for m[1] and m[2] failed.
    memory->DisposeHandle(m[0]);
    memory->DisposeHandle(m[3]);
    ZVSUB_SetPhase(kZvSubPhaseShutdown);
    // Also the first call of its phase, but the "fail" rule does not reach into shutdown.
    EXPECT_EQ(memory->NewHandle(ZVSUB_PluginId(), "e", 1, 0, &m[1]), 0);
    memory->DisposeHandle(m[1]);
    basic->ReleaseSuite(kZvMemorySuite, 1);

    // The log holds the callback phase only, each call with its number.
    const json log = json::parse(ZVSUB_CallLogJson());
    // Failed calls are logged too: the two NewHandle calls (one failed), the two refused
    // AcquireSuite calls, then the two disposals. The startup and shutdown calls are absent.
    const json expected = {"Memory 0@1", "Memory 0@2", "Basic 0@1",
                           "Basic 0@2",  "Memory 1@1", "Memory 1@2"};
    EXPECT_EQ(log, expected);
}

// A log of several hundred thousand calls, more than fill the log's blocks,
// in the pattern of an import (the same few calls over and over, now and
// then another) and with a new callback phase in the middle of a block: read
// back call by call, each with its number since the phase began.
TEST(FaultRules, ALongCallLogReadsBackCallByCall) {
    ASSERT_EQ(ZVSUB_Reset("{}"), 0);
    // The order must match the cases of the switch below, since one index picks both the call made
    // and the name expected.
    const char* const names[] = {"U_CopyString", "U_ConcatString", "U_TruncateString", "T_AddTime",
                                 "T_CompareTime"};
    // Buffers are fresh on each call, so repeated concatenations cannot fill the text. Results are
    // ignored because only the log is tested.
    const auto call = [](int which) {
        char text[16] = "abc";
        const ZvTime a{1, 2};
        const ZvTime b{2, 4};
        int32_t order = 0;
        switch (which) {
            case 0:
                (void)U_CopyString("xyz", 16, text);
                break;
            case 1:
                (void)U_ConcatString("d", 16, text);
                break;
            case 2:
                (void)U_TruncateString(2, text);
                break;
            case 3: {
                ZvTime sum{0, 1};
                (void)T_AddTime(&a, &b, &sum);
                break;
            }
            default:
                (void)T_CompareTime(&a, &b, &order);
                break;
        }
    };
    std::vector<std::string> expected;
    std::vector<int> counts(5, 0);
    // A fixed seed with wrapping 32-bit arithmetic gives the same calls on every run.
    uint32_t seed = 7;
    ZVSUB_SetPhase(kZvSubPhaseCallback);
    for (int clip = 0; clip < 40000; ++clip) {
        // Only the counts restart here. The expected list keeps growing, because the log holds the
        // calls of both callback phases.
        if (clip == 25000) {
            // A new callback phase: the numbers start again.
            ZVSUB_SetPhase(kZvSubPhaseStartup);
            ZVSUB_SetPhase(kZvSubPhaseCallback);
            counts.assign(5, 0);
        }
        seed = seed * 1103515245u + 12345u;
        // Six calls for each of 40000 clips make at least 240000. The occasional extra call at
        // either end keeps the pattern from repeating exactly.
        std::vector<int> pattern = {0, 0, 1, 2, 0, 3};
        if ((seed >> 16) % 5 == 0) pattern.push_back(4);
        if ((seed >> 20) % 7 == 0)
            pattern.insert(pattern.begin(), static_cast<int>((seed >> 8) % 5));
        for (const int which : pattern) {
            call(which);
            // The count is raised before it is printed, so numbers start at 1. The first clip
            // gives U_CopyString@1, U_CopyString@2, U_ConcatString@1, U_TruncateString@1,
            // U_CopyString@3 and T_AddTime@1.
            expected.push_back(std::string(names[which]) + "@" + std::to_string(++counts[which]));
        }
    }
    ZVSUB_SetPhase(kZvSubPhaseShutdown);
    const json log = json::parse(ZVSUB_CallLogJson());
    // Equal sizes make the indexing below valid. Asserting inside the loop stops at the first
    // difference, as one lost entry would shift all the later ones.
    ASSERT_EQ(log.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(log[i], expected[i]) << "call " << i;
    }
}

}  // namespace
}  // namespace host_test
