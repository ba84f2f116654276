// zvhost.exe under wine: it refuses unfit modules the way the host does, and
// with the Windows plug-in it gives the same documents as the native zvhost
// with the native plug-in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "temp_files.h"
#include "windows_env.h"
#include "zvhost_runner.h"

namespace {

namespace fs = std::filesystem;
using vlm_test::ZvhostRun;

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// One run with the given command in place of zvhost (the runner reads
// VLM_ZVHOST_CMD at each run).
ZvhostRun RunWith(const std::string& command, const std::vector<std::string>& args) {
    const std::string saved = vlm_windows::EnvText("VLM_ZVHOST_CMD");
    setenv("VLM_ZVHOST_CMD", command.c_str(), 1);
    ZvhostRun run = vlm_test::RunZvhostRaw(args);
    setenv("VLM_ZVHOST_CMD", saved.c_str(), 1);
    return run;
}

// args without "--plugin": each side gets its own module after the command word.
ZvhostRun Native(std::vector<std::string> args) {
    args.insert(args.begin() + 1, {"--plugin", VLM_NATIVE_PLUGIN});
    return RunWith(ShellQuote(VLM_NATIVE_ZVHOST), args);
}

ZvhostRun Wine(std::vector<std::string> args, const std::string& plugin = "") {
    args.insert(
        args.begin() + 1,
        {"--plugin", plugin.empty() ? vlm_windows::WindowsBin() + "/VlmImport.ZVX" : plugin});
    return RunWith(vlm_windows::WineZvhostCommand(), args);
}

std::string TestModule(const std::string& name) {
    return vlm_windows::WindowsBin() + "/test-modules/" + name + ".ZVX";
}

// Every difference between two documents, one line each, by JSON pointer.
// Doubles may differ in the last bits between the two compilers' maths.
void Compare(const nlohmann::json& native, const nlohmann::json& wine, const std::string& where,
             std::vector<std::string>& differences) {
    const bool both_numbers = native.is_number() && wine.is_number();
    if (both_numbers && (native.is_number_float() || wine.is_number_float())) {
        const double a = native.get<double>();
        const double b = wine.get<double>();
        if (std::fabs(a - b) > 1e-9 * std::max(1.0, std::fabs(a))) {
            differences.push_back(where + ": " + native.dump() + " native, " + wine.dump() +
                                  " wine");
        }
        return;
    }
    if (native.type() != wine.type() && !both_numbers) {
        differences.push_back(where + ": " + native.dump() + " native, " + wine.dump() + " wine");
        return;
    }
    if (native.is_object()) {
        for (auto it = native.begin(); it != native.end(); ++it) {
            if (!wine.contains(it.key())) {
                differences.push_back(where + "/" + it.key() + ": missing under wine");
            } else {
                Compare(it.value(), wine[it.key()], where + "/" + it.key(), differences);
            }
        }
        for (auto it = wine.begin(); it != wine.end(); ++it) {
            if (!native.contains(it.key()))
                differences.push_back(where + "/" + it.key() + ": only under wine");
        }
    } else if (native.is_array()) {
        if (native.size() != wine.size()) {
            differences.push_back(where + ": " + std::to_string(native.size()) +
                                  " elements native, " + std::to_string(wine.size()) + " wine");
        }
        for (size_t i = 0; i < std::min(native.size(), wine.size()); ++i) {
            Compare(native[i], wine[i], where + "/" + std::to_string(i), differences);
        }
    } else if (native != wine) {
        differences.push_back(where + ": " + native.dump() + " native, " + wine.dump() + " wine");
    }
}

void ExpectSameRun(const std::vector<std::string>& args, const std::string& what) {
    const ZvhostRun native = Native(args);
    const ZvhostRun wine = Wine(args);
    ASSERT_FALSE(native.json.is_null()) << what << ": native zvhost gave no JSON: " << native.err;
    ASSERT_FALSE(wine.json.is_null())
        << what << ": zvhost.exe gave no JSON: " << wine.err << wine.out;
    EXPECT_EQ(native.exit_code, wine.exit_code) << what;
    std::vector<std::string> differences;
    Compare(native.json, wine.json, "", differences);
    std::string listed;
    for (size_t i = 0; i < differences.size() && i < 20; ++i) listed += "\n  " + differences[i];
    EXPECT_TRUE(differences.empty())
        << what << ": " << differences.size() << " differences" << listed;
}

const char kHeader[] = "[HEAD]\r\nFileCode=VLMP\r\nVersion=5\r\nBuild=96\r\nPlatform=PWIN\r\n";

TEST(ZvhostExeLoader, RefusesUnfitModulesAndSaysWhy) {
    VLM_REQUIRE_WINE();
    const vlm_test::TempDir dir;
    const std::string project = dir.Write("p.vlj", std::string(kHeader));
    const std::string text_module = dir.Write("text.ZVX", std::string("not a module\r\n"));
    struct Case {
        std::string module;
        std::string said;
    } cases[] = {
        {dir.Path("absent.ZVX"), "cannot open the module file"},
        {text_module, "not a Windows module (PE) file"},
        {TestModule("no_resource"), "no plug-in property resource (PLRS 16000, language 1033)"},
        {TestModule("bad_kind"), "plug-in kind is 'ZVfx', not 'ZVgx'"},
        {TestModule("bad_name"), "plug-in name is \"Another Import\", not \"Velmora Import\""},
        {TestModule("bad_version"), "plug-in property version is 0x00020000, not 0x00010000"},
        {TestModule("no_entry_name"), "names no entry point ('wx86')"},
        {TestModule("short_list"), "damaged plug-in property list"},
        {TestModule("missing_export"), "does not export GPMain_VelmoraImport"},
    };
    for (const Case& c : cases) {
        const ZvhostRun run = Wine({"verify", "--json", project}, c.module);
        EXPECT_EQ(run.exit_code, 2) << c.module << "\n" << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << c.module << "\n" << run.err;
        EXPECT_TRUE(run.json.is_null()) << c.module;
    }
}

TEST(ZvhostExeLoader, ReportsAStartUpFailureOfTheEntryPoint) {
    VLM_REQUIRE_WINE();
    const vlm_test::TempFile project{std::string(kHeader)};
    const ZvhostRun run = Wine({"verify", "--json", project.path()}, TestModule("startup_fails"));
    // The host ran, so it prints its document and exits with 1.
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    ASSERT_TRUE(run.json.is_object()) << run.out << run.err;
    EXPECT_EQ(run.json.value("startup_result", 0), 7) << run.out;
    EXPECT_TRUE(run.json["file_types"].empty()) << run.out;
}

// Example projects with their manifests, and any project file among the tests.
std::vector<fs::path> ProjectFiles() {
    std::vector<fs::path> files;
    for (const char* folder : {"examples", "tests"}) {
        const fs::path root = fs::path(VLM_SOURCE_DIR) / folder;
        if (!fs::exists(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (entry.is_regular_file() && entry.path().extension() == ".vlj")
                files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ZvhostExeDocuments, ProjectsGiveTheNativeDocumentsKeyForKey) {
    VLM_REQUIRE_WINE();
    const std::vector<fs::path> files = ProjectFiles();
    ASSERT_FALSE(files.empty()) << "no example projects";
    for (const fs::path& file : files) {
        std::vector<std::string> options;
        for (const char* manifest : {"media", "effects"}) {
            const fs::path beside = file.parent_path() / (std::string(manifest) + ".json");
            if (fs::exists(beside))
                options.insert(options.end(), {"--" + std::string(manifest), beside.string()});
        }
        for (const char* command : {"import", "verify"}) {
            std::vector<std::string> args = {command, "--json"};
            args.insert(args.end(), options.begin(), options.end());
            args.push_back(file.string());
            ExpectSameRun(args, std::string(command) + " " + file.string());
        }
    }
}

// A '[' that follows the lead byte 0x81 is the second byte of a character in
// every double-byte code page offered, so no tag opens there.
TEST(ZvhostExeDocuments, LeadBytesComeFromTheSystemCodePage) {
    VLM_REQUIRE_WINE();
    const vlm_test::TempFile project{std::string("\x81") + kHeader};
    for (const char* codepage : {"1252", "932", "936", "949", "950"}) {
        ExpectSameRun({"verify", "--json", "--codepage", codepage, project.path()},
                      std::string("code page ") + codepage);
        const ZvhostRun wine = Wine({"verify", "--json", "--codepage", codepage, project.path()});
        EXPECT_EQ(wine.json.value("can_import", false), std::string(codepage) == "1252")
            << codepage;
    }
}

}  // namespace
