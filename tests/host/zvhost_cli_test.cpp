// zvhost's command line: its errors exit with 2 and a message, a run exits
// with 0 or 1 and prints the document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "audit_expect.h"
#include "temp_files.h"
#include "zv_substitute.h"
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

namespace {

// Every code the host can return has its words, as the host's README lists
// them (the contract of result_name): a code left out of the host's table of
// names would read "unknown code" in every document and view that shows it.
TEST(ZvhostCli, EveryHostCodeHasTheNameTheHostsReadmeGivesIt) {
    const std::string readme =
        vlm_test::ReadFileBytes(std::string(VLM_EXAMPLES_DIR) + "/../host/README.md");
    ASSERT_FALSE(readme.empty());
    std::istringstream lines(readme);
    std::string line;
    int32_t highest = 0;
    int rows = 0;
    bool in_plugin_table = false;
    while (std::getline(lines, line)) {
        // The plug-in's codes: "| -39 | plug-in: not a project file (why) |",
        // in the table under "| plug-in code |".
        if (line.rfind("| plug-in code |", 0) == 0) in_plugin_table = true;
        if (line.empty()) in_plugin_table = false;
        if (in_plugin_table && line.size() > 3 &&
            (std::isdigit(static_cast<unsigned char>(line[2])) ||
             (line[2] == '-' && std::isdigit(static_cast<unsigned char>(line[3]))))) {
            const size_t bar = line.find(" | ");
            const std::string cell = line.substr(bar + 3, line.size() - bar - 5);
            const int32_t code = static_cast<int32_t>(std::stol(line.substr(2)));
            EXPECT_EQ(ZVSUB_ResultName(code), cell.substr(0, cell.find(" ("))) << line;
            continue;
        }
        if (line.rfind("| 0x5A", 0) != 0) continue;
        const int32_t code = static_cast<int32_t>(std::stol(line.substr(2, 6), nullptr, 16));
        const std::string name = line.substr(line.rfind('|', line.size() - 2) + 2);
        const std::string expected = name.substr(0, name.size() - 2);  // " |" at the end
        EXPECT_EQ(ZVSUB_ResultName(code), expected) << line;
        highest = std::max(highest, code);
        ++rows;
    }
    ASSERT_GT(rows, 0) << "no table of host codes in host/README.md";
    // The codes on either side of the table are no host's.
    EXPECT_STREQ(ZVSUB_ResultName(0x5A00), "unknown code");
    EXPECT_STREQ(ZVSUB_ResultName(highest + 1), "unknown code");
}

}  // namespace
