// How zvhost writes its outputs: all of them or none, flushed to the disk
// before they replace the old files, through a temporary name that nobody can
// redirect, within the longest name a folder holds; pipes, devices and "-"
// written as they are; every write to standard output checked; and no output
// over the executable or the host libraries of the run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "temp_files.h"
#include "test_media.h"
#include "zvhost_runner.h"

namespace {

namespace fs = std::filesystem;
using vlm_test::ReadFileBytes;
using vlm_test::RunZvhost;
using vlm_test::ShellQuoted;

const std::string kExamples = VLM_EXAMPLES_DIR;

// What needs the native zvhost, not one run through VLM_ZVHOST_CMD (the
// Windows build under wine): the shell's own tricks (limits, descriptors, the
// process id kept by exec, tracing), and names a Windows path cannot hold.
#define VLM_NEED_NATIVE_ZVHOST(why)                                          \
    do {                                                                     \
        const char* cmd = std::getenv("VLM_ZVHOST_CMD");                     \
        if (cmd != nullptr && *cmd != '\0')                                  \
            GTEST_SKIP() << "zvhost runs through VLM_ZVHOST_CMD: " << (why); \
    } while (0)

const char* const kShellTricks = "the shell cannot set its limits, descriptors or process id";

// The basic example, copied into a folder of the test's own.
struct Basic {
    vlm_test::TempDir dir;
    std::string project = dir.Write("p.vlj", ReadFileBytes(kExamples + "/basic/basic.vlj"));
    std::string media = dir.Write("media.json", ReadFileBytes(kExamples + "/basic/media.json"));

    std::vector<std::string> Import(std::vector<std::string> options) const {
        std::vector<std::string> args = {"import", "--media", media};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(project);
        return args;
    }
    // The same as a shell command: zvhost and its arguments, quoted.
    std::string Command(const std::vector<std::string>& options) const {
        std::string command = vlm_test::ZvhostCommandLine() + " import --plugin " +
                              ShellQuoted(vlm_test::PluginPath()) + " --media " +
                              ShellQuoted(media);
        for (const std::string& o : options) command += " " + ShellQuoted(o);
        return command + " " + ShellQuoted(project);
    }
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// A shell command with its own redirections; what it writes to standard
// error (and to standard output, where it does not redirect it) in *out.
int Shell(const std::string& command, std::string* out) {
    return vlm_test::RunShell("{ " + command + "; }", out);
}

bool HasTemporary(const std::vector<std::string>& names) {
    for (const std::string& n : names) {
        if (n.find(".zvhost-") != std::string::npos) return true;
    }
    return false;
}

// A failure in any output replaces no old one, whichever comes first; no
// temporary file is left.
TEST(OutputWrites, AFailedOutputReplacesNoneOfTheOthers) {
    Basic b;
    const std::string mlt = b.dir.Write("old.mlt", "old timeline");
    const std::string svg = b.dir.Write("old.svg", "old picture");
    const std::string nowhere = b.dir.Path("no/such/dir/t");
    struct Case {
        std::vector<std::string> options;
        std::string named;  // the output the message names
    } const cases[] = {
        {{"--mlt", mlt, "--svg", nowhere + ".svg"}, nowhere + ".svg"},
        {{"--svg", svg, "--mlt", nowhere + ".mlt"}, nowhere + ".mlt"},
        {{"--svg", svg, "--mlt", b.dir.path()}, b.dir.path()},  // a folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        const auto run = RunZvhost(b.Import(c.options));
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_NE(run.err.find("cannot write the "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(ReadFileBytes(mlt), "old timeline");
        EXPECT_EQ(ReadFileBytes(svg), "old picture");
        EXPECT_FALSE(HasTemporary(b.Listing()));
    }
    // Both written when both can be.
    const auto run = RunZvhost(b.Import({"--mlt", mlt, "--svg", svg}));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(ReadFileBytes(mlt).find("</mlt>"), std::string::npos);
    EXPECT_NE(ReadFileBytes(svg).find("</svg>"), std::string::npos);
}

// A write that fails part way (the file size limit, its signal ignored, so
// that the write returns an error and the process goes on) ends the run with
// 2 and leaves the old file.
TEST(OutputWrites, AWriteThatFailsPartWayKeepsTheOldFile) {
    VLM_NEED_NATIVE_ZVHOST(kShellTricks);
    Basic b;
    const std::string svg = b.dir.Write("t.svg", "old picture");
    std::string out;
    // 4 blocks: 2 KB for sh, 4 KB for bash; the picture is over 7 KB.
    const int status =
        Shell("trap '' XFSZ; ulimit -f 4; " + b.Command({"--svg", svg}) + " >/dev/null", &out);
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(out.find("cannot write the timeline picture " + svg), std::string::npos) << out;
    EXPECT_EQ(ReadFileBytes(svg), "old picture");
    EXPECT_FALSE(HasTemporary(b.Listing()));
}

// The temporary name is made new: a link someone put there in advance (the
// process id is easy to guess) is neither followed nor replaced, and the
// output still lands under its name as a file of its own.
TEST(OutputWrites, ALinkAtTheTemporaryNameDoesNotRedirectTheWrite) {
    VLM_NEED_NATIVE_ZVHOST(kShellTricks);
    Basic b;
    const std::string victim = b.dir.Write("victim.txt", "not to be touched");
    const std::string svg = b.dir.Path("t.svg");
    std::string out;
    // exec keeps the shell's process id: the link is at the very name zvhost
    // tries first.
    const int status =
        Shell("ln -s " + ShellQuoted(victim) + " " + ShellQuoted(svg) + ".zvhost-$$.tmp && exec " +
                  b.Command({"--svg", svg}) + " >/dev/null",
              &out);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(ReadFileBytes(victim), "not to be touched");
    struct stat st;
    ASSERT_EQ(lstat(svg.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_NE(ReadFileBytes(svg).find("</svg>"), std::string::npos);
}

// Each output reaches the disk before its rename, and the folder after it:
// a crash leaves the old file or the new one, never an empty one. Seen in
// the calls zvhost makes.
TEST(OutputWrites, EachOutputIsFlushedBeforeItsRenameAndTheFolderAfter) {
    VLM_NEED_NATIVE_ZVHOST(kShellTricks);
    if (!vlm_test::HaveProgram("strace"))
        GTEST_SKIP() << "strace is not installed (apt-get install strace)";
    Basic b;
    const std::string trace = b.dir.Path("calls.txt");
    std::string out;
    const int status = Shell(
        "strace -qq -o " + ShellQuoted(trace) +
            " -e trace=openat,fsync,fdatasync,rename,renameat,renameat2,close " +
            b.Command({"--svg", b.dir.Path("t.svg"), "--mlt", b.dir.Path("t.mlt")}) + " >/dev/null",
        &out);
    if (status != 0 && out.find("ptrace") != std::string::npos)
        GTEST_SKIP() << "strace cannot trace here: " << out;
    ASSERT_EQ(status, 0) << out;
    std::ifstream in(trace);
    std::string line;
    std::map<std::string, std::string> open_temp;  // descriptor -> temporary name
    std::set<std::string> synced;                  // temporary files flushed
    std::string folder_fd;
    int renames = 0, folder_syncs = 0;
    const std::regex open_re(R"re(openat\(AT_FDCWD, "([^"]+)", ([^)]*)\)\s+=\s+(\d+))re");
    const std::regex sync_re(R"re(f(?:data)?sync\((\d+)\)\s+=\s+0)re");
    const std::regex close_re(R"re(close\((\d+)\))re");
    const std::regex rename_re(
        R"re(rename(?:at2?)?\((?:AT_FDCWD, )?"([^"]+)", (?:AT_FDCWD, )?"([^"]+)")re");
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_search(line, m, open_re)) {
            if (m[1].str().find(".zvhost-") != std::string::npos) open_temp[m[3]] = m[1];
            if (m[2].str().find("O_DIRECTORY") != std::string::npos && m[1] == b.dir.path())
                folder_fd = m[3];
        } else if (std::regex_search(line, m, sync_re)) {
            const auto temp = open_temp.find(m[1]);
            if (temp != open_temp.end()) synced.insert(temp->second);
            if (m[1] == folder_fd) ++folder_syncs;
        } else if (std::regex_search(line, m, close_re)) {
            open_temp.erase(m[1]);
            if (m[1] == folder_fd) folder_fd.clear();
        } else if (std::regex_search(line, m, rename_re)) {
            ++renames;
            EXPECT_EQ(synced.count(m[1]), 1u) << "renamed before it was flushed: " << line;
        }
    }
    EXPECT_EQ(renames, 2) << ReadFileBytes(trace);
    EXPECT_EQ(folder_syncs, 2) << ReadFileBytes(trace);
}

// A name of 240 to 255 bytes is a valid name: its temporary name is cut to
// fit, and two such names alike in their first bytes stay apart.
TEST(OutputWrites, LongNamesAreWritten) {
    VLM_NEED_NATIVE_ZVHOST(
        "Windows bounds a whole path at 260 characters: no such name fits "
        "in a temporary folder there");
    Basic b;
    for (const size_t length : {239u, 250u, 255u}) {
        SCOPED_TRACE(length);
        const std::string stem(length - 4, 'n');
        const std::string svg = b.dir.Path(stem + ".svg");
        const std::string mlt = b.dir.Path(stem + ".mlt");
        const auto run = RunZvhost(b.Import({"--svg", svg, "--mlt", mlt}));
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_NE(ReadFileBytes(svg).find("</svg>"), std::string::npos);
        EXPECT_NE(ReadFileBytes(mlt).find("</mlt>"), std::string::npos);
        EXPECT_FALSE(HasTemporary(b.Listing()));
    }
}

// A pipe gets the picture and stays a pipe; standard output's name goes where
// standard output goes (a pipe, or a file, after which the view follows); "-"
// puts an output on standard output in place of the view.
TEST(OutputWrites, PipesDevicesAndStandardOutputAreWrittenAsTheyAre) {
    VLM_NEED_NATIVE_ZVHOST(kShellTricks);
    Basic b;
    const auto alone = RunZvhost(b.Import({"--svg", b.dir.Path("alone.svg")}));
    ASSERT_EQ(alone.exit_code, 0) << alone.err;
    const std::string picture = ReadFileBytes(b.dir.Path("alone.svg"));
    ASSERT_NE(picture.find("</svg>"), std::string::npos);

    const std::string fifo = b.dir.Path("pipe.svg");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string from_pipe;
    std::thread reader([&] {
        std::ifstream in(fifo, std::ios::binary);
        from_pipe.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    });
    const auto piped = RunZvhost(b.Import({"--svg", fifo}));
    reader.join();
    EXPECT_EQ(piped.exit_code, 0) << piped.err;
    EXPECT_EQ(from_pipe, picture);
    struct stat st;
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // Standard output's own name (/dev/stdout is a link to it; the test uses
    // the name behind the link, which a wrong zvhost cannot replace) into a
    // file, RunZvhost's: the picture, then the view after it.
    const std::string own = "/proc/self/fd/1";
    const auto to_file = RunZvhost(b.Import({"--svg", own}));
    EXPECT_EQ(to_file.exit_code, 0) << to_file.err;
    EXPECT_EQ(to_file.out.substr(0, picture.size()), picture);
    EXPECT_NE(to_file.out.find("\nzvhost import ", picture.size() - 1), std::string::npos);
    // ... and into a pipe.
    std::string through_pipe;
    EXPECT_EQ(Shell(b.Command({"--svg", own}) + " | cat", &through_pipe), 0);
    EXPECT_EQ(through_pipe.substr(0, picture.size()), picture);

    const auto dash = RunZvhost(b.Import({"--svg", "-"}));
    EXPECT_EQ(dash.exit_code, 0) << dash.err;
    EXPECT_EQ(dash.out, picture);
    const auto mlt = RunZvhost(b.Import({"--mlt", "-"}));
    EXPECT_EQ(mlt.exit_code, 0) << mlt.err;
    EXPECT_EQ(mlt.out.substr(0, 5), "<?xml") << mlt.out;
    EXPECT_FALSE(fs::exists(b.dir.Path("-")));

    struct Refused {
        std::vector<std::string> options;
        std::string message;
    } const refused[] = {
        {{"--svg", "-", "--json"}, "--svg - writes to standard output, where --json prints too"},
        {{"--mlt", "-", "--report-only"}, "--mlt - writes to standard output"},
        {{"--svg", "-", "--mlt", "-"}, "name the same file"},
    };
    for (const Refused& r : refused) {
        const auto run = RunZvhost(b.Import(r.options));
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_NE(run.err.find(r.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// Standard output full, or closed: a message naming it and 2, in every form
// of output; the picture written to "-" likewise.
TEST(OutputWrites, AFailedWriteToStandardOutputEndsWithTwo) {
    VLM_NEED_NATIVE_ZVHOST(kShellTricks);
    Basic b;
    struct Case {
        std::vector<std::string> options;
        const char* redirect;
        const char* message;
    } const cases[] = {
        {{"--json"}, ">/dev/full", "cannot write to standard output: No space left on device"},
        {{}, ">/dev/full", "cannot write to standard output: No space left on device"},
        {{"--report-only"}, ">/dev/full", "cannot write to standard output"},
        {{}, ">&-", "cannot write to standard output: Bad file descriptor"},
        {{"--json"}, ">&-", "cannot write to standard output: Bad file descriptor"},
        {{"--svg", "-"},
         ">/dev/full",
         "cannot write the timeline picture to standard output: No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.redirect) + " " + (c.options.empty() ? "" : c.options[0]));
        std::string out;
        const int status = Shell(b.Command(c.options) + " " + c.redirect, &out);
        EXPECT_EQ(status, 2) << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
    // A closed standard output is not taken by a file that zvhost opens.
    const std::string svg = b.dir.Path("t.svg");
    std::string out;
    EXPECT_EQ(Shell(b.Command({"--svg", svg}) + " >&-", &out), 2) << out;
    EXPECT_EQ(ReadFileBytes(svg).find("zvhost import"), std::string::npos);
}

// zvhost's own executable, the host library and its probing module are
// inputs of every run: an output over one would leave a build that no longer
// runs. A copy of the build is used, found through LD_LIBRARY_PATH.
TEST(OutputWrites, TheExecutableAndTheHostLibrariesAreInputs) {
    VLM_NEED_NATIVE_ZVHOST(kShellTricks);
    Basic b;
    const fs::path built = fs::path(vlm_test::BuiltZvhostPath()).parent_path();
    const std::string bin = b.dir.Path("bin");
    fs::create_directory(bin);
    for (const char* name : {"zvhost", "libZelvcore1.so", "libzvprobe.so"}) {
        if (fs::exists(built / name)) fs::copy_file(built / name, fs::path(bin) / name);
    }
    fs::copy_file(vlm_test::PluginPath(), fs::path(bin) / "VlmImport.ZVX");
    const std::string command =
        "LD_LIBRARY_PATH=" + ShellQuoted(bin) + " " + ShellQuoted(bin + "/zvhost");
    struct Case {
        const char* file;
        const char* what;
    } const cases[] = {
        {"zvhost", "zvhost executable"},
        {"libZelvcore1.so", "host library"},
        {"libzvprobe.so", "media probing module"},
        {"VlmImport.ZVX", "plug-in module"},
    };
    for (const Case& c : cases) {
        const std::string target = bin + "/" + c.file;
        if (!fs::exists(target)) continue;  // a build without probing
        SCOPED_TRACE(c.file);
        const std::string before = ReadFileBytes(target);
        for (const char* option : {"--mlt", "--svg"}) {
            const auto run = vlm_test::RunZvhostWith(
                command, {"import", "--media", b.media, option, target, b.project});
            EXPECT_EQ(run.exit_code, 2) << run.err;
            EXPECT_NE(run.err.find(std::string("would write over the ") + c.what),
                      std::string::npos)
                << run.err;
            EXPECT_EQ(ReadFileBytes(target), before);
        }
    }
    const auto works =
        vlm_test::RunZvhostWith(command, {"import", "--json", "--media", b.media, b.project});
    EXPECT_EQ(works.exit_code, 0) << works.err;
    EXPECT_EQ(works.json["result"], 0);
}

// A project given to standard output as well (`>> p.vlj`) is an input still.
TEST(OutputWrites, StandardOutputThatIsAnInputIsRefused) {
    VLM_NEED_NATIVE_ZVHOST(kShellTricks);
    Basic b;
    const std::string before = ReadFileBytes(b.project);
    std::string out;
    EXPECT_EQ(Shell(b.Command({}) + " >>" + ShellQuoted(b.project), &out), 2);
    EXPECT_NE(out.find("standard output is the project " + b.project), std::string::npos) << out;
    EXPECT_EQ(ReadFileBytes(b.project), before);
}

}  // namespace
