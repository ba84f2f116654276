// A batch started again: what is done (with the same options, the project
// unchanged) is not done again; --force, a changed project or other options
// redo it; a batch killed with kill -9 finishes the rest when started again
// and leaves no half-written file under any output's name.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "batch_support.h"
#include "temp_files.h"
#include "zvhost_runner.h"

namespace fs = std::filesystem;
using batch_test::json;

namespace {

// The modification time of every project record under out.
std::map<std::string, fs::file_time_type> RecordTimes(const std::string& out) {
    // Keys are paths relative to out. A project done again has its record rewritten, so a changed
    // time is how these tests tell redone from skipped.
    std::map<std::string, fs::file_time_type> times;
    for (const std::string& rel : batch_test::FilesEndingWith(out, ".batch.json"))
        times[rel] = fs::last_write_time(out + "/" + rel);
    return times;
}

// Lines go through Stable() so that the summaries of two separate runs can be compared.
std::vector<json> StableSummary(const std::string& out) {
    std::vector<json> lines;
    for (json& l : batch_test::ReadJsonLines(out + "/summary.jsonl"))
        lines.push_back(batch_test::Stable(l));
    return lines;
}

// Names are padded to three digits, p000.vlj onwards, so a test can pick out one project by name.
// The last argument differs for each file.
void MakeArchive(const vlm_test::TempDir& dir, int count, int clips) {
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "p%03d.vlj", i);
        dir.Write(name, batch_test::GeneratedProject(5, clips, static_cast<uint64_t>(i + 1)));
    }
}

TEST(BatchResume, DoneProjectsAreSkippedUntilForcedChangedOrImportedOtherwise) {
    NEED_NATIVE_BATCH();
    vlm_test::TempDir archive, out;
    MakeArchive(archive, 12, 10);
    const std::vector<std::string> args = {"--out",  out.path(), "--formats",   "json,view",
                                           "--jobs", "2",        archive.path()};
    ASSERT_EQ(batch_test::RunBatch(args).exit_code, 0);
    const auto first = RecordTimes(out.path());
    const auto summary = StableSummary(out.path());
    // With fewer records the comparisons below would pass without having looked at all the
    // projects.
    ASSERT_EQ(first.size(), 12u);

    // Again: nothing redone, the same summary.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(batch_test::RunBatch(args).exit_code, 0);
    // The pause before this run gives a rewritten record a later time, so equal maps mean that
    // none was written again.
    EXPECT_EQ(RecordTimes(out.path()), first);
    EXPECT_EQ(StableSummary(out.path()), summary);

    // A changed project is done again, and only it; so is one whose output
    // went missing.
    archive.Write("p003.vlj", batch_test::GeneratedProject(5, 11, 99));
    // Outputs lie under out at the project's full path without its root: /tmp/x/p007.vlj gives
    // tmp/x/p007.vlj.txt. fs::remove does not fail on a file that is not there; a wrong name would
    // show below as p007 not being redone.
    fs::remove(out.Path(fs::u8path(archive.Path("p007.vlj")).relative_path().u8string() + ".txt"));
    ASSERT_EQ(batch_test::RunBatch(args).exit_code, 0);
    auto now = RecordTimes(out.path());
    size_t redone = 0;
    for (const auto& [rel, time] : now) {
        // A record that the first run did not have makes at() throw, which fails the test.
        const bool again = time != first.at(rel);
        redone += again;
        const bool expected =
            rel.find("p003") != std::string::npos || rel.find("p007") != std::string::npos;
        EXPECT_EQ(again, expected) << rel;
    }
    EXPECT_EQ(redone, 2u);

    // --force redoes everything; so do other import options.
    const auto before_force = RecordTimes(out.path());
    std::vector<std::string> forced = args;
    forced.push_back("--force");
    ASSERT_EQ(batch_test::RunBatch(forced).exit_code, 0);
    for (const auto& [rel, time] : RecordTimes(out.path())) EXPECT_NE(time, before_force.at(rel));
    // Taken after the forced run, whose new times would otherwise pass for the work of the next
    // one.
    const auto before_options = RecordTimes(out.path());
    // Copied from args and not from forced, so the code page is the sole reason to redo anything.
    std::vector<std::string> other = args;
    other.insert(other.end(), {"--codepage", "932"});
    ASSERT_EQ(batch_test::RunBatch(other).exit_code, 0);
    for (const auto& [rel, time] : RecordTimes(out.path())) EXPECT_NE(time, before_options.at(rel));
}

TEST(BatchResume, KilledWithSigkillItFinishesTheRestWithoutRedoingWhatWasDone) {
    NEED_NATIVE_BATCH();
    vlm_test::TempDir archive, out;
    // Enough work that the batch is still busy when ten records have been seen.
    MakeArchive(archive, 60, 1500);
    const std::vector<std::string> args = {
        "batch",    "--plugin",    vlm_test::PluginPath(), "--out",
        out.path(), "--formats",   "json,view,svg,mlt",    "--jobs",
        "2",        archive.path()};
    const std::string zvhost = vlm_test::BuiltZvhostPath();
    // Started by hand because the test needs the process id to kill it, so the command word and
    // the plug-in are spelled out in args.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(zvhost.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(zvhost.c_str(), argv.data());
        // Reached if execv fails. _exit ends the child without running the destructors of the
        // temporary folders that the parent still uses.
        _exit(127);
    }
    // Killed once some projects are done and others under way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // The deadline turns a batch that makes no progress into a failure of the count below instead
    // of an endless wait.
    while (RecordTimes(out.path()).size() < 10 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(pid, SIGKILL);
    int status = 0;
    // Reaps the killed process, so it has ended before its records are read.
    waitpid(pid, &status, 0);
    const auto done = RecordTimes(out.path());
    ASSERT_GE(done.size(), 10u);
    ASSERT_LT(done.size(), 60u) << "the batch ended before it was killed: give it more work";
    // The summary is absent after a kill, so its presence marks a batch that reached its end.
    EXPECT_FALSE(fs::exists(out.Path("summary.jsonl")));
    // Every file under an output's name is whole.
    for (const std::string& rel : batch_test::FilesEndingWith(out.path(), ".json")) {
        SCOPED_TRACE(rel);
        // With exceptions turned off, a cut-off file parses to a discarded value, so it is
        // reported by name and the loop goes on. The suffix takes in the .batch.json records as
        // well.
        EXPECT_FALSE(
            json::parse(vlm_test::ReadFileBytes(out.Path(rel)), nullptr, false).is_discarded());
    }
    // The closing tag comes last in an SVG, so a file cut short lacks it.
    for (const std::string& rel : batch_test::FilesEndingWith(out.path(), ".svg"))
        EXPECT_NE(vlm_test::ReadFileBytes(out.Path(rel)).find("</svg>"), std::string::npos) << rel;

    // Drops the leading "batch", which RunBatch is not given. The options stay the same, since
    // others would redo the finished projects.
    std::vector<std::string> again(args.begin() + 1, args.end());
    const auto run = batch_test::RunBatch(again);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto after = RecordTimes(out.path());
    EXPECT_EQ(after.size(), 60u);
    for (const auto& [rel, time] : done) EXPECT_EQ(after.at(rel), time) << rel << " was redone";
    // Skipped projects are in the summary as well as those finished now.
    EXPECT_EQ(batch_test::ReadJsonLines(out.Path("summary.jsonl")).size(), 60u);
    EXPECT_EQ(batch_test::FilesEndingWith(out.path(), ".tmp"), std::vector<std::string>{})
        << "the killed batch's temporary files are cleared";
}

}  // namespace
