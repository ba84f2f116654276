// zvhost.exe under wine: it refuses unfit modules the way the host does, and
// with the Windows plug-in it gives the same documents as the native zvhost
// with the native plug-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "project_generator.h"
#include "temp_files.h"
#include "windows_env.h"
#include "zvhost_pair.h"

namespace {

namespace fs = std::filesystem;
using vlm_test::ZvhostRun;
using vlm_windows::RunNative;
using vlm_windows::RunWine;
using vlm_windows::TestModule;
using vlm_windows::WindowsBin;
using vlm_windows::WineZvhostCommand;

void ExpectSameRun(const std::vector<std::string>& args, const std::string& what) {
    const std::string differences = vlm_windows::RunDifferences(RunNative(args), RunWine(args));
    EXPECT_TRUE(differences.empty()) << what << ":" << differences;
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
        const ZvhostRun run = RunWine({"verify", "--json", project}, c.module);
        EXPECT_EQ(run.exit_code, 2) << c.module << "\n" << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << c.module << "\n" << run.err;
        EXPECT_TRUE(run.json.is_null()) << c.module;
    }
}

TEST(ZvhostExeLoader, ReportsAStartUpFailureOfTheEntryPoint) {
    VLM_REQUIRE_WINE();
    const vlm_test::TempFile project{std::string(kHeader)};
    const ZvhostRun run =
        RunWine({"verify", "--json", project.path()}, TestModule("startup_fails"));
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
        const ZvhostRun wine =
            RunWine({"verify", "--json", "--codepage", codepage, project.path()});
        EXPECT_EQ(wine.json.value("can_import", false), std::string(codepage) == "1252")
            << codepage;
    }
}

// A project file of several megabytes is read through a copy-on-write view
// of the file at the address of the plug-in's block: the documents are the
// native ones, for a project of CR LF lines and for one of LF lines alone
// (whose line ends the plug-in rewrites in its image: the file itself stays
// as it was).
TEST(ZvhostExeDocuments, LargeProjectsGiveTheNativeDocumentsAndStayAsTheyWere) {
    VLM_REQUIRE_WINE();
    const vlm_test::TempDir dir;
    for (const int version : {5, 6}) {
        vljgen::GeneratorOptions options;
        options.version = version;
        options.clips = version == 5 ? 9000 : 6000;
        options.seed = 11;
        const vljgen::GeneratedProject generated = vljgen::GenerateProject(options);
        ASSERT_GT(generated.text.size(), size_t{5} << 20) << "version " << version;
        std::string lf_only;
        lf_only.reserve(generated.text.size());
        for (size_t i = 0; i < generated.text.size(); ++i) {
            if (generated.text[i] == '\r' && i + 1 < generated.text.size() &&
                generated.text[i + 1] == '\n')
                continue;
            lf_only += generated.text[i];
        }
        const std::string name = "v" + std::to_string(version);
        const std::string media = dir.Write(name + ".media.json", generated.media_json);
        const std::string effects = dir.Write(name + ".effects.json", generated.effects_json);
        const struct {
            const char* suffix;
            const std::string& text;
        } files[] = {{"", generated.text}, {"-lf", lf_only}};
        for (const auto& file : files) {
            const std::string label = name + file.suffix;
            const std::string project = dir.Write(label + ".vlj", file.text);
            ExpectSameRun({"import", "--json", "--media", media, "--effects", effects, project},
                          label);
            EXPECT_TRUE(vlm_test::ReadFileBytes(project) == file.text) << label;
        }
    }
}

// Standard output is in text mode on Windows: what the native zvhost prints
// with every LF as CR LF and nothing else changed, whether it goes to a file
// or a pipe, in every form of output. The project's view and documents are
// large (hundreds of kilobytes, many lines), so that they are written in
// several pieces.
TEST(ZvhostExeOutput, StandardOutputIsTheNativeTextWithEveryLineEndAsCrLf) {
    VLM_REQUIRE_WINE();
    const vlm_test::TempDir dir;
    const auto with_crlf = [](const std::string& text) {
        std::string out;
        for (const char c : text) {
            if (c == '\n') out += '\r';
            out += c;
        }
        return out;
    };
    // The first byte where two outputs part, for a message of a few lines.
    const auto parting = [](const std::string& a, const std::string& b) {
        size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
               ", first difference at byte " + std::to_string(at);
    };
    // zvhost.exe with its standard output into a pipe that `cat` empties.
    const std::string piped =
        "bash -c 'set -o pipefail; \"$0\" \"$@\" | cat' " + WineZvhostCommand();
    // A project whose document is laid out in lines, in every form of
    // output; and one large enough for the compact document (megabytes
    // without a line end).
    const struct {
        int version;
        int32_t clips;
        std::vector<std::vector<std::string>> forms;
    } projects[] = {
        {6,
         2000,
         {{"import"},
          {"import", "--json"},
          {"import", "--report-only"},
          {"import", "--report-only", "--json"},
          {"verify", "--json"}}},
        {5, 17000, {{"import", "--json"}}},
    };
    for (const auto& p : projects) {
        vljgen::GeneratorOptions options;
        options.version = p.version;
        options.clips = p.clips;
        options.seed = 7;
        const vljgen::GeneratedProject generated = vljgen::GenerateProject(options);
        const std::string name = "g" + std::to_string(p.clips);
        const std::string project = dir.Write(name + ".vlj", generated.text);
        const std::string media = dir.Write(name + ".media.json", generated.media_json);
        const std::string effects = dir.Write(name + ".effects.json", generated.effects_json);
        for (std::vector<std::string> args : p.forms) {
            std::string what = std::to_string(p.clips) + " clips:";
            for (const std::string& word : args) what += " " + word;
            args.insert(args.end(), {"--media", media, "--effects", effects, project});
            const ZvhostRun native = RunNative(args);
            ASSERT_EQ(native.exit_code, 0) << what << "\n" << native.err;
            ASSERT_FALSE(native.out.empty()) << what;
            const std::string expected = with_crlf(native.out);
            const ZvhostRun to_file = RunWine(args);
            EXPECT_EQ(to_file.exit_code, 0) << what << "\n" << to_file.err;
            EXPECT_TRUE(to_file.out == expected)
                << what << ", to a file: " << parting(to_file.out, expected);
            std::vector<std::string> with_plugin = args;
            with_plugin.insert(with_plugin.begin() + 1,
                               {"--plugin", WindowsBin() + "/VlmImport.ZVX"});
            const ZvhostRun to_pipe = vlm_test::RunZvhostWith(piped, with_plugin);
            EXPECT_EQ(to_pipe.exit_code, 0) << what << "\n" << to_pipe.err;
            EXPECT_TRUE(to_pipe.out == expected)
                << what << ", into a pipe: " << parting(to_pipe.out, expected);
        }
    }
}

// A write to standard output that fails (the device full, the descriptor
// closed) ends zvhost.exe with 2 and the message of the native zvhost, for
// the view and the document alike.
TEST(ZvhostExeOutput, AFailedWriteToStandardOutputEndsWithTwoAndSaysWhy) {
    VLM_REQUIRE_WINE();
    vljgen::GeneratorOptions options;
    options.clips = 300;
    const vljgen::GeneratedProject generated = vljgen::GenerateProject(options);
    const vlm_test::TempDir dir;
    const std::string project = dir.Write("g.vlj", generated.text);
    const std::string media = dir.Write("g.media.json", generated.media_json);
    struct Case {
        const char* redirect;
        const char* message;
    } const cases[] = {
        {">/dev/full", "cannot write to standard output: No space left on device"},
        {">&-", "cannot write to standard output: Bad file descriptor"},
    };
    for (const Case& c : cases) {
        const std::string command =
            "bash -c '\"$0\" \"$@\" " + std::string(c.redirect) + "' " + WineZvhostCommand();
        for (const char* form : {"", "--json"}) {
            std::vector<std::string> args = {"import", "--plugin", WindowsBin() + "/VlmImport.ZVX"};
            if (*form != '\0') args.push_back(form);
            args.insert(args.end(), {"--media", media, project});
            const ZvhostRun run = vlm_test::RunZvhostWith(command, args);
            EXPECT_EQ(run.exit_code, 2) << c.redirect << " " << form << "\n" << run.err;
            EXPECT_NE(run.err.find(c.message), std::string::npos)
                << c.redirect << " " << form << "\n"
                << run.err;
        }
    }
}

}  // namespace
