// zvhost's outputs against what the run finds on disk and what a project
// names: a media file found or probed is an input that no output replaces; a
// file that the MLT file cannot name stays a placeholder there and the report
// says why; names that hold control characters reach the terminal visibly;
// the export stays well-formed XML whatever the composition is called.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "media_support.h"
#include "temp_files.h"
#include "zvhost_runner.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using vlm_test::ReadFileBytes;
using vlm_test::RunZvhost;
using vlm_test::ShellQuoted;

const std::string kExamples = VLM_EXAMPLES_DIR;

// The Windows build under wine (VLM_ZVHOST_CMD): file names are the system's
// own there, and its lines end in CR LF.
bool ThroughWine() {
    const char* cmd = std::getenv("VLM_ZVHOST_CMD");
    return cmd != nullptr && *cmd != '\0';
}

std::string WithoutCr(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// An output over a file that the run found (by a map rule or under a root)
// is refused before anything is written, the file as it was.
TEST(OutputMedia, AMediaFileTheRunFindsIsAnInput) {
    VLM_NEED_FFMPEG();
    VLM_NEED_PROBING();
    vlm_test::TempDir dir;
    fs::create_directories(dir.Path("M/sub"));
    std::string error;
    const std::string beach = dir.Path("M/beach.avi");
    ASSERT_TRUE(vlm_test::MakeVideo(beach, {160, 120, "25", 10, "1/1", "mjpeg"}, &error)) << error;
    const std::string deep = dir.Write("M/sub/deep.avi", ReadFileBytes(beach));
    const std::string project = dir.Write(
        "p.vlj", vlm_media::ProjectNaming({{"C:\\Media\\beach.avi"}, {"D:\\Other\\deep.avi"}}));
    struct Case {
        std::vector<std::string> finding;
        std::string option;
        std::string target;
    } const cases[] = {
        {{"--map", "C:\\Media=" + dir.Path("M")}, "--svg", beach},
        {{"--map", "C:\\Media=" + dir.Path("M")}, "--mlt", dir.path() + "/M/./beach.avi"},
        {{"--media-root", dir.Path("M")}, "--mlt", deep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option + " " + c.target);
        const std::string before = ReadFileBytes(c.target);
        std::vector<std::string> args = {"import"};
        args.insert(args.end(), c.finding.begin(), c.finding.end());
        args.insert(args.end(), {c.option, c.target, project});
        const auto run = RunZvhost(args);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_NE(run.err.find(c.option + " " + c.target + " would write over the media file "),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(ReadFileBytes(c.target), before);
    }
}

// A probed file under a folder whose name melt could not be given (bytes of
// another code page, a control character) is a placeholder in the export,
// and report.export.unreachable says which layer and why; the file stays
// well-formed.
TEST(OutputMedia, AFileTheExportCannotNameIsAPlaceholderThere) {
    VLM_NEED_FFMPEG();
    VLM_NEED_PROBING();
    vlm_test::TempDir dir;
    std::string error;
    const std::string clip = dir.Path("clip.avi");
    ASSERT_TRUE(vlm_test::MakeVideo(clip, {160, 120, "25", 10, "1/1", "mjpeg"}, &error)) << error;
    struct Case {
        std::string folder;
        std::string reason;  // part of it
    } const cases[] = {
        {"caf\xe9", "not UTF-8"},
        {"a\x1b[2Jb", "control character"},
        {"plain", ""},
    };
    const std::string project =
        dir.Write("p.vlj", vlm_media::ProjectNaming({{"C:\\Media\\clip.avi"}}));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const std::string root = dir.Path("root" + std::to_string(++n));
        fs::create_directories(root + "/" + c.folder);
        fs::copy_file(clip, root + "/" + c.folder + "/clip.avi");
        const std::string mlt = dir.Path("out.mlt");
        // Found by the walk of a root above it, or by a map rule that names
        // the folder itself (given to the host as the bytes it is).
        for (const std::vector<std::string>& finding :
             {std::vector<std::string>{"--media-root", root},
              std::vector<std::string>{"--map", "C:\\Media=" + root + "/" + c.folder}}) {
            SCOPED_TRACE(finding[0]);
            std::vector<std::string> args = {"import", "--json", "--mlt", mlt, project};
            args.insert(args.begin() + 1, finding.begin(), finding.end());
            const auto run = RunZvhost(args);
            ASSERT_EQ(run.exit_code, 0) << run.err;
            ASSERT_NE(vlm_media::Found(run.json, "C:\\Media\\clip.avi"), nullptr);
            const json& unreachable = run.json["report"]["export"]["unreachable"];
            const std::string xml = ReadFileBytes(mlt);
            if (c.reason.empty()) {
                EXPECT_TRUE(unreachable.empty()) << unreachable;
                EXPECT_NE(xml.find(root + "/plain/clip.avi"), std::string::npos) << xml;
                EXPECT_EQ(xml.find("zvhost:placeholder"), std::string::npos) << xml;
                continue;
            }
            ASSERT_EQ(unreachable.size(), 1u) << run.json["report"]["export"];
            EXPECT_NE(unreachable[0]["reason"].get<std::string>().find(c.reason), std::string::npos)
                << unreachable;
            EXPECT_EQ(xml.find("<property name=\"resource\">" + root), std::string::npos) << xml;
            EXPECT_NE(xml.find("<property name=\"zvhost:placeholder\">1</property>"),
                      std::string::npos)
                << xml;
            if (vlm_test::HaveProgram("xmllint")) {
                std::string out;
                EXPECT_EQ(vlm_test::RunShell("xmllint --noout " + ShellQuoted(mlt), &out), 0)
                    << out;
            }
            // The readable view says it too.
            args.erase(args.begin() + 3);  // --json
            const auto view = RunZvhost(args);
            EXPECT_NE(view.out.find("placeholders for files the MLT file cannot name:"),
                      std::string::npos)
                << view.out;
        }
    }
}

// A composition named with a quotation mark (it takes the project file's
// name) lands in an attribute of the export: still an XML file, the name
// whole.
TEST(OutputMedia, AQuotationMarkInTheCompositionsNameKeepsTheExportWellFormed) {
    if (!vlm_test::HaveProgram("xmllint"))
        GTEST_SKIP() << "xmllint is not installed (apt-get install libxml2-utils)";
    if (ThroughWine()) GTEST_SKIP() << "a Windows file name cannot hold a quotation mark";
    vlm_test::TempDir dir;
    const std::string project =
        dir.Write("say \"hi\" & <bye>.vlj", ReadFileBytes(kExamples + "/basic/basic.vlj"));
    const std::string media =
        dir.Write("media.json", ReadFileBytes(kExamples + "/basic/media.json"));
    const std::string mlt = dir.Path("out.mlt");
    const auto run = RunZvhost({"import", "--media", media, "--mlt", mlt, project});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::string out;
    EXPECT_EQ(vlm_test::RunShell("xmllint --noout " + ShellQuoted(mlt), &out), 0) << out;
    std::string title;
    EXPECT_EQ(
        vlm_test::RunShell("xmllint --xpath 'string(/mlt/@title)' " + ShellQuoted(mlt), &title), 0);
    EXPECT_EQ(title, "say \"hi\" & <bye>.vlj\n");
}

// Names holding control characters (a hostile project's ESC sequences) are
// shown visibly in the readable view and the report; JSON keeps them as
// they are, escaped by JSON's own rules.
TEST(OutputMedia, ControlCharactersReachTheTerminalVisibly) {
    vlm_test::TempDir dir;
    // ESC c resets the terminal, BEL rings; brackets are the file's own syntax.
    const std::string evil =
        "C:\\Media\\red\x1b"
        "c\x07"
        "bell\x7f\x1b"
        "7.avi";
    const std::string project = dir.Write("p.vlj", vlm_media::ProjectNaming({{evil}}));
    const std::string visible = "red\\x1bc\\x07bell\\x7f\\x1b7.avi";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"import", project},
          std::vector<std::string>{"import", "--report-only", project}}) {
        SCOPED_TRACE(args[1]);
        const auto run = RunZvhost(args);
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_NE(run.out.find(visible), std::string::npos) << run.out;
        for (const char raw : {'\x1b', '\x07', '\x7f'})
            EXPECT_EQ(run.out.find(raw), std::string::npos) << static_cast<int>(raw);
        EXPECT_NE(run.out.find('\n'), std::string::npos);
    }
    const auto doc = RunZvhost({"import", "--json", project});
    ASSERT_TRUE(doc.json.is_object()) << doc.err;
    EXPECT_NE(doc.json.dump().find("red\\u001bc\\u0007bell"), std::string::npos);

    // A C1 control (U+009B, a one-character escape) in a code page 1252 name
    // is no control there (0x9B is a quotation mark): only the UTF-8 form of
    // U+0080 to U+009F is, which a project's names never hold after
    // conversion. The file's own name on the first line is checked instead
    // (natively: Windows passes a command line through its code page).
    if (ThroughWine()) return;
    const std::string named = dir.Write(
        "c1\xc2\x9b"
        "2J.vlj",
        "not a project");
    const auto first = RunZvhost({"import", named});
    EXPECT_NE(first.out.find("c1\\x9b2J.vlj"), std::string::npos) << first.out;
    EXPECT_EQ(first.out.find("\xc2\x9b"), std::string::npos);
}

// A project that cannot be opened names itself and the reason on standard
// error; the result and the exit status stay the host's.
TEST(OutputMedia, AProjectThatCannotBeOpenedIsNamedWithTheReason) {
    vlm_test::TempDir dir;
    const std::string missing = dir.Path("nonexistent.vlj");
    fs::create_directory(dir.Path("folder.vlj"));
    struct Case {
        std::string file;
        std::string line;
        int32_t result;  // natively; the Windows host says "no such file" for a folder
    } const cases[] = {
        {missing, "zvhost: cannot open " + missing + ": No such file or directory\n", 0x5A06},
        {dir.Path("folder.vlj"),
         "zvhost: cannot open " + dir.Path("folder.vlj") + ": it is a folder\n",
         ThroughWine() ? 0x5A06 : 0x5A08},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        for (const char* mode : {"--json", "--report-only"}) {
            const auto run = RunZvhost({"import", mode, c.file});
            EXPECT_EQ(run.exit_code, 1);
            EXPECT_EQ(WithoutCr(run.err), c.line);
            if (run.json.is_object()) {
                EXPECT_EQ(run.json["result"], c.result);
            }
        }
        const auto verify = RunZvhost({"verify", c.file});
        EXPECT_EQ(verify.exit_code, 1);
        EXPECT_EQ(WithoutCr(verify.err), c.line);
    }
    // A project that opens and fails otherwise gets no such line.
    const auto empty = RunZvhost({"import", dir.Write("empty.vlj", "")});
    EXPECT_EQ(empty.exit_code, 1);
    EXPECT_EQ(empty.err, "");
}

}  // namespace
