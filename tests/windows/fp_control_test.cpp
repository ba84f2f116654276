// The floating-point control state across the calls into the plug-in: zvhost
// (native on x86, and zvhost.exe under wine) records a violation for each
// call that leaves the x87 control word or MXCSR changed, and sets the state
// back; the real plug-in leaves both as it found them, whatever the host's x87
// set-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temp_files.h"
#include "windows_env.h"
#include "zvhost_pair.h"

namespace {

using vlm_test::ZvhostRun;

// Each call of the stand-in module changes one register: the entry point sets
// the x87 precision to double (0x037F -> 0x027F), the verify callback sets
// flush-to-zero and denormals-are-zero (0x1F80 -> 0x9FC0), the import callback
// x87 rounding toward zero (0x037F -> 0x0F7F), the shut-down hook SSE rounding
// upward (0x1F80 -> 0x5F80). Each is measured from the host's own state, so
// the host must have set the state back after the call before.
const char kEntry[] =
    "entry point GPMain_VelmoraImport: changed the x87 control word from 0x037F to 0x027F";
const char kHook[] = "shut-down hook 1: changed the MXCSR control bits from 0x1F80 to 0x5F80";

struct Case {
    const char* command;
    std::vector<std::string> violations;
};

const Case kCases[] = {
    {"verify",
     {kEntry, "verify callback: changed the MXCSR control bits from 0x1F80 to 0x9FC0", kHook}},
    {"import",
     {kEntry, "import callback: changed the x87 control word from 0x037F to 0x0F7F", kHook}},
};

void ExpectViolations(const ZvhostRun& run, const Case& c, const std::string& side) {
    SCOPED_TRACE(side + " " + c.command);
    ASSERT_FALSE(run.json.is_null()) << run.err << run.out;
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.json["startup_result"], 0);
    std::vector<std::string> violations;
    for (const auto& v : run.json["violations"]) violations.push_back(v.get<std::string>());
    EXPECT_EQ(violations, c.violations);
    EXPECT_EQ(run.json["audit"]["suites_held"], 0);
}

#ifdef VLM_NATIVE_FP_MODULE
TEST(FpControl, NativeZvhostRecordsEachCallThatChangesIt) {
    const vlm_test::TempFile file{"anything"};
    for (const Case& c : kCases) {
        const ZvhostRun run = vlm_windows::RunNative(
            {c.command, "--json", "--x87-control", "0x037F", file.path()}, VLM_NATIVE_FP_MODULE);
        ExpectViolations(run, c, "native");
    }
}
#endif

TEST(FpControl, ZvhostExeRecordsEachCallThatChangesIt) {
    VLM_REQUIRE_WINE();
    const vlm_test::TempFile file{"anything"};
    for (const Case& c : kCases) {
        const ZvhostRun run =
            vlm_windows::RunWine({c.command, "--json", "--x87-control", "0x037F", file.path()},
                                 vlm_windows::TestModule("fp_changes"));
        ExpectViolations(run, c, "wine");
    }
}

// The Windows plug-in under hosts that run the x87 unit at single, double and
// extended precision and at another rounding: no violation, and the documents
// of the native build to the last bit. The example projects hold solids of a
// background colour, matte colours, fits of odd sizes and speeds.
TEST(FpControl, PluginLeavesItAloneAndDoesNotDependOnIt) {
    VLM_REQUIRE_WINE();
    const std::string examples = std::string(VLM_SOURCE_DIR) + "/examples/";
    const std::vector<std::string> projects[] = {
        {"--media", examples + "every-kind/media.json", examples + "every-kind/every-kind.vlj"},
        {"--media", examples + "v6/media.json", "--effects", examples + "v6/effects.json",
         examples + "v6/effects_project.vlj"},
    };
    for (const char* word : {"0x007F", "0x027F", "0x037F", "0x0F7F"}) {
        for (const std::vector<std::string>& project : projects) {
            std::vector<std::string> args = {"import", "--json", "--background", "0.6,0.2,0.4,0.6"};
            args.insert(args.end(), project.begin(), project.end());
            const ZvhostRun native = vlm_windows::RunNative(args);
            args.insert(args.begin() + 2, {"--x87-control", word});
            const ZvhostRun wine = vlm_windows::RunWine(args);
            SCOPED_TRACE(std::string("x87 control word ") + word + ", " + project.back());
            ASSERT_FALSE(wine.json.is_null()) << wine.err;
            EXPECT_TRUE(wine.json["violations"].empty()) << wine.json["violations"];
            const std::string differences = vlm_windows::RunDifferences(native, wine);
            EXPECT_TRUE(differences.empty()) << differences;
        }
    }
}

}  // namespace
