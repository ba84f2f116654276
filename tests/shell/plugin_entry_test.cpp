// The entry point's registrations, its start-up failures, the shut-down hook,
// and the callbacks' own argument checks, in-process against the substitute host.
#include "shell/plugin_entry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "audit_expect.h"
#include "host_fixture.h"
#include "shell/import_callbacks.h"
#include "services/module_state.h"
#include "services/suite_set.h"
#include "shell_test_projects.h"
#include "temp_files.h"
#include "zv_substitute.h"
#include "zvhost_runner.h"

namespace {

using nlohmann::json;
using vlm_test::HostFixture;
using vlm_test::kInjected;

// Both registration tests compare this with the whole file_types list, so an extra or renamed key
// in the host's entry fails them. The outer braces become a JSON object because each element is a
// pair that starts with a string; the codes and extensions become arrays.
const json kVelmoraType = {
    {"name", "Velmora Project"}, {"codes", {"PROJ", "Vlmo"}}, {"extensions", {".vlj"}}};

TEST(PluginEntryTest, RegistersTheFileTypeWithBothCallbacks) {
    HostFixture host;
    ASSERT_EQ(host.Start(), 0);
    const json doc = host.Document();
    EXPECT_EQ(doc["file_types"], json::array({kVelmoraType}));
    // Index 0 is the first registration, and the null at index 1 further down proves there is no
    // second one.
    const ZvImportCallbacks* callbacks = ZVSUB_RegisteredCallbacks(0);
    ASSERT_NE(callbacks, nullptr);
    EXPECT_EQ(callbacks->refcon, nullptr);
    EXPECT_EQ(callbacks->import_file, &vlm::ImportProject);
    EXPECT_EQ(callbacks->verify_file, &vlm::VerifyProject);
    EXPECT_EQ(ZVSUB_RegisteredCallbacks(1), nullptr);
    EXPECT_EQ(ZVSUB_ShutdownHook(0), &vlm::ShutdownPlugin);
    // Start-up must have given back its suites by the time it returns; the string table is the one
    // thing it keeps.
    EXPECT_EQ(doc["audit"]["suites_held"], 0);
    EXPECT_EQ(doc["audit"]["string_tables"], 1);  // until shut-down
    EXPECT_TRUE(doc["violations"].empty()) << doc["violations"];
}

TEST(PluginEntryTest, ZvhostShowsTheRegistration) {
    vlm_test::TempFile file(vlm_test::EmptyProject(5));
    const auto run = vlm_test::RunZvhost({"verify", "--json", file.path()});
    ASSERT_TRUE(run.json.is_object()) << run.err;
    EXPECT_EQ(run.json["startup_result"], 0);
    EXPECT_EQ(run.json["file_types"], json::array({kVelmoraType}));
    EXPECT_EQ(run.json["can_import"], true);
    EXPECT_CLEAN_AUDIT(run.json);
}

// Disposing must also null the pointer in the module state: that is what makes a repeated hook
// call return 0 without a second dispose.
TEST(PluginEntryTest, ShutdownDisposesOfTheStringTableOnce) {
    HostFixture host;
    ASSERT_EQ(host.Start(), 0);
    EXPECT_NE(vlm::Module().string_table, nullptr);
    EXPECT_EQ(host.Shutdown(), 0);
    EXPECT_EQ(vlm::Module().string_table, nullptr);
    // A second call finds nothing left to dispose of.
    EXPECT_EQ(vlm::ShutdownPlugin(), 0);
    EXPECT_CLEAN_AUDIT(host.Document());
}

// ---- Start-up failures ----

struct StartupCase {
    // The host call to fail, in the form that "fail_startup" takes.
    const char* call;
    bool hook_registered;  // the steps before the failing one stay registered
    bool type_registered;
};

// Googletest finds this by the argument's type and uses it to name the parameter in failures, for
// example "File Import Manager 0, hook kept".
void PrintTo(const StartupCase& c, std::ostream* os) {
    *os << c.call << (c.hook_registered ? ", hook kept" : "")
        << (c.type_registered ? ", type kept" : "");
}

class StartupFailureTest : public ::testing::TestWithParam<StartupCase> {};

// What was registered is read before Shutdown, so it shows the state that the failed start itself
// left behind. No row may expose callbacks, not even those where the file type is already in
// place.
TEST_P(StartupFailureTest, ReturnsTheHostsErrorAndLeavesNothingHeld) {
    const StartupCase c = GetParam();
    HostFixture host;
    EXPECT_EQ(host.Start({{"fail_startup", {c.call}}}), kInjected) << c.call;
    EXPECT_EQ(ZVSUB_ShutdownHook(0) != nullptr, c.hook_registered) << c.call;
    EXPECT_EQ(!host.Document()["file_types"].empty(), c.type_registered) << c.call;
    EXPECT_EQ(ZVSUB_RegisteredCallbacks(0), nullptr) << c.call;
    EXPECT_EQ(host.Document()["audit"]["suites_held"], 0);
    host.Shutdown();
    // A release that fails in the host still releases, so a failed close or
    // dispose of the module file leaves nothing held as long as every release
    // is still made: a close that fails is followed by the dispose all the same.
    EXPECT_CLEAN_AUDIT(host.Document());
}

// The rows follow the start-up order. Up to "Register 2" nothing is registered yet; when "File
// Import Manager 0" fails the hook is already in, and when 1 or 2 fails the type is in as well.
INSTANTIATE_TEST_SUITE_P(Steps, StartupFailureTest,
                         ::testing::Values(StartupCase{"U_CheckVersions", false, false},
                                           StartupCase{"FILE_CheckVersions", false, false},
                                           StartupCase{"FILE_New", false, false},
                                           StartupCase{"FILE_OpenResFile", false, false},
                                           StartupCase{"String 0", false, false},
                                           StartupCase{"FILE_CloseResFile", false, false},
                                           StartupCase{"FILE_Dispose", false, false},
                                           StartupCase{"Register 2", false, false},
                                           StartupCase{"File Import Manager 0", true, false},
                                           StartupCase{"File Import Manager 1", true, true},
                                           StartupCase{"File Import Manager 2", true, true}),
                         [](const auto& test_info) {
                             std::string name = test_info.param.call;
                             // Test names may hold only letters, digits and underscores, so
                             // "String 0" becomes "String_0". Names must stay distinct after this.
                             // The cast is needed because isalnum is undefined for negative char
                             // values.
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// A refused interface version stops everything before a suite is touched.
TEST(StartupVersionTest, ARefusedVersionAcquiresNoSuite) {
    HostFixture host;
    EXPECT_EQ(host.Start({{"fail_startup", {"U_CheckVersions", "FILE_CheckVersions"}}}), kInjected);
    const json doc = host.Document();
    EXPECT_TRUE(doc["file_types"].empty());
    EXPECT_TRUE(doc["messages"].empty());
    EXPECT_EQ(doc["beeps"], 0);
    // No Shutdown comes first here: the refused start must leave nothing held on its own.
    EXPECT_CLEAN_AUDIT(doc);
}

TEST(StartupSuiteTest, AMissingSuiteAtStartUpRegistersNothing) {
    HostFixture host;
    // The sixth "Basic 0" call is made to fail. The caller gets 13, the same result that an import
    // gives when a suite is missing.
    EXPECT_EQ(host.Start({{"fail_startup", {"Basic 0@6"}}}), 13);
    EXPECT_EQ(ZVSUB_ShutdownHook(0), nullptr);
    EXPECT_TRUE(host.Document()["file_types"].empty());
    host.Shutdown();
    EXPECT_CLEAN_AUDIT(host.Document());
}

// ---- The callbacks' own checks ----

class CallbackArgumentTest : public ::testing::Test {
protected:
    // The tests below call the callbacks directly instead of through the fixture, so the plug-in
    // has to be started first. A failed assertion here skips the test body, but TearDown still
    // runs.
    void SetUp() override { ASSERT_EQ(host_.Start(), 0); }
    void TearDown() override {
        host_.Shutdown();
        // Every early return is audited here, after Shutdown has released the string table, so the
        // tests need no audit of their own.
        EXPECT_CLEAN_AUDIT(host_.Document());
    }
    HostFixture host_;
};

TEST_F(CallbackArgumentTest, VerifyWithoutAnAddressIsABadParameter) {
    // The path is not empty, so only the null result address can account for the 3.
    EXPECT_EQ(vlm::VerifyProject("x.vlj", nullptr, nullptr), 3);
}

TEST_F(CallbackArgumentTest, VerifyOfAnEmptyPathAcquiresNothing) {
    // Set to 1 before each call, so that the 0 afterwards proves that the callback wrote the
    // answer and did not just leave it alone.
    ZvBool8 can_import = 1;
    EXPECT_EQ(vlm::VerifyProject("", nullptr, &can_import), 0);
    EXPECT_EQ(can_import, 0);
    can_import = 1;
    EXPECT_EQ(vlm::VerifyProject(nullptr, nullptr, &can_import), 0);
    EXPECT_EQ(can_import, 0);
    EXPECT_TRUE(host_.CallLog().empty()) << host_.CallLog();
}

TEST_F(CallbackArgumentTest, ImportWithoutAPathIsABadParameter) {
    // The target is valid, so the missing path alone is refused. Unlike VerifyProject, which
    // answers 0 for a null path, the import returns 3 and leaves a verification report.
    EXPECT_EQ(vlm::ImportProject(nullptr, nullptr, nullptr, host_.target()), 3);
    EXPECT_EQ(host_.Document()["verification_reports"],
              json::array({"Velmora Import:ImportProject: invalid parameter."}));
}

TEST_F(CallbackArgumentTest, ProbeWithoutAFileOrAnAddressIsABadParameter) {
    // Local to the test body, so it is destroyed before TearDown takes the audit.
    vlm::SuiteSet suites(ZVSUB_BasicSuite());
    ZvBool8 ok = 1;
    EXPECT_EQ(vlm::ProbeProjectFile(nullptr, suites, true, &ok), 3);
    // The address of ok serves only as a non-null handle. It is no file object, so the probe has
    // to refuse the null result address before it uses the file.
    EXPECT_EQ(vlm::ProbeProjectFile(reinterpret_cast<ZvFile>(&ok), suites, true, nullptr), 3);
    EXPECT_TRUE(host_.Document()["messages"].empty());
}

}  // namespace
