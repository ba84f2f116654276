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

// What zvhost printed, its line ends as LF (zvhost.exe ends them with CR LF).
std::string Printed(std::string text) {
    // Every CR goes, wherever it stands, so that the tests can count and match LF alone on each
    // platform.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

TEST(ZvhostCli, CommandLineErrorsExitWithTwo) {
    vlm_test::TempDir dir;
    const std::string file = dir.Write("p.vlj", "not a project");
    // The parser takes the 'n' in column 3 for the start of null and fails at the 'o', hence
    // column 4 in the expected message.
    const std::string bad_json = dir.Write("bad.json", "{ not json");
    const std::string no_list = dir.WriteJson("nolist.json", {{"media", 3}});
    const std::string bad_catalog = dir.Write(
        "bad-catalog.json", "{ \"effects\": [\n  { \"match_name\": \"Blur\" \"params\": [] } ] }");
    // Each case is refused for its command line or for a file that an option names. The message is
    // matched as a part, since paths and the wording of the platform's loader differ between
    // machines.
    struct Case {
        std::vector<std::string> args;
        std::string message;  // part of the message on standard error
    } cases[] = {
        {{"import", "--bogus", file}, "unknown option --bogus"},
        {{"frobnicate", file}, "unknown command frobnicate"},
        {{"import"}, "no FILE"},
        {{"import", file, file}, "more than one FILE"},
        {{"import", "--media", dir.Path("absent.json"), file}, "cannot read the media file"},
        {{"import", "--media", bad_json, file}, "is not JSON: line 1, column 4: syntax error"},
        {{"import", "--effects", no_list, file}, "not a JSON object"},
        {{"import", "--effects", bad_catalog, file},
         "the effects file " + bad_catalog + " is not JSON: line 2, column 33: syntax error"},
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
        // Standard output stays empty on such an error, so a script that reads the document from
        // it never gets half of one.
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

// A mistake on the command line is one line and a pointer to the help, not
// the whole help again.
TEST(ZvhostCli, AUsageErrorIsOneLineAndAPointerToTheHelp) {
    vlm_test::TempFile file("not a project");
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"import", "--bogus", file.path()},
                                               {"frobnicate"},
                                               {"import"},
                                               {"verify", "--svg", "x.svg", file.path()},
                                               {"import", "--version=1"}}) {
        const auto run = RunZvhost(args);
        const std::string err = Printed(run.err);
        EXPECT_EQ(run.exit_code, 2) << args[0];
        // Two line ends are the message and the pointer; a help text printed in full would give
        // many more.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
        // rfind with position 0 can match only at the start, so this tests a prefix.
        EXPECT_EQ(err.rfind("zvhost: ", 0), 0u) << err;
        // The line end in front of the pointer makes sure that it stands on a line of its own.
        EXPECT_NE(err.find("\nrun 'zvhost --help' for the options\n"), std::string::npos) << err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

// The help: the options by purpose, those that test the plug-in in a section
// of their own, and the exit statuses.
TEST(ZvhostCli, HelpListsTheTestingOptionsApartAndTheExitStatuses) {
    const auto run = RunZvhost({"--help"});
    EXPECT_EQ(run.exit_code, 0);
    const std::string help = Printed(run.out);
    // The line ends around each heading make it match only as a whole line, not where the same
    // words occur in running text.
    const size_t testing = help.find("\ntesting the plug-in:\n");
    const size_t status = help.find("\nexit status:\n");
    ASSERT_NE(testing, std::string::npos) << help;
    ASSERT_NE(status, std::string::npos) << help;
    // The space after each name keeps "--fail " from matching "--fail-startup ", and the two
    // spaces put before it find the option's own entry rather than a mention elsewhere.
    for (const char* option : {"--fail ", "--fail-startup ", "--without-suite ", "--x87-control ",
                               "--plugin ", "--background "}) {
        const size_t at = help.find(std::string("  ") + option);
        EXPECT_TRUE(at > testing && at < status) << option;
    }
    for (const char* option : {"--map ", "--media-root ", "--media ", "--json ", "--svg ", "--mlt ",
                               "--report-only ", "--codepage ", "--version ", "--  "}) {
        const size_t at = help.find(std::string("  ") + option);
        EXPECT_NE(at, std::string::npos) << option;
        // The testing section ends at the first blank line after its heading. An everyday option
        // may stand before or after the section, but not inside it.
        EXPECT_FALSE(at > testing && at < help.find("\n\n", testing)) << option;
    }
    // The search starts at the exit status heading, so a similar row higher up cannot satisfy it.
    for (const char* line : {"\n  0  ", "\n  1  ", "\n  2  "}) {
        EXPECT_NE(help.find(line, status), std::string::npos) << line;
    }
}

// `--` ends the options: a file whose name starts with '-' is still a file.
TEST(ZvhostCli, DoubleDashEndsTheOptions) {
    vlm_test::TempDir dir;
    const std::string basic =
        vlm_test::ReadFileBytes(std::string(VLM_EXAMPLES_DIR) + "/basic/basic.vlj");
    // The file is named like a real option, so a parser that ignored the double dash would take it
    // for a second --json and find no file.
    dir.Write("--json", basic);
    // The run has to start inside the folder: with the full path the argument would begin with the
    // path and not with a dash, and the test would show nothing.
    const std::string here = "cd '" + dir.path() + "' && ";
    const auto run = vlm_test::RunZvhostWith(
        here + vlm_test::ZvhostCommandLine(),
        {"import", "--plugin", vlm_test::PluginPath(), "--json", "--", "--json"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    ASSERT_TRUE(run.json.is_object()) << run.out << run.err;
    // The composition carries the file's name, which shows that the last argument was opened as
    // the project.
    EXPECT_EQ(run.json["compositions"][0]["name"], "--json");
    // This run does not start in the temporary folder, so the name leads to no file. Status 1
    // instead of 2 shows that the command line itself was accepted.
    const auto unknown = RunZvhost({"import", "--", "--json"});
    EXPECT_EQ(unknown.exit_code, 1);  // a file "--json" that is not there: the host's error
}

// --version: zvhost's own, the plug-in module's version resource (the Windows
// module carries one), the media library that probes.
TEST(ZvhostCli, VersionNamesZvhostTheModuleAndTheMediaLibrary) {
    const auto run = RunZvhost({"--version"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::istringstream lines(run.out);
    std::string zvhost, module, media, more;
    std::getline(lines, zvhost);
    std::getline(lines, module);
    std::getline(lines, media);
    // A fourth read must fail: the output is exactly three lines.
    EXPECT_FALSE(std::getline(lines, more)) << run.out;
    EXPECT_EQ(zvhost.rfind("zvhost 1.", 0), 0u) << run.out;
    EXPECT_EQ(module.rfind("plug-in module ", 0), 0u) << run.out;
    const std::string bytes = vlm_test::ReadFileBytes(vlm_test::PluginPath());
    // Windows modules begin with the bytes "MZ", so the module under test itself decides which
    // line is expected. The versions are written out here and have to change together with the
    // module's resource.
    if (bytes.compare(0, 2, "MZ") == 0) {
        EXPECT_NE(module.find(": file version 1.0.96.15, product version 5.0.96.0"),
                  std::string::npos)
            << module;
    } else {
        EXPECT_NE(module.find(": no version resource"), std::string::npos) << module;
    }
    EXPECT_EQ(media.rfind("media library: ", 0), 0u) << run.out;
}

TEST(ZvhostCli, AFailedCallbackExitsWithOneAndShowsEverything) {
    vlm_test::TempFile file("no header here");
    // verify goes through the callback even though the file is no project, so the failure appears
    // inside a complete document and not as a command line error.
    const auto run = RunZvhost({"verify", "--json", file.path()});
    ASSERT_TRUE(run.json.is_object()) << run.out << run.err;
    // A file without a header: EndOfData, -39.
    EXPECT_EQ(run.json["result"], -39);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.json["can_import"], false);
    EXPECT_EQ(run.json["startup_result"], 0);
    EXPECT_EQ(run.json["format_version"], 1);
    // The keys have to be there after a failure too, so a reader of the document need not test for
    // each of them.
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
    // The result and can_import are separate answers: the second file gives result 0 with
    // can_import false, and its exit status is 1 like that of the third, whose result is -39.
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
        // The exit status must not depend on the form of the output, so each file runs both ways.
        for (bool json : {true, false}) {
            std::vector<std::string> args = {"verify", c.file};
            // The option goes between the command and the file, at index 1.
            if (json) args.insert(args.begin() + 1, "--json");
            const auto run = RunZvhost(args);
            EXPECT_EQ(run.exit_code, c.exit_code) << c.file << run.err;
            // The readable view is no JSON, so only its exit status can be checked here.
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
    // can_import is verify's answer; a document from import does not have the key at all.
    EXPECT_FALSE(run.json.contains("can_import"));
    ASSERT_EQ(run.json["items"].size(), 1u);  // nothing of the headerless file
    EXPECT_EQ(run.json["items"][0]["name"], "Imported");
    EXPECT_EQ(run.json["items"][0]["kind"], "folder");
    // A null parent puts the folder at the top level of the project.
    EXPECT_TRUE(run.json["items"][0]["parent"].is_null());
    EXPECT_EQ(run.json["file_types"][0]["extensions"], (nlohmann::json{".vlj"}));
}

TEST(ZvhostCli, StartupFaultsAndTheReadableView) {
    vlm_test::TempFile file("no header here");
    // The rule gives the function without a call number; the number, written after an '@', is
    // optional.
    const auto failed =
        RunZvhost({"verify", "--json", "--fail-startup", "U_CheckVersions", file.path()});
    ASSERT_TRUE(failed.json.is_object()) << failed.err;
    EXPECT_EQ(failed.json["startup_result"], 0x5A05);
    // The start-up fails before the plug-in has registered a file type, so the list is empty.
    EXPECT_TRUE(failed.json["file_types"].empty());
    EXPECT_EQ(failed.exit_code, 1);

    // Without --json the same kind of run prints text, and the runner has no document to hand
    // back.
    const auto view = RunZvhost({"import", file.path()});
    EXPECT_TRUE(view.json.is_null());
    EXPECT_NE(view.out.find("[1] folder \"Imported\""), std::string::npos) << view.out;
    EXPECT_NE(view.out.find("file type \"Velmora Project\""), std::string::npos) << view.out;
}

TEST(ZvhostCli, EveryResultIsNamedInTheReadableViewTheDocumentAndTheReport) {
    vlm_test::TempDir dir;
    // One case for each origin of a result: a code of the host's own, a negative one of the
    // plug-in and a positive one of the plug-in.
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
        // The text views print the code in decimal, so 0x5A06 appears as "result 23046 (host: no
        // such file)".
        const std::string words = "result " + std::to_string(c.code) + " (" + c.name + ")";
        const auto view = RunZvhost({"import", c.file});
        EXPECT_NE(view.out.find(words + ", start-up result 0 (success)"), std::string::npos)
            << view.out;
        const auto report = RunZvhost({"import", "--report-only", c.file});
        EXPECT_NE(report.out.find(words), std::string::npos) << report.out;
        // Both commands must give the same code and name for the same file.
        for (const char* command : {"import", "verify"}) {
            const auto run = RunZvhost({command, "--json", c.file});
            ASSERT_TRUE(run.json.is_object()) << run.err;
            EXPECT_EQ(run.json["result"], c.code) << command << " " << c.file;
            EXPECT_EQ(run.json["result_name"], c.name) << command << " " << c.file;
            EXPECT_EQ(run.json["startup_result_name"], "success");
        }
        // --report-only with --json still gives a document, and it has to carry the format version
        // and the name of the result.
        const auto only = RunZvhost({"import", "--report-only", "--json", c.file});
        ASSERT_TRUE(only.json.is_object()) << only.err;
        EXPECT_EQ(only.json["format_version"], 1);
        EXPECT_EQ(only.json["result_name"], c.name);
    }
    // Only the start-up result matters here; the empty file serves because the command needs one.
    const auto startup =
        RunZvhost({"verify", "--json", "--fail-startup", "U_CheckVersions", cases[1].file});
    ASSERT_TRUE(startup.json.is_object()) << startup.err;
    EXPECT_EQ(startup.json["startup_result_name"], "host: failure injected by a fault rule");
}

TEST(ZvhostCli, DefaultPluginIsTheModuleBesideZvhost) {
    vlm_test::TempFile file("no header here");
    // The arguments name no plug-in, so zvhost has to find the module by itself. A start-up result
    // of 0 and one registered file type show that it was loaded and started.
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
    // The README is reached from the examples folder, so the two folders must keep their places
    // relative to each other.
    const std::string readme =
        vlm_test::ReadFileBytes(std::string(VLM_EXAMPLES_DIR) + "/../host/README.md");
    ASSERT_FALSE(readme.empty());
    std::istringstream lines(readme);
    std::string line;
    int32_t highest = 0;
    int rows = 0;
    // Set at the heading of the plug-in table and cleared by the next empty line, so that rows of
    // other tables that begin with a digit are not read as codes.
    bool in_plugin_table = false;
    while (std::getline(lines, line)) {
        // The plug-in's codes: "| -39 | plug-in: not a project file (why) |",
        // in the table under "| plug-in code |".
        if (line.rfind("| plug-in code |", 0) == 0) in_plugin_table = true;
        if (line.empty()) in_plugin_table = false;
        // The size test comes first because characters 2 and 3 are read after it. A row of dashes
        // is skipped since no digit follows its first dash, and the casts keep isdigit defined for
        // bytes above 0x7F.
        if (in_plugin_table && line.size() > 3 &&
            (std::isdigit(static_cast<unsigned char>(line[2])) ||
             (line[2] == '-' && std::isdigit(static_cast<unsigned char>(line[3]))))) {
            // In "| -39 | plug-in: not a project file (why) |" the bar is found at 5, so the cell
            // starts at 8; the 5 taken off the length are the 3 characters of " | " and the 2 of "
            // |" at the end.
            const size_t bar = line.find(" | ");
            const std::string cell = line.substr(bar + 3, line.size() - bar - 5);
            const int32_t code = static_cast<int32_t>(std::stol(line.substr(2)));
            // The name ends before " (", where a remark may follow. Without a remark find gives
            // npos and the whole cell is compared.
            EXPECT_EQ(ZVSUB_ResultName(code), cell.substr(0, cell.find(" ("))) << line;
            continue;
        }
        if (line.rfind("| 0x5A", 0) != 0) continue;
        // Six characters from index 2 are the code itself, such as "0x5A06"; base 16 accepts the
        // 0x in front.
        const int32_t code = static_cast<int32_t>(std::stol(line.substr(2, 6), nullptr, 16));
        // The search runs backwards from just before the closing bar, so it finds the bar that
        // opens the last cell, however many columns the row has.
        const std::string name = line.substr(line.rfind('|', line.size() - 2) + 2);
        const std::string expected = name.substr(0, name.size() - 2);  // " |" at the end
        EXPECT_EQ(ZVSUB_ResultName(code), expected) << line;
        // The highest code is kept for the check after the loop, so the rows need not be in order.
        highest = std::max(highest, code);
        ++rows;
    }
    // Without this, a README whose table had moved or changed its form would pass with nothing
    // compared.
    ASSERT_GT(rows, 0) << "no table of host codes in host/README.md";
    // The codes on either side of the table are no host's.
    EXPECT_STREQ(ZVSUB_ResultName(0x5A00), "unknown code");
    // If the host gains a name for the next code while the README does not list it, this fails.
    EXPECT_STREQ(ZVSUB_ResultName(highest + 1), "unknown code");
}

}  // namespace
