// zvhost's command line: its errors exit with 2 and a message, a run exits
// with 0 or 1 and prints the document.
#include <gtest/gtest.h>

#include "audit_expect.h"
#include "temp_files.h"
#include "zvhost_runner.h"

namespace {

using vlm_test::RunZvhost;

TEST(ZvhostCli, CommandLineErrorsExitWithTwo) {
    vlm_test::TempDir dir;
    const std::string file = dir.Write("p.vlj", "not a project");
    const std::string bad_json = dir.Write("bad.json", "{ not json");
    const std::string no_list = dir.WriteJson("nolist.json", {{"media", 3}});
    struct Case {
        std::vector<std::string> args;
        std::string message;  // part of the message on standard error
    } cases[] = {
        {{"import", "--bogus", file}, "unknown option --bogus"},
        {{"frobnicate", file}, "unknown command frobnicate"},
        {{"import"}, "no FILE"},
        {{"import", file, file}, "more than one FILE"},
        {{"import", "--media", dir.Path("absent.json"), file}, "cannot read the media file"},
        {{"import", "--media", bad_json, file}, "not a JSON object"},
        {{"import", "--effects", no_list, file}, "not a JSON object"},
        {{"import", "--background", "1,0,0", file}, "--background"},
        {{"import", "--background", "1,0,0,2", file}, "--background"},
        {{"import", "--codepage", "1251", file}, "--codepage"},
        {{"import", "--fail", "Memory 9", file}, "Memory 9"},
        {{"import", "--fail-startup", "U_CheckVersions@0", file}, "call numbers start at 1"},
        {{"import", "--media"}, "needs a value"},
        // The loaders of the platforms word it their own way; both name the module.
        {{"import", "--plugin", dir.Path("missing.ZVX"), file}, dir.Path("missing.ZVX")},
        {{"import", "--plugin", file, file}, file},
    };
    for (const Case& c : cases) {
        const auto run = RunZvhost(c.args);
        EXPECT_EQ(run.exit_code, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.message << " / " << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

TEST(ZvhostCli, AFailedCallbackExitsWithOneAndShowsEverything) {
    vlm_test::TempFile file("no header here");
    const auto run = RunZvhost({"verify", "--json", file.path()});
    ASSERT_TRUE(run.json.is_object()) << run.out << run.err;
    // A file without a header: EndOfData, -39.
    EXPECT_EQ(run.json["result"], -39);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.json["can_import"], false);
    EXPECT_EQ(run.json["startup_result"], 0);
    for (const char* key : {"result", "messages", "beeps", "verification_reports", "violations",
                            "file_types", "items", "compositions", "audit"}) {
        EXPECT_TRUE(run.json.contains(key)) << key;
    }
    EXPECT_CLEAN_AUDIT(run.json);
}

// verify's exit status alone tells a script whether the file can be
// imported: 1 also when the callback succeeded but said no.
TEST(ZvhostCli, VerifyExitsWithOneWhenTheFileCannotBeImported) {
    vlm_test::TempDir dir;
    struct Case {
        std::string file;
        int result;
        bool can_import;
        int exit_code;
    } cases[] = {
        {std::string(VLM_EXAMPLES_DIR) + "/basic/basic.vlj", 0, true, 0},
        // Another version of the editor: the probe succeeds and says no.
        {dir.Write("v4.vlj",
                   "[HEAD]\r\nFileCode=VLMP\r\nVersion=4\r\nBuild=96\r\n"
                   "Platform=PWIN\r\n"),
         0, false, 1},
        {dir.Write("none.vlj", "no header here"), -39, false, 1},
    };
    for (const Case& c : cases) {
        for (bool json : {true, false}) {
            std::vector<std::string> args = {"verify", c.file};
            if (json) args.insert(args.begin() + 1, "--json");
            const auto run = RunZvhost(args);
            EXPECT_EQ(run.exit_code, c.exit_code) << c.file << run.err;
            if (!json) continue;
            ASSERT_TRUE(run.json.is_object()) << run.err;
            EXPECT_EQ(run.json["result"], c.result) << c.file;
            EXPECT_EQ(run.json["can_import"], c.can_import) << c.file;
        }
    }
}

TEST(ZvhostCli, ImportMakesTheTargetFolderFirst) {
    vlm_test::TempFile file("no header here");
    const auto run = RunZvhost({"import", "--json", file.path()});
    ASSERT_TRUE(run.json.is_object()) << run.err;
    EXPECT_FALSE(run.json.contains("can_import"));
    ASSERT_EQ(run.json["items"].size(), 1u);  // nothing of the headerless file
    EXPECT_EQ(run.json["items"][0]["name"], "Imported");
    EXPECT_EQ(run.json["items"][0]["kind"], "folder");
    EXPECT_TRUE(run.json["items"][0]["parent"].is_null());
    EXPECT_EQ(run.json["file_types"][0]["extensions"], (nlohmann::json{".vlj"}));
}

TEST(ZvhostCli, StartupFaultsAndTheReadableView) {
    vlm_test::TempFile file("no header here");
    const auto failed =
        RunZvhost({"verify", "--json", "--fail-startup", "U_CheckVersions", file.path()});
    ASSERT_TRUE(failed.json.is_object()) << failed.err;
    EXPECT_EQ(failed.json["startup_result"], 0x5A05);
    EXPECT_TRUE(failed.json["file_types"].empty());
    EXPECT_EQ(failed.exit_code, 1);

    const auto view = RunZvhost({"import", file.path()});
    EXPECT_TRUE(view.json.is_null());
    EXPECT_NE(view.out.find("[1] folder \"Imported\""), std::string::npos) << view.out;
    EXPECT_NE(view.out.find("file type \"Velmora Project\""), std::string::npos) << view.out;
}

TEST(ZvhostCli, EveryResultIsNamedInTheReadableViewTheDocumentAndTheReport) {
    vlm_test::TempDir dir;
    struct Case {
        std::string file;
        int32_t code;
        std::string name;
    } cases[] = {
        {dir.Path("missing.vlj"), 0x5A06, "host: no such file"},
        {dir.Write("empty.vlj", ""), -39, "plug-in: not a project file"},
        {dir.Write("cut.vlj", "HEAD [[[["), 1,
         "plug-in: the project could not be read; see messages"},
    };
    for (const Case& c : cases) {
        const std::string words = "result " + std::to_string(c.code) + " (" + c.name + ")";
        const auto view = RunZvhost({"import", c.file});
        EXPECT_NE(view.out.find(words + ", start-up result 0 (success)"), std::string::npos)
            << view.out;
        const auto report = RunZvhost({"import", "--report-only", c.file});
        EXPECT_NE(report.out.find(words), std::string::npos) << report.out;
        for (const char* command : {"import", "verify"}) {
            const auto run = RunZvhost({command, "--json", c.file});
            ASSERT_TRUE(run.json.is_object()) << run.err;
            EXPECT_EQ(run.json["result"], c.code) << command << " " << c.file;
            EXPECT_EQ(run.json["result_name"], c.name) << command << " " << c.file;
            EXPECT_EQ(run.json["startup_result_name"], "success");
        }
        const auto only = RunZvhost({"import", "--report-only", "--json", c.file});
        ASSERT_TRUE(only.json.is_object()) << only.err;
        EXPECT_EQ(only.json["result_name"], c.name);
    }
    const auto startup =
        RunZvhost({"verify", "--json", "--fail-startup", "U_CheckVersions", cases[1].file});
    ASSERT_TRUE(startup.json.is_object()) << startup.err;
    EXPECT_EQ(startup.json["startup_result_name"], "host: failure injected by a fault rule");
}

TEST(ZvhostCli, DefaultPluginIsTheModuleBesideZvhost) {
    vlm_test::TempFile file("no header here");
    const auto run = vlm_test::RunZvhostRaw({"verify", "--json", file.path()});
    ASSERT_TRUE(run.json.is_object()) << run.err;
    EXPECT_EQ(run.json["startup_result"], 0);
    EXPECT_EQ(run.json["file_types"].size(), 1u);
}

}  // namespace
