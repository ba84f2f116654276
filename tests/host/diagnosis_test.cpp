// A failed import says where reading stopped and what the file's bytes point
// to (report.diagnosis); an import that succeeds says when its names read as
// another code page or its lines end in LF alone (report.warnings). Through
// zvhost, on damaged copies of the examples and on projects named in the
// double-byte code pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audit_expect.h"
#include "named_project.h"
#include "temp_files.h"
#include "zvhost_runner.h"

namespace {

using nlohmann::json;
using vlm_test::RunZvhost;

std::string Basic() {
    return vlm_test::ReadFileBytes(std::string(VLM_EXAMPLES_DIR) + "/basic/basic.vlj");
}

// What zvhost printed, its line ends as LF (zvhost.exe ends them with CR LF).
std::string Printed(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

std::string WithoutCR(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        if (c != '\r') out += c;
    }
    return out;
}

// The bytes up to the line that starts with `key` in the section `tag` (the
// n-th, from 0), and `keep` bytes of that line.
std::string CutAt(const std::string& bytes, const std::string& tag, int n, const std::string& key,
                  size_t keep) {
    size_t at = bytes.find("[" + tag + "]\r\n");
    for (int i = 0; i < n; ++i) at = bytes.find("[" + tag + "]\r\n", at + 1);
    at = bytes.find("\r\n" + key, at);
    return bytes.substr(0, at + 2 + keep);
}

// A project named in code page 932, with or without a name whose second byte
// is '[' (the long vowel mark of ビーチ, 81 5B), which the code page 1252
// takes for a section's start.
std::string JapaneseProject(bool with_bracket) {
    vlm_test::ProjectNames names;
    names.file = with_bracket ? "\x83\x72\x81\x5b\x83\x60.avi" : "\x83\x65\x83\x58\x83\x67.avi";
    names.folder = "\x8e\x42\x89\x65";                        // 撮影
    names.title = "\x91\x66\x8d\xde";                         // 素材
    names.marker = {"\x83\x65\x83\x58\x83\x67", "", "", ""};  // テスト
    return vlm_test::NamedProject(names);
}

std::string NamedIn(const std::string& name) {
    vlm_test::ProjectNames names;
    names.file = name + ".avi";
    names.folder = name;
    names.title = name;
    names.marker = {name, "", "", ""};
    return vlm_test::NamedProject(names);
}

const json* CauseIn(const json& causes, const std::string& cause) {
    for (const json& c : causes) {
        if (c["cause"] == cause) return &c;
    }
    return nullptr;
}

TEST(Diagnosis, EachDamagedProjectIsDiagnosedWithItsCause) {
    const std::string basic = Basic();
    const std::string lf = WithoutCR(basic);
    struct Case {
        const char* what;
        std::string bytes;
        const char* cause;
        const char* message;  // part of it
        const char* section;  // of its place, or null
    } cases[] = {
        {"cut inside a line", CutAt(basic, "CLIP", 0, "Rate", 2), "truncated",
         "the file ends in the middle of line", "CLIP"},
        {"cut at a line end, before the section's next key", CutAt(basic, "CLIP", 1, "Rate", 0),
         "truncated", "before its key \"Rate\": it is cut short", "CLIP"},
        {"cut at a line end before any track", CutAt(basic, "CLIP", 0, "Rate", 0), "truncated",
         "holds no track section", "CLIP"},
        {"code page 932 read as 1252", JapaneseProject(true), "codepage",
         "looks like code page 932 (Japanese): try --codepage 932", nullptr},
        {"lines in LF alone and one CR",
         lf.substr(0, lf.size() / 2) + "\r\n" + lf.substr(lf.size() / 2), "lf_line_ends",
         "ends in LF alone where other lines end in CR LF", "HEAD"},
        {"no project", "just some text\n", "not_a_project",
         "not a project file: it does not start with the [HEAD] section", nullptr},
        {"empty", "", "not_a_project", "the file is empty (0 bytes)", nullptr},
        {"an archive", std::string("PK\x03\x04", 4) + "rest", "not_a_project", "a ZIP archive",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vlm_test::TempFile file(c.bytes, "damaged.vlj");
        const auto run = RunZvhost({"import", "--json", file.path()});
        ASSERT_TRUE(run.json.is_object()) << run.err;
        EXPECT_NE(run.json["result"], 0);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_CLEAN_AUDIT(run.json);
        const json& d = run.json["report"]["diagnosis"];
        ASSERT_TRUE(d.is_object()) << run.json["report"].dump(2);
        EXPECT_EQ(d["file"], file.path());
        EXPECT_EQ(d["size"], c.bytes.size());
        const json* cause = CauseIn(d["causes"], c.cause);
        ASSERT_NE(cause, nullptr) << d.dump(2);
        const std::string message = (*cause)["message"];
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        if (c.section != nullptr) {
            EXPECT_EQ((*cause)["section"], c.section) << d.dump(2);
        }

        // The readable view and the report alone say the same.
        const std::string view = Printed(RunZvhost({"import", file.path()}).out);
        EXPECT_NE(view.find("  diagnosis of " + file.path() + ":\n"), std::string::npos) << view;
        EXPECT_NE(view.find("    " + message + "\n"), std::string::npos) << view;
        const std::string report = Printed(RunZvhost({"import", "--report-only", file.path()}).out);
        EXPECT_NE(report.find("    " + message + "\n"), std::string::npos) << report;
    }
}

// Where reading stopped, from the reads the host served: the header probe's
// window for a file that is no project, the whole file (after the probe) for
// one the plug-in took in; the place is the last byte read.
TEST(Diagnosis, SaysWhereReadingStoppedAndWhatTheFileLooksLikeThere) {
    const std::string cut = CutAt(Basic(), "CLIP", 0, "Rate", 2);
    vlm_test::TempFile file(cut, "cut.vlj");
    const auto run = RunZvhost({"import", "--json", file.path()});
    ASSERT_TRUE(run.json.is_object()) << run.err;
    const json& read = run.json["report"]["diagnosis"]["read"];
    EXPECT_EQ(read["reads"], 2);  // the probe's window, then the whole file
    EXPECT_EQ(read["bytes"], 100 + cut.size());
    EXPECT_EQ(read["end"], cut.size());
    EXPECT_EQ(read["stopped"]["offset"], cut.size() - 1);
    EXPECT_EQ(read["stopped"]["section"], "CLIP");
    EXPECT_EQ(read["stopped"]["text"], "Ra");
    const size_t lines = static_cast<size_t>(std::count(cut.begin(), cut.end(), '\n'));
    EXPECT_EQ(read["stopped"]["line"], lines + 1);
    const json& truncated = run.json["report"]["diagnosis"]["causes"][0];
    EXPECT_EQ(truncated["line"], lines + 1);

    vlm_test::TempFile text(std::string(300, 'x') + "\n", "text.vlj");
    const auto other = RunZvhost({"import", "--json", text.path()});
    ASSERT_TRUE(other.json.is_object()) << other.err;
    EXPECT_EQ(other.json["report"]["diagnosis"]["read"]["end"], 100);
    EXPECT_EQ(other.json["report"]["diagnosis"]["read"]["stopped"]["line"], 1);

    // A folder in place of the file: nothing read, nothing the host can read.
    vlm_test::TempDir dir;
    const auto folder = RunZvhost({"import", "--json", dir.path()});
    ASSERT_TRUE(folder.json.is_object()) << folder.err;
    EXPECT_EQ(folder.exit_code, 1);
    EXPECT_TRUE(folder.json["report"]["diagnosis"]["size"].is_null());
    EXPECT_TRUE(folder.json["report"]["diagnosis"]["read"]["stopped"].is_null());

    // A file that cannot be imported in a verification is diagnosed too.
    const auto verify = RunZvhost({"verify", "--json", text.path()});
    ASSERT_TRUE(verify.json.is_object()) << verify.err;
    EXPECT_TRUE(verify.json["report"]["diagnosis"].is_object());
}

// An import that succeeds has no diagnosis; its names, read as another code
// page than the one in force, are a warning with the code page to try.
TEST(Diagnosis, NamesOfAnotherCodePageAreAWarningOfASuccessfulImport) {
    struct Case {
        const char* what;
        std::string bytes;
        int codepage;  // given with --codepage
        int warned;    // the code page of the warning, 0 for none
    } cases[] = {
        {"Japanese under 1252", JapaneseProject(false), 1252, 932},
        {"Japanese under 932", JapaneseProject(false), 932, 0},
        {"Korean under 1252", NamedIn("\xc7\xd1\xb1\xb9\xbe\xee"), 1252, 949},  // 한국어
        {"Simplified Chinese under 1252", NamedIn("\xd6\xd0\xce\xc4\xcb\xd8\xb2\xc4"), 1252,
         936},  // 中文素材
        {"Traditional Chinese under 1252", NamedIn("\xa4\xa4\xa4\xe5\xaf\xc0\xa7\xf7"), 1252,
         950},  // 中文素材
        {"Japanese under 936", JapaneseProject(false), 936, 932},
        // Western names read as they are, whatever double-byte text their
        // bytes would also make.
        {"Western names",
         NamedIn("Caf\xe9 \xc9"
                 "l\xe8ve Ma\xf1"
                 "ana \xc9"
                 "l\xe9phant"),
         1252, 0},
        {"plain ASCII", NamedIn("beach"), 1252, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vlm_test::TempFile file(c.bytes, "named.vlj");
        const auto run =
            RunZvhost({"import", "--json", "--codepage", std::to_string(c.codepage), file.path()});
        ASSERT_TRUE(run.json.is_object()) << run.err;
        EXPECT_EQ(run.json["result"], 0) << run.json["messages"];
        const json& report = run.json["report"];
        EXPECT_FALSE(report.contains("diagnosis"));
        const json* warning = nullptr;
        for (const json& w : report["warnings"]) {
            if (w["warning"] == "codepage") warning = &w;
        }
        if (c.warned == 0) {
            EXPECT_EQ(warning, nullptr) << report["warnings"].dump(2);
            continue;
        }
        ASSERT_NE(warning, nullptr) << report["warnings"].dump(2);
        EXPECT_EQ((*warning)["codepage"], c.warned) << warning->dump(2);
        EXPECT_EQ((*warning)["path"], file.path());
        EXPECT_TRUE((*warning)["item"].is_null());
        const std::string hint = "looks like code page " + std::to_string(c.warned);
        EXPECT_EQ((*warning)["detail"].get<std::string>().rfind(hint, 0), 0u)
            << (*warning)["detail"];
        EXPECT_NE((*warning)["detail"].get<std::string>().find("try --codepage " +
                                                               std::to_string(c.warned)),
                  std::string::npos);
        // The line it names, as it reads in that code page.
        EXPECT_FALSE((*warning)["reads_as"].get<std::string>().empty());
    }
    // The Japanese line reads in Japanese letters.
    vlm_test::TempFile file(JapaneseProject(false), "named.vlj");
    const std::string view = Printed(RunZvhost({"import", file.path()}).out);
    EXPECT_NE(view.find("    the project file: codepage: looks like code page 932 (Japanese): "
                        "try --codepage 932\n"),
              std::string::npos)
        << view;
    EXPECT_NE(view.find("\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88"), std::string::npos)  // テスト
        << view;
}

// A file whose lines all end in LF alone imports (it is read so) and says so.
TEST(Diagnosis, AnLfOnlyProjectImportsWithAWarning) {
    vlm_test::TempFile file(WithoutCR(Basic()), "basic.vlj");
    const auto run = RunZvhost({"import", "--json", file.path()});
    ASSERT_TRUE(run.json.is_object()) << run.err;
    EXPECT_EQ(run.json["result"], 0);
    EXPECT_EQ(run.exit_code, 0);
    const json& warnings = run.json["report"]["warnings"];
    ASSERT_EQ(warnings.size(), 1u) << warnings.dump(2);
    EXPECT_EQ(warnings[0]["warning"], "lf_line_ends");
    EXPECT_EQ(warnings[0]["detail"],
              "the file's lines end in LF alone, not CR LF: read with LF as the line end");

    const auto clean =
        RunZvhost({"import", "--json", std::string(VLM_EXAMPLES_DIR) + "/basic/basic.vlj"});
    ASSERT_TRUE(clean.json.is_object()) << clean.err;
    EXPECT_TRUE(clean.json["report"]["warnings"].empty());
    EXPECT_FALSE(clean.json["report"].contains("diagnosis"));
}

}  // namespace
