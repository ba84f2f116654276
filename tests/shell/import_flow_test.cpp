// ImportProject and VerifyProject through the substitute host: the header
// probe, version refusal, the reading of the whole file, and the results and
// clean-up of every failing host call on the way.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "audit_expect.h"
#include "host_fixture.h"
#include "shell_test_projects.h"
#include "temp_files.h"
#include "zvhost_runner.h"

namespace {

using nlohmann::json;
using vlm_test::EmptyProject;
using vlm_test::HeadSection;
using vlm_test::HostFixture;
using vlm_test::kEndOfData;
using vlm_test::kInjected;
using vlm_test::TempFile;

const char kUnsupported[] = "Only projects created with Velmora 5.x and Velmora 6.0 are supported.";
const char kReadStructError[] = "Vlm_Parser::ReadStruct: Error reading project file.";

// Items that the import made besides the target folder "Imported".
size_t ItemsMade(const json& doc) {
    const auto& items = doc["items"];
    return items.empty() ? 0 : items.size() - 1;
}

// ---- Header versions ----

struct VersionCase {
    int32_t version;
    bool accepted;
};

void PrintTo(const VersionCase& c, std::ostream* os) {
    *os << "version " << c.version << (c.accepted ? ", accepted" : ", refused");
}

class HeaderVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(HeaderVersionTest, VerifyTellsQuietly) {
    const VersionCase c = GetParam();
    TempFile file(EmptyProject(c.version));
    HostFixture host;
    const auto run = host.Verify(file.path());
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.can_import, c.accepted);
    EXPECT_TRUE(run.doc["messages"].empty()) << run.doc["messages"];
    EXPECT_CLEAN_AUDIT(run.doc);
}

// An accepted file imports into an empty composition; a refused one is shown
// message 2 once, goes on with an empty buffer and ends with EndOfData,
// having made nothing.
TEST_P(HeaderVersionTest, ImportAcceptsOrRefuses) {
    const VersionCase c = GetParam();
    TempFile file(EmptyProject(c.version));
    HostFixture host;
    const auto run = host.Import(file.path());
    if (c.accepted) {
        EXPECT_EQ(run.result, 0);
        EXPECT_TRUE(run.doc["messages"].empty()) << run.doc["messages"];
        ASSERT_EQ(run.doc["compositions"].size(), 1u);
        EXPECT_EQ(run.doc["compositions"][0]["name"], "file.vlj");
    } else {
        EXPECT_EQ(run.result, kEndOfData);
        EXPECT_EQ(run.doc["messages"], json::array({kUnsupported}));
        EXPECT_EQ(ItemsMade(run.doc), 0u);
    }
    EXPECT_CLEAN_AUDIT(run.doc);
}

INSTANTIATE_TEST_SUITE_P(Versions4To8, HeaderVersionTest,
                         ::testing::Values(VersionCase{4, false}, VersionCase{5, true},
                                           VersionCase{6, true}, VersionCase{7, true},
                                           VersionCase{8, false}),
                         [](const auto& test_info) {
                             return "v" + std::to_string(test_info.param.version);
                         });

// ---- The probe window ----

// A comment section long enough to push what follows past byte 100.
std::string Padding() { return vlm_test::CrLf({"[NOTE]", "Text=" + std::string(120, 'p')}); }

TEST(ProbeWindowTest, HeadAfterByte100IsEndOfDataWithoutAMessage) {
    TempFile file(Padding() + EmptyProject(5));
    ASSERT_GT(Padding().size(), 100u);
    HostFixture host;
    const auto verify = host.Verify(file.path());
    EXPECT_EQ(verify.result, kEndOfData);
    EXPECT_FALSE(verify.can_import);
    EXPECT_TRUE(verify.doc["messages"].empty());
    EXPECT_CLEAN_AUDIT(verify.doc);

    const auto import = host.Import(file.path());
    EXPECT_EQ(import.result, kEndOfData);
    EXPECT_TRUE(import.doc["messages"].empty());
    EXPECT_EQ(ItemsMade(import.doc), 0u);
    EXPECT_CLEAN_AUDIT(import.doc);
}

// The tag lies inside the window, its values do not: the reader says so once.
TEST(ProbeWindowTest, HeadValuesPastTheWindowAreAReadError) {
    const std::string filler(100 - 12, 'x');
    const std::string text = vlm_test::CrLf({filler, "[HEAD]", "FileCode=VLMP", "Version=5",
                                             "Build=96", "Platform=PWIN"}) +
                             vlm_test::SettingsSections();
    ASSERT_LT(text.find("[HEAD]"), 100u);
    ASSERT_GT(text.find("Platform"), 100u);
    TempFile file(text);
    HostFixture host;
    const auto verify = host.Verify(file.path());
    EXPECT_EQ(verify.result, 1);
    EXPECT_FALSE(verify.can_import);
    EXPECT_EQ(verify.doc["messages"], json::array({kReadStructError}));
    EXPECT_CLEAN_AUDIT(verify.doc);

    const auto import = host.Import(file.path());
    EXPECT_EQ(import.result, 1);
    EXPECT_EQ(import.doc["messages"], json::array({kReadStructError}));
    EXPECT_EQ(ItemsMade(import.doc), 0u);
    EXPECT_CLEAN_AUDIT(import.doc);
}

// A file shorter than the window is probed whole: the host refuses reads past
// the end, and such a file can still be a project.
TEST(ProbeWindowTest, AFileShorterThanTheWindowIsProbedWhole) {
    const std::string head = HeadSection(5);
    ASSERT_LT(head.size(), 100u);
    TempFile file(head);
    HostFixture host;
    const auto verify = host.Verify(file.path());
    EXPECT_EQ(verify.result, 0);
    EXPECT_TRUE(verify.can_import);
    EXPECT_CLEAN_AUDIT(verify.doc);

    // Read whole, it has no video settings: the composition step refuses it.
    const auto import = host.Import(file.path());
    EXPECT_EQ(import.result, 1);
    EXPECT_EQ(import.doc["messages"],
              json::array({"Vlm_Importer::NewCompAndMasterFolder: Error reading project file."}));
    EXPECT_CLEAN_AUDIT(import.doc);
}

TEST(ProbeWindowTest, AnEmptyFileHasNoHeader) {
    TempFile file("");
    HostFixture host;
    const auto verify = host.Verify(file.path());
    EXPECT_EQ(verify.result, kEndOfData);
    EXPECT_FALSE(verify.can_import);
    EXPECT_CLEAN_AUDIT(verify.doc);
    const auto import = host.Import(file.path());
    EXPECT_EQ(import.result, kEndOfData);
    EXPECT_TRUE(import.doc["messages"].empty());
    EXPECT_CLEAN_AUDIT(import.doc);
}

TEST(ProbeWindowTest, AMalformedTagIsReportedOnce) {
    TempFile file(vlm_test::CrLf({"[HEADER]", "FileCode=VLMP"}) + EmptyProject(5));
    HostFixture host;
    const auto import = host.Import(file.path());
    EXPECT_EQ(import.result, 1);
    EXPECT_EQ(import.doc["messages"],
              json::array({"Vlm_Parser::GetNextTag: Error reading project file."}));
    EXPECT_EQ(ItemsMade(import.doc), 0u);
    EXPECT_CLEAN_AUDIT(import.doc);
}

// The host's code for a file that is not there, passed on as it is.
constexpr int32_t kHostNotFound = 0x5A06;

TEST(ImportFlowTest, AMissingFileIsTheHostsError) {
    vlm_test::TempDir dir;
    HostFixture host;
    const auto import = host.Import(dir.Path("absent.vlj"));
    EXPECT_EQ(import.result, kHostNotFound);
    EXPECT_TRUE(import.doc["messages"].empty());
    EXPECT_EQ(ItemsMade(import.doc), 0u);
    EXPECT_CLEAN_AUDIT(import.doc);
    const auto verify = host.Verify(dir.Path("absent.vlj"));
    EXPECT_EQ(verify.result, kHostNotFound);
    EXPECT_FALSE(verify.can_import);
    EXPECT_CLEAN_AUDIT(verify.doc);
}

// Nothing of one import survives into the next.
TEST(ImportFlowTest, TwoImportsInARowShareNothing) {
    TempFile file(EmptyProject(5));
    HostFixture host;
    ASSERT_EQ(host.Start(), 0);
    EXPECT_EQ(host.CallImport(file.path()), 0);
    const json between = host.Document();
    EXPECT_EQ(between["audit"]["memory_handles"], 0);
    EXPECT_EQ(between["audit"]["suites_held"], 0);
    EXPECT_EQ(between["audit"]["file_objects"], 0);
    EXPECT_EQ(host.CallImport(file.path()), 0);
    host.Shutdown();
    const json doc = host.Document();
    EXPECT_EQ(doc["compositions"].size(), 2u);
    EXPECT_CLEAN_AUDIT(doc);
}

// The file buffer lives for the whole import: the clean-up unlocks and
// disposes of it after the last step, just before the file object goes.
TEST(ImportFlowTest, TheFileBufferIsReleasedInTheCleanUpAfterTheLastStep) {
    HostFixture host;
    const auto run = host.Import(VLM_EXAMPLES_DIR "/basic/basic.vlj", json::object());
    ASSERT_EQ(run.result, 0);
    const json log = host.CallLog();
    const auto at = [&](const std::string& call) -> long {
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i] == call) return static_cast<long>(i);
        return -1;
    };
    const long file_dispose = at("FILE_Dispose@1");
    ASSERT_GE(file_dispose, 2) << log;
    const auto starts = [&](long i, const char* prefix) {
        return log[static_cast<size_t>(i)].get<std::string>().rfind(prefix, 0) == 0;
    };
    EXPECT_TRUE(starts(file_dispose - 2, "Memory 3@")) << log[file_dispose - 2];
    EXPECT_TRUE(starts(file_dispose - 1, "Memory 1@")) << log[file_dispose - 1];
    const long name = at("FILE_InqName@1");
    ASSERT_GE(name, 0) << log;
    EXPECT_LT(name, file_dispose - 2);
    EXPECT_CLEAN_AUDIT(run.doc);
}

// ---- Missing suites ----

TEST(MissingSuiteTest, LayerSuiteMissingIsToldOnceAndGives13) {
    TempFile file(EmptyProject(5));
    for (const char* command : {"import", "verify"}) {
        const auto run = vlm_test::RunZvhost(
            {command, "--json", "--without-suite", "ZVGP Layer Suite", file.path()});
        ASSERT_TRUE(run.json.is_object()) << run.err;
        EXPECT_EQ(run.json["result"], 13) << command;
        EXPECT_EQ(run.json["messages"], json::array({"Cannot acquire a required suite."}))
            << command;
        EXPECT_EQ(run.json["beeps"], 0) << command;
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_CLEAN_AUDIT(run.json);
    }
}

TEST(MissingSuiteTest, UtilitySuiteMissingBeepsWithoutAMessage) {
    TempFile file(EmptyProject(5));
    HostFixture host;
    for (bool verify : {false, true}) {
        const json config = {{"without_suites", {"ZVGP Utility Suite"}}};
        const auto run =
            verify ? host.Verify(file.path(), config) : host.Import(file.path(), config);
        EXPECT_EQ(run.result, 13);
        EXPECT_TRUE(run.doc["messages"].empty());
        EXPECT_EQ(run.doc["beeps"], 1);
        EXPECT_EQ(ItemsMade(run.doc), 0u);
        EXPECT_CLEAN_AUDIT(run.doc);
    }
}

// ---- A failing host call on the way of an import ----

struct FaultCase {
    const char* call;  // the call made to fail, "CALL@N"
    int32_t result;    // what the import returns
    const char* why;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.call << " (" << c.why << ")"; }

class ImportFaultTest : public ::testing::TestWithParam<FaultCase> {};

// The minimal project's path through the shell: the probe opens, sizes, reads
// and closes the file; the import sizes, makes and locks the buffer, opens,
// reads, closes, then unlocks and disposes of it and disposes of the file.
TEST_P(ImportFaultTest, GivesTheHostsErrorAndReleasesEverything) {
    const FaultCase c = GetParam();
    TempFile file(EmptyProject(5));
    HostFixture host;
    const auto run = host.Import(file.path(), {{"fail", {c.call}}});
    EXPECT_EQ(run.result, c.result) << c.why;
    // A release that fails in the host still releases: every release made,
    // also after an earlier one failed, leaves nothing held.
    EXPECT_CLEAN_AUDIT(run.doc);
}

INSTANTIATE_TEST_SUITE_P(
    Spine, ImportFaultTest,
    ::testing::Values(FaultCase{"FILE_New", kInjected, "no file object"},
                      FaultCase{"FILE_Open", kInjected, "probe cannot open"},
                      FaultCase{"FILE_InqSize", kInjected, "probe cannot size"},
                      FaultCase{"FILE_NRead", kInjected, "probe cannot read"},
                      FaultCase{"FILE_Close", kInjected, "probe close fails"},
                      FaultCase{"FILE_InqSize@2", kInjected, "import cannot size"},
                      FaultCase{"Memory 0", kInjected, "no file buffer"},
                      FaultCase{"Memory 2", kInjected, "buffer cannot be locked"},
                      FaultCase{"FILE_Open@2", kInjected, "import cannot open"},
                      FaultCase{"FILE_NRead@2", kInjected, "import cannot read"},
                      FaultCase{"FILE_Close@2", kInjected, "import close fails"},
                      FaultCase{"FILE_InqName", kInjected, "no file name"},
                      FaultCase{"Item 3", kInjected, "the last call fails"},
                      FaultCase{"Memory 3", kInjected, "unlock fails at clean-up"},
                      FaultCase{"Memory 1", kInjected, "dispose fails at clean-up"},
                      FaultCase{"FILE_Dispose", kInjected, "file dispose fails"}),
    [](const auto& test_info) {
        std::string name = test_info.param.call;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// The clean-up runs, and its own failures do not hide the first error.
TEST(ImportFaultTest, CleanUpFailuresDoNotReplaceAnEarlierError) {
    TempFile file(EmptyProject(5));
    HostFixture host;
    const auto run = host.Import(file.path(), {{"fail", {"FILE_NRead@2", "Memory 3"}}});
    EXPECT_EQ(run.result, kInjected);
    EXPECT_EQ(ItemsMade(run.doc), 0u);
    EXPECT_CLEAN_AUDIT(run.doc);
}

TEST(VerifyFaultTest, QuietSectionAndFileFailuresAreReturned) {
    TempFile file(EmptyProject(5));
    const FaultCase cases[] = {{"Utility 3", kInjected, "no quiet section"},
                               {"Utility 4", kInjected, "quiet section cannot end"},
                               {"FILE_New", kInjected, "no file object"},
                               {"FILE_Open", kInjected, "cannot open"},
                               {"FILE_InqSize", kInjected, "cannot size"},
                               {"FILE_NRead", kInjected, "cannot read"},
                               {"FILE_Close", kInjected, "close fails"},
                               {"FILE_Dispose", kInjected, "dispose fails"}};
    for (const FaultCase& c : cases) {
        HostFixture host;
        const auto run = host.Verify(file.path(), {{"fail", {c.call}}});
        EXPECT_EQ(run.result, c.result) << c.call;
        EXPECT_FALSE(run.can_import) << c.call;
        EXPECT_TRUE(run.doc["messages"].empty()) << c.call;
        EXPECT_CLEAN_AUDIT(run.doc) << c.call;
    }
}

// ---- The bundled example ----

TEST(ExampleTest, BasicProjectImportsCleanly) {
    const std::string dir = VLM_EXAMPLES_DIR "/basic";
    const auto run = vlm_test::RunZvhost(
        {"import", "--json", "--media", dir + "/media.json", dir + "/basic.vlj"});
    ASSERT_TRUE(run.json.is_object()) << run.err;
    EXPECT_EQ(run.json["result"], 0) << run.json["messages"];
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.json["messages"].empty()) << run.json["messages"];
    ASSERT_EQ(run.json["compositions"].size(), 1u);
    const json& comp = run.json["compositions"][0];
    EXPECT_EQ(comp["name"], "basic.vlj");
    EXPECT_EQ(comp["width"], 720);
    EXPECT_EQ(comp["height"], 480);
    // The footage clip, the colour matte and the timeline markers' solid, in
    // the order they were made.
    ASSERT_EQ(comp["layers"].size(), 3u);
    std::vector<json> made(3);
    for (const json& layer : comp["layers"]) made.at(layer["made"].get<size_t>() - 1) = layer;
    json footage_id;
    for (const json& item : run.json["items"])
        if (item.value("path", "") == "C:\\Media\\beach.avi") footage_id = item["id"];
    EXPECT_EQ(made[0]["source"], footage_id) << made[0];
    EXPECT_EQ(made[0]["markers"].size(), 2u);  // numbered marker 0 and one more
    EXPECT_EQ(made[1]["name"], "Blue matte");
    EXPECT_EQ(made[2]["name"], "Timeline markers");
    EXPECT_EQ(made[2]["markers"].size(), 2u);
    // The composition ends with the last clip, at 10 seconds.
    const json& duration = comp["duration"];
    EXPECT_EQ(duration["value"].get<int64_t>(), 10 * duration["scale"].get<int64_t>());
    EXPECT_CLEAN_AUDIT(run.json);
}

}  // namespace
