// A probe reads the one file it was given, within its time and memory: a
// name swapped for a pipe, a decode bomb, a playlist naming files elsewhere
// and a raw stream with no duration each end in an answer, never a stall, a
// blown-up process or a file read from outside the map.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "audit_expect.h"
#include "decode_bomb.h"
#include "media_support.h"
#include "temp_files.h"
#include "zvhost_runner.h"

namespace {

using nlohmann::json;
using vlm_media::Found;
using vlm_media::Placeholder;
using vlm_media::Ratio;
using vlm_media::Time;
using vlm_test::RunZvhost;

// A media folder mapped for drive C: and a project that names its files.
struct MappedMedia {
    vlm_test::TempDir dir;
    std::string media = dir.Path("media");
    MappedMedia() { std::filesystem::create_directories(media); }
    std::string Project(const std::vector<std::string>& names) {
        std::vector<vlm_media::NamedFile> named;
        for (const std::string& name : names) named.push_back({"C:\\Media\\" + name});
        return dir.Write("p.vlj", vlm_media::ProjectNaming(named));
    }
    std::vector<std::string> Args(const std::string& project, const std::string& timeout) const {
        return {"import", "--json", "--probe-timeout", timeout, "--map", "C:\\Media=" + media,
                project};
    }
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The name of a clip turns into a pipe and back, over and over, while zvhost
// looks it up and probes it: every run ends (a pipe without a writer would
// block an open that waits, for ever), with the clip found or refused as a
// pipe.
TEST(ProbeBounds, AFileSwappedForAPipeNeverStallsTheProbe) {
    VLM_NEED_FFMPEG();
    VLM_NEED_PROBING();
    MappedMedia m;
    std::string error;
    const std::string good = m.dir.Path("good.avi");
    ASSERT_TRUE(vlm_test::MakeVideo(good, {64, 48, "25", 5, "1/1", "mpeg4"}, &error)) << error;
    const std::string fifo = m.dir.Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::string clip = m.media + "/clip.avi";
    ASSERT_EQ(link(good.c_str(), clip.c_str()), 0);
    const std::string project = m.Project({"clip.avi"});

    // Swaps until the test ends, however it ends.
    struct Swapper {
        std::atomic<bool> stop{false};
        std::thread thread;
        ~Swapper() {
            stop = true;
            if (thread.joinable()) thread.join();
        }
    } swapper;
    swapper.thread = std::thread([&] {
        const std::string a = m.dir.Path("a.tmp");
        const std::string b = m.dir.Path("b.tmp");
        while (!swapper.stop) {
            // Each rename replaces the name at once: a file, then a pipe.
            if (link(fifo.c_str(), a.c_str()) == 0) rename(a.c_str(), clip.c_str());
            if (link(good.c_str(), b.c_str()) == 0) rename(b.c_str(), clip.c_str());
        }
    });
    // A hung run is killed by `timeout` and fails here; a sound one takes a
    // fraction of a second.
    const std::string command = "timeout -s KILL 30 " + vlm_test::ZvhostCommandLine();
    int found = 0;
    int refused = 0;
    for (int i = 0; i < 20; ++i) {
        std::vector<std::string> args = m.Args(project, "2");
        args.insert(args.begin() + 1, {"--plugin", vlm_test::PluginPath()});
        const vlm_test::ZvhostRun run = vlm_test::RunZvhostWith(command, args);
        ASSERT_EQ(run.exit_code, 0) << "run " << i << " did not end: " << run.err;
        ASSERT_TRUE(run.json.is_object()) << run.err;
        if (Found(run.json, "C:\\Media\\clip.avi") != nullptr) {
            ++found;
            continue;
        }
        const json* p = Placeholder(run.json, "C:\\Media\\clip.avi");
        ASSERT_NE(p, nullptr) << run.json["report"].dump(2);
        EXPECT_EQ((*p)["reason"], "not_a_file") << p->dump();
        ++refused;
    }
    EXPECT_EQ(found + refused, 20);
}

// 2 MB on disk, 2 GB to decode: refused for the memory it needs, at once, and
// the whole run stays far below what the decode would take.
TEST(ProbeBounds, ADecodeBombIsRefusedWithinTheMemoryLimit) {
    VLM_NEED_PROBING();
    MappedMedia m;
    m.dir.Write("media/bomb.png", vlm_media::DecodeBombPng(16000, 16000));
    const std::string project = m.Project({"bomb.png"});
    const vlm_test::ZvhostRun run = vlm_test::RunZvhostMeasured(m.Args(project, "10"));
    ASSERT_TRUE(run.json.is_object()) << run.err;
    EXPECT_EQ(run.exit_code, 0);
    const json* p = Placeholder(run.json, "C:\\Media\\bomb.png");
    ASSERT_NE(p, nullptr) << run.json["report"].dump(2);
    EXPECT_EQ((*p)["reason"], "memory_limit") << p->dump();
    EXPECT_NE((*p)["detail"].get<std::string>().find("512 MB"), std::string::npos) << p->dump();
    // The probe may take 512 MB beyond what the host holds.
    EXPECT_GT(run.peak_rss_kb, 0);
    EXPECT_LT(run.peak_rss_kb, 640 * 1024);
    EXPECT_CLEAN_AUDIT(run.json);
}

// A little-endian 32-bit field of a RIFF file.
void Put32(std::string* bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}
uint32_t Get32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
    return v;
}

// An MJPEG AVI whose headers claim 16000 x 16000 and whose frames hold no
// picture: the library gives the size but no pixel format. The frame is held
// to the widest format the decoder could give, far past the probe's memory.
TEST(ProbeBounds, AHugePictureOfNoKnownPixelFormatIsRefusedForItsMemory) {
    VLM_NEED_FFMPEG();
    VLM_NEED_PROBING();
    MappedMedia m;
    std::string error;
    const std::string small = m.dir.Path("small.avi");
    ASSERT_TRUE(vlm_test::MakeVideo(small, {64, 48, "25", 5, "1/1", "mjpeg"}, &error)) << error;
    std::string avi = vlm_test::ReadFileBytes(small);
    const size_t main_header = avi.find("avih");  // its width and height at 32 and 36
    const size_t format = avi.find("strf");       // the picture's: at 4 and 8
    ASSERT_NE(main_header, std::string::npos);
    ASSERT_NE(format, std::string::npos);
    for (const size_t at :
         {main_header + 8 + 32, main_header + 8 + 36, format + 8 + 4, format + 8 + 8}) {
        Put32(&avi, at, 16000);
    }
    int frames = 0;
    for (size_t at = avi.find("00dc", avi.find("movi")); at != std::string::npos;
         at = avi.find("00dc", at + 8)) {
        const uint32_t size = Get32(avi, at + 4);
        if (at + 8 + size > avi.size()) break;
        std::fill(avi.begin() + static_cast<std::ptrdiff_t>(at + 8),
                  avi.begin() + static_cast<std::ptrdiff_t>(at + 8 + size), '\0');
        ++frames;
    }
    ASSERT_GT(frames, 0);
    m.dir.Write("media/huge.avi", avi);
    const vlm_test::ZvhostRun run = RunZvhost(m.Args(m.Project({"huge.avi"}), "10"));
    ASSERT_TRUE(run.json.is_object()) << run.err;
    EXPECT_EQ(run.exit_code, 0);
    const json* p = Placeholder(run.json, "C:\\Media\\huge.avi");
    ASSERT_NE(p, nullptr) << run.json["report"].dump(2);
    EXPECT_EQ((*p)["reason"], "memory_limit") << p->dump();
    EXPECT_NE((*p)["detail"].get<std::string>().find("16000 x 16000 whose pixel format"),
              std::string::npos)
        << p->dump();
    EXPECT_CLEAN_AUDIT(run.json);
}

// A picture that fits the memory limit but takes seconds to decode: the
// probe is stopped at its timeout, whatever the decoder is doing. The decode
// takes about 3.5 s here and the probe is given 50 ms, so that a probe left
// to finish the decode shows on a machine several times faster; measured
// against a run whose probe stops at once, so that the host's own start does
// not count.
TEST(ProbeBounds, TheProbeTimeoutBoundsTheWallTimeOfADecode) {
    VLM_NEED_PROBING();
    MappedMedia m;
    m.dir.Write("media/slow.png", vlm_media::SlowDecodePng(16000, 16000));
    const std::string project = m.Project({"slow.png"});
    auto start = std::chrono::steady_clock::now();
    const vlm_test::ZvhostRun at_once = RunZvhost(m.Args(project, "0"));
    const double base = Seconds(start);
    start = std::chrono::steady_clock::now();
    const vlm_test::ZvhostRun bounded = vlm_test::RunZvhostMeasured(m.Args(project, "0.05"));
    const double took = Seconds(start);
    for (const vlm_test::ZvhostRun* run : {&at_once, &bounded}) {
        ASSERT_TRUE(run->json.is_object()) << run->err;
        const json* p = Placeholder(run->json, "C:\\Media\\slow.png");
        ASSERT_NE(p, nullptr) << run->json["report"].dump(2);
        EXPECT_EQ((*p)["reason"], "timed_out") << p->dump();
    }
    // The timeout, the host's grace of 250 ms, and room for a busy machine.
    EXPECT_LT(took - base, 0.05 + 0.25 + 0.4)
        << "with no time " << base << " s, with 0.05 s " << took;
    EXPECT_LT(bounded.peak_rss_kb, 640 * 1024);
}

// The pids whose parent is parent, from /proc.
std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (command) state ppid ...: the command may hold blanks and parentheses.
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
            children.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return children;
}

// zvhost stopped by each signal while its probe is stuck in a decode that
// takes seconds: the probe ends with it, killed at once, not when its decode
// would have ended. This process takes in the orphans to see how they end.
TEST(ProbeBounds, TheProbeEndsWithZvhostHoweverZvhostIsStopped) {
    VLM_NEED_PROBING();
    MappedMedia m;
    m.dir.Write("media/slow.png", vlm_media::SlowDecodePng(16000, 16000));
    const std::vector<std::string> args = {vlm_test::BuiltZvhostPath(),
                                           "import",
                                           "--plugin",
                                           vlm_test::PluginPath(),
                                           "--json",
                                           "--probe-timeout",
                                           "20",
                                           "--map",
                                           "C:\\Media=" + m.media,
                                           m.Project({"slow.png"})};
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    struct Unreap {
        ~Unreap() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
    } unreap;
    for (const int sig : {SIGKILL, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sigabbrev_np(sig));
        const pid_t zvhost = fork();
        ASSERT_GE(zvhost, 0);
        if (zvhost == 0) {
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 1);
            dup2(null, 2);
            std::vector<char*> argv;
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        // The probe's child appears once zvhost has found the file.
        std::vector<pid_t> probe;
        const auto wait_until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (probe.empty() && std::chrono::steady_clock::now() < wait_until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            probe = ChildrenOf(zvhost);
        }
        if (probe.size() != 1) {
            kill(zvhost, SIGKILL);
            (void)waitpid(zvhost, nullptr, 0);
            FAIL() << "zvhost started " << probe.size() << " probes";
        }
        ASSERT_EQ(kill(zvhost, sig), 0);
        int status = 0;
        // However zvhost ends on it (by the signal, or by a handler of its own).
        ASSERT_EQ(waitpid(zvhost, &status, 0), zvhost);
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        pid_t reaped = 0;
        while (reaped == 0 && std::chrono::steady_clock::now() < give_up) {
            reaped = waitpid(probe[0], &status, WNOHANG);
            if (reaped == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (reaped != probe[0]) {
            kill(probe[0], SIGKILL);
            (void)waitpid(probe[0], nullptr, 0);
            ADD_FAILURE() << "the probe ran on after zvhost was stopped";
            continue;
        }
        // The signal of its parent's death; a probe left to finish its
        // decode would end otherwise (its answer written to no one).
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    }
}

// Files that name other files: each would be read as found (the playlist as
// the secret clip it names, the list as its entries); each is refused, and
// the clip they name is found on its own.
TEST(ProbeBounds, FormatsThatNameOtherFilesAreRefused) {
    VLM_NEED_FFMPEG();
    VLM_NEED_PROBING();
    MappedMedia m;
    std::string error;
    // Outside the mapped folder: nothing the map reaches.
    const std::string secret = m.dir.Path("secret.avi");
    ASSERT_TRUE(vlm_test::MakeVideo(secret, {320, 240, "25", 50, "1/1", "mpeg4"}, &error)) << error;
    ASSERT_TRUE(
        vlm_test::MakeVideo(m.media + "/inside.avi", {320, 240, "25", 25, "1/1", "mpeg4"}, &error))
        << error;
    m.dir.Write("media/playlist.avi", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nfile:" +
                                          secret + "\n#EXT-X-ENDLIST\n");
    m.dir.Write("media/list.avi", "ffconcat version 1.0\nfile inside.avi\nfile inside.avi\n");
    m.dir.Write("media/absolute.avi", "ffconcat version 1.0\nfile " + secret + "\n");
    m.dir.Write("media/manifest.avi",
                "<?xml version=\"1.0\"?>\n<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" "
                "profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\" type=\"static\" "
                "mediaPresentationDuration=\"PT2S\"><Period><AdaptationSet><Representation "
                "id=\"1\" bandwidth=\"1000\"><BaseURL>file:" +
                    secret + "</BaseURL></Representation></AdaptationSet></Period></MPD>\n");
    // A name that reads as a numbered sequence is the one file of that name.
    // (ffmpeg reads the pattern too: the picture is written under another name.)
    ASSERT_TRUE(vlm_test::MakeStill(m.dir.Path("small.png"), 32, 24, &error)) << error;
    std::filesystem::rename(m.dir.Path("small.png"), m.media + "/shot%03d.png");
    ASSERT_TRUE(vlm_test::MakeStill(m.media + "/shot001.png", 64, 48, &error)) << error;
    const std::string project = m.Project(
        {"playlist.avi", "list.avi", "absolute.avi", "manifest.avi", "inside.avi", "shot%03d.png"});
    const vlm_test::ZvhostRun run = RunZvhost(m.Args(project, "10"));
    ASSERT_TRUE(run.json.is_object()) << run.err;
    EXPECT_CLEAN_AUDIT(run.json);
    struct Case {
        const char* name;
        const char* what;
    } const cases[] = {
        {"playlist.avi", "an HLS playlist"},
        {"list.avi", "a concatenation list"},
        {"absolute.avi", "a concatenation list"},
        {"manifest.avi", "a DASH manifest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const json* p = Placeholder(run.json, std::string("C:\\Media\\") + c.name);
        ASSERT_NE(p, nullptr) << run.json["report"].dump(2);
        EXPECT_EQ((*p)["reason"], "refused") << p->dump();
        EXPECT_NE((*p)["detail"].get<std::string>().find(c.what), std::string::npos) << p->dump();
    }
    const json* inside = Found(run.json, "C:\\Media\\inside.avi");
    ASSERT_NE(inside, nullptr) << run.json["report"].dump(2);
    EXPECT_EQ((*inside)["duration"], Time(25, 25));
    const json* shot = Found(run.json, "C:\\Media\\shot%03d.png");
    ASSERT_NE(shot, nullptr) << run.json["report"].dump(2);
    EXPECT_EQ((*shot)["width"], 32);
    EXPECT_EQ((*shot)["height"], 24);
    EXPECT_EQ((*shot)["still"], true);
}

// Raw picture streams say nothing of their length: their frames are
// counted, so that 50 frames are 50 frames long, never a moving picture of
// no time.
TEST(ProbeBounds, RawStreamsWithoutADurationAreTimedByTheirFrames) {
    VLM_NEED_FFMPEG();
    VLM_NEED_PROBING();
    MappedMedia m;
    std::string error;
    ASSERT_TRUE(vlm_test::MakeVideo(m.media + "/ntsc.h264",
                                    {320, 240, "30000/1001", 50, "1/1", "libx264"}, &error))
        << error;
    ASSERT_TRUE(vlm_test::MakeVideo(m.media + "/pal.m2v", {352, 288, "25", 50, "1/1", "mpeg2video"},
                                    &error))
        << error;
    const std::string project = m.Project({"ntsc.h264", "pal.m2v"});
    const vlm_test::ZvhostRun run = RunZvhost(m.Args(project, "10"));
    ASSERT_TRUE(run.json.is_object()) << run.err;
    EXPECT_CLEAN_AUDIT(run.json);
    struct Case {
        const char* name;
        int width;
        json duration, rate;
    } const cases[] = {
        {"ntsc.h264", 320, Time(50050, 30000), Ratio(30000, 1001)},
        {"pal.m2v", 352, Time(50, 25), Ratio(25, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const json* f = Found(run.json, std::string("C:\\Media\\") + c.name);
        ASSERT_NE(f, nullptr) << run.json["report"].dump(2);
        EXPECT_EQ((*f)["width"], c.width);
        EXPECT_EQ((*f)["duration"], c.duration);
        EXPECT_EQ((*f)["frame_rate"], c.rate);
        EXPECT_EQ((*f)["still"], false);
    }
}

}  // namespace
