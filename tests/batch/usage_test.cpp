// The batch's command line: what it refuses (exit status 2, one line saying
// why), --list, and the progress shown on a terminal only.
#include <gtest/gtest.h>

#include <cstdlib>

#include "batch_support.h"
#include "temp_files.h"
#include "terminal_run.h"

using batch_test::json;

namespace {

// Each case is a whole command line with one thing wrong, so the reason found on stderr can only
// be about that argument. The paths used are real unless the path itself is what the case spoils.
TEST(BatchUsage, BadCommandLinesAreRefusedWithStatus2AndTheReason) {
    NEED_NATIVE_BATCH();
    vlm_test::TempDir dir;
    const std::string project = dir.Write(
        "p.vlj", vlm_test::ReadFileBytes(std::string(VLM_EXAMPLES_DIR) + "/basic/basic.vlj"));
    // An ordinary file, given below where --out expects a folder.
    const std::string file = dir.Write("a-file", "x");
    const std::string out = dir.Path("out");
    // The second member is only a part of the expected message, so the wording around it may
    // change without touching the table.
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"batch", project}, "batch needs --out OUTDIR"},
        {{"batch", "--out", out}, "batch needs a PATH"},
        {{"batch", "--out", out, dir.Path("nowhere")}, "does not exist"},
        {{"batch", "--out", file, project}, "is a file, not a folder"},
        {{"batch", "--out", out, "--formats", "json,pdf", project}, "(got \"pdf\")"},
        {{"batch", "--out", out, "--formats", "json,", project}, "--formats takes"},
        {{"batch", "--out", out, "--shard", "5/4", project}, "--shard needs K/N"},
        {{"batch", "--out", out, "--shard", "1/0", project}, "--shard needs K/N"},
        {{"batch", "--out", out, "--jobs", "0", project}, "--jobs needs a number"},
        {{"batch", "--out", out, "--timeout", "-1", project}, "--timeout needs"},
        {{"batch", "--out", out, "--memory", "lots", project}, "--memory needs"},
        {{"batch", "--out", out, "--json", project}, "--json is for import"},
        {{"batch", "--out", out, "--svg", "x.svg", project}, "--svg is for import"},
        {{"batch", "--out", out, "--list", dir.Path("no-list"), project}, "cannot read the --list"},
        {{"batch", "--merge", out, project}, "--merge OUTDIR joins"},
        {{"batch", "--merge", dir.path()}, "holds no shard's summary"},
        {{"import", "--out", out, project}, "--out is for batch"},
        {{"verify", "--html", "x.html", project}, "--html is for import"},
    };
    for (const auto& c : cases) {
        const auto run = vlm_test::RunZvhost(c.args);
        // The command line joined with spaces, to tell the cases apart when an expectation in the
        // loop fails.
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        EXPECT_EQ(run.exit_code, 2) << line;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << line << "\n" << run.err;
        // The reason belongs on stderr alone: a caller that reads stdout must get nothing from a
        // refused run.
        EXPECT_EQ(run.out, "") << line;
    }
}

// The list holds b with a CRLF ending, an empty line, a, an absent path, then a again. Three
// summary lines must come out of it: the carriage return is not part of the name, the empty line
// is skipped and the repeated path counts once.
TEST(BatchUsage, AListOfPathsIsReadLineByLineAndAnAbsentOneIsRecorded) {
    NEED_NATIVE_BATCH();
    vlm_test::TempDir dir, out;
    const std::string basic =
        vlm_test::ReadFileBytes(std::string(VLM_EXAMPLES_DIR) + "/basic/basic.vlj");
    const std::string a = dir.Write("a.vlj", basic);
    const std::string b = dir.Write("b.vlj", basic);
    const std::string list =
        dir.Write("list.txt", b + "\r\n\n" + a + "\n" + dir.Path("gone.vlj") + "\n" + a + "\n");
    const auto run =
        batch_test::RunBatch({"--out", out.path(), "--formats", "json", "--list", list});
    // The absent path makes the run end with 1, not 2: the command line was accepted and one
    // project failed.
    EXPECT_EQ(run.exit_code, 1) << run.err;
    const auto lines = batch_test::ReadJsonLines(out.Path("summary.jsonl"));
    ASSERT_EQ(lines.size(), 3u);
    // The summary is in path order, not list order: b was listed first but a.vlj comes out first.
    EXPECT_EQ(lines[0]["path"], a);
    EXPECT_EQ(lines[0]["status"], "imported");
    EXPECT_EQ(lines[1]["path"], b);
    EXPECT_EQ(lines[2]["path"], dir.Path("gone.vlj"));
    EXPECT_EQ(lines[2]["status"], "failed");
}

// The same folder is run twice, once on a terminal and once with its output captured. Both runs
// must end with 1 because of the broken project, so the only difference tested is what is shown.
TEST(BatchUsage, ProgressIsShownOnATerminalAndNothingOnAPipe) {
    NEED_NATIVE_BATCH();
    // Each run has its own output folder, so the second cannot be affected by results that the
    // first left.
    vlm_test::TempDir dir, out, out2;
    for (int i = 0; i < 5; ++i)
        dir.Write("p" + std::to_string(i) + ".vlj", batch_test::GeneratedProject(5, 5, i + 1u));
    dir.Write("broken.vlj", "[HEAD]\r\n");
    // Starts at a value that the check below does not accept, so a code that was never filled in
    // cannot pass.
    int code = -1;
    std::string shown;
    ASSERT_TRUE(vlm_test::RunOnTerminal(
        {vlm_test::BuiltZvhostPath(), "batch", "--plugin", vlm_test::PluginPath(), "--out",
         out.path(), "--formats", "json", dir.path()},
        "/dev/null", &shown, &code));
    EXPECT_EQ(code, 1);
    // Five generated projects and the broken one make 6; the failed one counts as done too.
    EXPECT_NE(shown.find("6 of 6 projects, 1 failed"), std::string::npos) << shown;
    const auto piped =
        batch_test::RunBatch({"--out", out2.path(), "--formats", "json", dir.path()});
    EXPECT_EQ(piped.exit_code, 1);
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(piped.out, "");
}

}  // namespace

namespace {

// The opposite of the other tests here, which need the native batch: it runs only against the
// Windows program and expects the whole subcommand to be refused like a bad command line.
TEST(BatchWindows, SaysItIsNotAvailable) {
    if (!batch_test::WindowsZvhost()) GTEST_SKIP() << "for the Windows build's zvhost.exe";
    vlm_test::TempDir dir;
    const std::string project = dir.Write(
        "p.vlj", vlm_test::ReadFileBytes(std::string(VLM_EXAMPLES_DIR) + "/basic/basic.vlj"));
    const auto run = batch_test::RunBatch({"--out", dir.Path("out"), project});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("batch is not available in the Windows build"), std::string::npos)
        << run.err;
}

}  // namespace

namespace {

// "../x/p.vlj" and "x/p.vlj" would write the same outputs: the second in
// path order is not run, and its line says why.
TEST(BatchUsage, TwoPathsWhoseOutputsWouldShareNamesRunOnlyTheFirst) {
    NEED_NATIVE_BATCH();
    vlm_test::TempDir dir, out;
    const std::string basic =
        vlm_test::ReadFileBytes(std::string(VLM_EXAMPLES_DIR) + "/basic/basic.vlj");
    batch_test::WriteFile(dir.Path("x/p.vlj"), basic);
    batch_test::WriteFile(dir.Path("a/x/p.vlj"), basic);
    // With a null buffer getcwd allocates the result, which is why it is released with free below.
    char* was = getcwd(nullptr, 0);
    // From inside a, "x/p.vlj" is a/x/p.vlj and "../x/p.vlj" is the x/p.vlj beside a: two
    // different files whose relative names differ only in the leading "..".
    ASSERT_EQ(chdir(dir.Path("a").c_str()), 0);
    const auto run =
        batch_test::RunBatch({"--out", out.path(), "--formats", "json", "x/p.vlj", "../x/p.vlj"});
    // The working directory belongs to the whole process, so it is put back before the checks,
    // where a failing ASSERT would leave the test early.
    EXPECT_EQ(chdir(was), 0);
    std::free(was);
    EXPECT_EQ(run.exit_code, 1) << run.err;
    const auto lines = batch_test::ReadJsonLines(out.Path("summary.jsonl"));
    ASSERT_EQ(lines.size(), 2u);
    // '.' sorts before 'x', so the path given second on the command line is the first in path
    // order and the one that runs.
    EXPECT_EQ(lines[0]["path"], "../x/p.vlj");
    EXPECT_EQ(lines[0]["status"], "imported");
    EXPECT_EQ(lines[1]["path"], "x/p.vlj");
    // The project that was not run still gets a line, with the status "error" where an absent file
    // gets "failed".
    EXPECT_EQ(lines[1]["status"], "error");
    EXPECT_EQ(lines[1]["detail"],
              "its outputs would have the names of those of ../x/p.vlj (x/p.vlj): not imported");
}

}  // namespace
