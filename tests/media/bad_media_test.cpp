// Files that cannot be opened, and command lines that cannot run: each file
// becomes a placeholder with its reason in the report, never a crash or a
// stall; a bad --map or --media-root ends zvhost with 2 and a message.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "audit_expect.h"
#include "media_support.h"
#include "temp_files.h"
#include "zvhost_runner.h"

namespace {

using nlohmann::json;
using vlm_media::Placeholder;
using vlm_test::RunZvhost;

std::string Head(const std::string& path, size_t bytes) {
    std::string all = vlm_test::ReadFileBytes(path);
    return all.substr(0, std::min(bytes, all.size()));
}

TEST(BadMedia, EachFileThatCannotBeOpenedIsAPlaceholderWithItsReason) {
    VLM_NEED_FFMPEG();
    VLM_NEED_PROBING();
    namespace fs = std::filesystem;
    vlm_test::TempDir dir;
    const std::string media = dir.Path("media");
    fs::create_directories(media);
    std::string error;
    const std::string good = dir.Path("good.mp4");
    ASSERT_TRUE(vlm_test::MakeVideo(good, {320, 240, "24", 24, "1/1", "mpeg4"}, &error)) << error;

    struct Case {
        const char* name;
        const char* reason;
        const char* detail;  // part of the detail
    };
    std::vector<Case> cases = {
        {"empty.mov", "empty", "0 bytes"},
        {"cut.mp4", "not_probed", "moov atom not found"},
        {"folder.avi", "not_a_file", "folder"},
        {"pipe.avi", "not_a_file", "not a regular file"},
        {"loop.avi", "unreadable", "cannot be read"},
        {"noise.avi", "not_probed", ""},
        {"wide.y4m", "refused", "30001 x 2"},
        {"long.y4m", "refused", "duration"},
        {"huge.y4m", "not_probed", "40000x40000"},
    };
    dir.Write("media/empty.mov", std::string());
    dir.Write("media/cut.mp4", Head(good, 3000));  // the index at the end is cut off
    fs::create_directory(media + "/folder.avi");
    // A pipe that nobody writes to: a probe that opened it would wait forever.
    ASSERT_EQ(mkfifo((media + "/pipe.avi").c_str(), 0644), 0);
    fs::create_symlink(media + "/loop.avi", media + "/loop.avi");
    std::string noise;
    for (int i = 0; i < 4096; ++i) noise += static_cast<char>((i * 7919 + 13) % 251);
    dir.Write("media/noise.avi", noise);
    // Raw pictures whose header claims what the host cannot hold.
    dir.Write("media/wide.y4m",
              "YUV4MPEG2 W30001 H2 F25:1 Cmono\nFRAME\n" + std::string(60002, '\x10'));
    dir.Write("media/long.y4m", std::string("YUV4MPEG2 W2 H2 F1:2147483647 Cmono\nFRAME\n") +
                                    std::string(4, '\x10') + "FRAME\n" + std::string(4, '\x10'));
    dir.Write("media/huge.y4m",
              "YUV4MPEG2 W40000 H40000 F25:1 Cmono\nFRAME\n" + std::string(16, '\x10'));
    // A file that this user may not read (the file system's permission bits
    // do not stop root, who runs CI).
    if (geteuid() != 0) {
        dir.Write("media/locked.avi", vlm_test::ReadFileBytes(good));
        chmod((media + "/locked.avi").c_str(), 0);
        cases.push_back({"locked.avi", "unreadable", "Permission denied"});
    }

    std::vector<vlm_media::NamedFile> named;
    for (const Case& c : cases) named.push_back({std::string("C:\\Media\\") + c.name});
    const std::string project = dir.Write("bad.vlj", vlm_media::ProjectNaming(named));
    const auto run = RunZvhost({"import", "--json", "--map", "C:\\Media=" + media, project});
    ASSERT_TRUE(run.json.is_object()) << run.err;
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.json["result"], 0);
    EXPECT_CLEAN_AUDIT(run.json);
    EXPECT_TRUE(run.json["report"]["found"].empty()) << run.json["report"]["found"].dump(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const json* p = Placeholder(run.json, std::string("C:\\Media\\") + c.name);
        ASSERT_NE(p, nullptr) << run.json["report"].dump(2);
        EXPECT_EQ((*p)["reason"], c.reason) << (*p).dump();
        EXPECT_NE((*p)["detail"].get<std::string>().find(c.detail), std::string::npos)
            << (*p)["detail"];
        EXPECT_EQ((*p)["mapped"], media + "/" + c.name);
    }
}

TEST(BadMedia, AProbeThatRunsOutOfTimeLeavesAPlaceholder) {
    VLM_NEED_FFMPEG();
    VLM_NEED_PROBING();
    vlm_test::TempDir dir;
    std::string error;
    ASSERT_TRUE(vlm_test::MakeVideo(dir.Path("clip.mov"), {}, &error)) << error;
    const std::string project =
        dir.Write("p.vlj", vlm_media::ProjectNaming({{"C:\\Media\\clip.mov"}}));
    // No time at all: the probe is stopped at its first chance.
    const auto run = RunZvhost(
        {"import", "--json", "--probe-timeout", "0", "--media-root", dir.path(), project});
    ASSERT_TRUE(run.json.is_object()) << run.err;
    const json* p = Placeholder(run.json, "C:\\Media\\clip.mov");
    ASSERT_NE(p, nullptr) << run.json["report"].dump(2);
    EXPECT_EQ((*p)["reason"], "timed_out");
    EXPECT_EQ((*p)["file"], dir.Path("clip.mov"));
    EXPECT_CLEAN_AUDIT(run.json);
}

TEST(BadMedia, CommandLinesThatCannotRunExitWithTwo) {
    VLM_NEED_PROBING();
    vlm_test::TempDir dir;
    const std::string project = dir.Write("p.vlj", "not a project");
    const std::string absent = dir.Path("no-such-folder");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } const cases[] = {
        {{"--map", "C:\\Media"}, "--map needs FROM=TO"},
        {{"--map", "=" + dir.path()}, "--map needs FROM=TO"},
        {{"--map", "C:\\Media="}, "--map needs FROM=TO"},
        {{"--map", "C:\\Media=" + absent}, "\"" + absent + "\" does not exist"},
        {{"--map", "C:\\Media=" + project}, "\"" + project + "\" is not a folder"},
        // The same prefix however it is spelt: letter case, separators, a last separator.
        {{"--map", "C:\\Media=" + dir.path(), "--map", "c:/media/=" + dir.path()},
         "a second rule for \"c:/media/\""},
        {{"--media-root", absent}, "media root \"" + absent + "\" does not exist"},
        {{"--media-root", project}, "is not a folder"},
        {{"--probe-timeout", "-1"}, "--probe-timeout"},
        {{"--probe-timeout", "soon"}, "--probe-timeout"},
        // Decimal seconds alone: what strtod would also take is refused.
        {{"--probe-timeout", "0x10"}, "--probe-timeout"},
        {{"--probe-timeout", " 5"}, "--probe-timeout"},
        {{"--probe-timeout", "5 "}, "--probe-timeout"},
        {{"--probe-timeout", "+5"}, "--probe-timeout"},
        {{"--probe-timeout", "1e3"}, "--probe-timeout"},
        {{"--probe-timeout", "inf"}, "--probe-timeout"},
        {{"--probe-timeout", "."}, "--probe-timeout"},
        {{"--probe-timeout", "3600.001"}, "--probe-timeout"},
        {{"--probe-timeout", "99999"}, "--probe-timeout"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"import", "--json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(project);
        const auto run = RunZvhost(args);
        EXPECT_EQ(run.exit_code, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.message << " / " << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

// A host whose probing module cannot be loaded (a broken or missing file
// beside the host library, as a lack of memory would also make it) says so
// and why, instead of claiming a build without a media library.
TEST(BadMedia, AProbingModuleThatCannotBeLoadedIsNamedWithItsReason) {
    VLM_NEED_PROBING();
    const std::string zvhost = vlm_test::BuiltZvhostPath();
    const std::string built = std::filesystem::path(zvhost).parent_path().string();
    struct Case {
        const char* what;
        const char* module;  // the module's bytes, null: no module
        const char* reason;
    } const cases[] = {
        {"a module that is no library",
         "a text file of more bytes than a library's header, where the module should be\n",
         "invalid ELF header"},
        {"no module", nullptr, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vlm_test::TempDir dir;
        const std::string project = dir.Write("p.vlj", "not a project");
        // The host library, loaded from here: its module is looked for beside it.
        std::filesystem::create_symlink(built + "/libZelvcore1.so", dir.Path("libZelvcore1.so"));
        if (c.module != nullptr) dir.Write("libzvprobe.so", c.module);
        const std::string command = "env LD_LIBRARY_PATH=" + vlm_test::ShellQuoted(dir.path()) +
                                    " " + vlm_test::ShellQuoted(zvhost) + " --plugin " +
                                    vlm_test::ShellQuoted(vlm_test::PluginPath());
        const auto run = vlm_test::RunZvhostWith(
            command, {"import", "--json", "--map", "C:\\Media=" + dir.path(), project});
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_NE(run.err.find("its media probing module " + dir.Path("libzvprobe.so") +
                               " could not be loaded"),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("without a media library"), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

// The Windows build has no media library: it refuses the media options
// plainly instead of importing without them.
TEST(WithoutProbing, MediaOptionsExitWithTwo) {
    if (vlm_media::ZvhostCanProbe())
        GTEST_SKIP() << "this zvhost can probe media; the refusal is the Windows build's";
    vlm_test::TempDir dir;
    const std::string project = dir.Write("p.vlj", "not a project");
    for (const std::vector<std::string>& media :
         {std::vector<std::string>{"--media-root", dir.path()},
          std::vector<std::string>{"--map", "C:\\Media=" + dir.path()}}) {
        std::vector<std::string> args = {"import", "--json"};
        args.insert(args.end(), media.begin(), media.end());
        args.push_back(project);
        const auto run = RunZvhost(args);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_NE(run.err.find("not supported in this build"), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

}  // namespace
