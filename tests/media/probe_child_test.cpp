// The child process of a probe as the host runs it, with the child's work
// given by the test: what the host makes of every answer a child can send
// (garbage, a short one, one over 64 KB, numbers out of range, controls in
// its texts), a child stopped by a signal, a fork that fails, the child's
// address-space limit, and a child that ends with its host however the host
// ends.
#include "media/probe_child.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <string>
#include <thread>

#include "media/media_probe.h"
#include "media/probe_wire.h"

namespace {

using zvh::MediaProblem;
using zvh::ProbeOutcome;

// Writes all of bytes to fd, as a child answers.
void Send(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + sent, bytes.size() - sent);
        if (n <= 0) _exit(9);
        sent += static_cast<size_t>(n);
    }
}

ProbeOutcome Found() {
    ProbeOutcome o;
    o.media.width = 720;
    o.media.height = 576;
    o.media.pixel_aspect = {16, 15};
    o.media.duration = {250, 25};
    o.media.has_frame_rate = true;
    o.media.frame_rate = {25, 1};
    o.media.format = "avi";
    return o;
}

int OpenDescriptors() {
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) return -1;
    while (readdir(dir) != nullptr) ++count;
    closedir(dir);
    return count;
}

struct AnswerCase {
    const char* what;
    std::string bytes;  // what the child sends, then it ends
    int signal;         // raised by the child after sending, 0: none
    MediaProblem problem;
    const char* detail;  // a part of the reason
};

std::string Encoded(ProbeOutcome o) { return zvh::EncodeProbeOutcome(o); }

ProbeOutcome Changed(void (*change)(ProbeOutcome*)) {
    ProbeOutcome o = Found();
    change(&o);
    return o;
}

// A reason whose text the child filled with a control sequence after the
// encoder had filtered it: the host filters it again.
std::string WithEscape() {
    ProbeOutcome o;
    o.problem = MediaProblem::kNotProbed;
    o.detail = "bad x[31mred";
    std::string bytes = Encoded(o);
    bytes[bytes.size() - 8] = '\x1b';
    return bytes;
}

TEST(ProbeChild, EveryAnswerIsCheckedBeforeTheHostTakesIt) {
    const std::string whole = Encoded(Found());
    const AnswerCase cases[] = {
        {"garbage", "this is no answer of a probe\n", 0, MediaProblem::kNotProbed,
         "(29 bytes) is not a whole answer"},
        {"a short answer", whole.substr(0, 20), 0, MediaProblem::kNotProbed,
         "(20 bytes) is not a whole answer"},
        {"an answer and more", whole + "x", 0, MediaProblem::kNotProbed, "is not a whole answer"},
        {"over 64 KB", std::string(70000, 'z'), 0, MediaProblem::kNotProbed, "ran past 64 KB"},
        {"nothing", "", 0, MediaProblem::kNotProbed, "ended with status 0 without an answer"},
        {"half an answer, then a signal", whole.substr(0, 30), SIGTERM, MediaProblem::kNotProbed,
         "stopped on signal 15"},
        {"a kill", "", SIGKILL, MediaProblem::kNotProbed, "stopped on signal 9"},
        {"a width past the limit",
         Encoded(Changed([](ProbeOutcome* o) { o->media.width = INT32_MAX; })), 0,
         MediaProblem::kNotProbed, "a picture of 2147483647 x 576, larger than the host's limit"},
        {"a negative height", Encoded(Changed([](ProbeOutcome* o) { o->media.height = -4; })), 0,
         MediaProblem::kNotProbed, "a picture of 720 x -4"},
        {"a duration of -5",
         Encoded(Changed([](ProbeOutcome* o) { o->media.duration.value = -5; })), 0,
         MediaProblem::kNotProbed, "a duration of -5/25"},
        {"a duration of -2^31",
         Encoded(Changed([](ProbeOutcome* o) { o->media.duration.value = INT32_MIN; })), 0,
         MediaProblem::kNotProbed, "a duration of -2147483648/25"},
        {"a duration of scale 0",
         Encoded(Changed([](ProbeOutcome* o) { o->media.duration.scale = 0; })), 0,
         MediaProblem::kNotProbed, "a duration of 250/0"},
        {"a moving picture of no time",
         Encoded(Changed([](ProbeOutcome* o) { o->media.duration.value = 0; })), 0,
         MediaProblem::kNotProbed, "a duration of 0/25"},
        {"a pixel aspect of den 0",
         Encoded(Changed([](ProbeOutcome* o) { o->media.pixel_aspect.den = 0; })), 0,
         MediaProblem::kNotProbed, "a pixel aspect of 16/0"},
        {"a frame rate of den 0",
         Encoded(Changed([](ProbeOutcome* o) { o->media.frame_rate.den = 0; })), 0,
         MediaProblem::kNotProbed, "a frame rate of 25/0"},
        {"an outcome no probe gives",
         Encoded(Changed([](ProbeOutcome* o) { o->problem = MediaProblem::kHostError; })), 0,
         MediaProblem::kNotProbed, "with outcome 10, which no probe gives"},
        {"a control in a reason", WithEscape(), 0, MediaProblem::kNotProbed, "bad ?[31mred"},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = OpenDescriptors();
        bool settled = false;
        const ProbeOutcome out = zvh::RunProbeChild(
            [&c](int answer) {
                Send(answer, c.bytes);
                if (c.signal != 0) raise(c.signal);
            },
            -1, 5000, &settled);
        EXPECT_EQ(zvh::MediaProblemCode(out.problem), zvh::MediaProblemCode(c.problem));
        EXPECT_NE(out.detail.find(c.detail), std::string::npos) << out.detail;
        for (const char ch : out.detail) EXPECT_GE(ch, 0x20) << out.detail;
        EXPECT_TRUE(settled);  // each says something lasting of the file
        EXPECT_EQ(OpenDescriptors(), before);
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);  // the child was reaped
    }

    // What a probe gives is taken as it came.
    bool settled = false;
    const ProbeOutcome out =
        zvh::RunProbeChild([&whole](int answer) { Send(answer, whole); }, -1, 5000, &settled);
    EXPECT_EQ(out.problem, MediaProblem::kNone) << out.detail;
    EXPECT_EQ(out.media.width, 720);
    EXPECT_EQ(out.media.duration.value, 250);
    EXPECT_EQ(out.media.format, "avi");
    EXPECT_TRUE(settled);
}

TEST(ProbeChild, AFailedForkIsNoProbeAndHoldsNothing) {
    const int before = OpenDescriptors();
    bool settled = true;
    const ProbeOutcome out = zvh::RunProbeChild([](int) { _exit(0); }, -1, 1000, &settled,
                                                []() -> pid_t {
                                                    errno = EAGAIN;
                                                    return -1;
                                                });
    EXPECT_EQ(out.problem, MediaProblem::kNotProbed);
    EXPECT_EQ(out.detail, std::string("no probe could be started: ") + std::strerror(EAGAIN));
    EXPECT_FALSE(settled);  // tried anew next time
    EXPECT_EQ(OpenDescriptors(), before);
}

// Allocations each far below the 512 MB that the library is held to, but
// more than 512 MB together: the child's address space stops them at its
// limit, whatever the library's own cap allows.
TEST(ProbeChild, TheChildStopsAtItsAddressSpaceLimit) {
    bool settled = false;
    const ProbeOutcome out = zvh::RunProbeChild(
        [](int answer) {
            constexpr size_t kChunk = size_t{32} << 20;
            int chunks = 0;
            for (; chunks < 64; ++chunks) {  // up to 2 GB
                void* p = mmap(nullptr, kChunk, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
                if (p == MAP_FAILED) break;
            }
            ProbeOutcome o;
            o.problem = MediaProblem::kMemoryLimit;
            o.detail = std::to_string(chunks * 32);
            Send(answer, zvh::EncodeProbeOutcome(o));
        },
        -1, 10000, &settled);
    ASSERT_EQ(out.problem, MediaProblem::kMemoryLimit) << out.detail;
    const int mb = std::stoi(out.detail);
    EXPECT_LE(mb, zvh::kProbeMemoryLimitMb);
    EXPECT_GE(mb, zvh::kProbeMemoryLimitMb / 2);
}

// A host process (forked here) whose probe child is busy for a long time
// ends by each signal: its child ends with it. This process takes in the
// orphans, so that it can see the child end.
class ProbeChildOfAHost : public ::testing::TestWithParam<int> {};

TEST_P(ProbeChildOfAHost, EndsWhenTheHostIsStopped) {
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    struct Unreap {
        ~Unreap() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
    } unreap;
    // The child closes every descriptor it was not given: it tells its pid
    // through memory shared with this process.
    void* shared =
        mmap(nullptr, sizeof(pid_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* told = static_cast<volatile pid_t*>(shared);
    *told = 0;
    const pid_t host = fork();
    ASSERT_GE(host, 0);
    if (host == 0) {
        bool settled = false;
        (void)zvh::RunProbeChild(
            [told](int) {
                *told = getpid();
                sleep(30);  // a probe stuck in a decoder
            },
            -1, 20000, &settled);
        _exit(0);
    }
    const auto wait_until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (*told == 0 && std::chrono::steady_clock::now() < wait_until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const pid_t child = *told;
    munmap(shared, sizeof(pid_t));
    ASSERT_NE(child, 0) << "the probe child never started";
    ASSERT_EQ(kill(host, GetParam()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(host, &status, 0), host);
    ASSERT_TRUE(WIFSIGNALED(status));

    // The child comes to this process when its host is gone; it must end at
    // once, not when its probe would.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    pid_t reaped = 0;
    while (reaped == 0 && std::chrono::steady_clock::now() < give_up) {
        reaped = waitpid(child, &status, WNOHANG);
        if (reaped == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (reaped != child) {
        kill(child, SIGKILL);
        (void)waitpid(child, nullptr, 0);
        FAIL() << "the probe child ran on after its host was stopped";
    }
    // Stopped by the signal of its parent's death (or, where there is none,
    // ended by itself with a status that says so), never a probe's end.
    EXPECT_TRUE(WIFSIGNALED(status) || WEXITSTATUS(status) != 0) << status;
}

INSTANTIATE_TEST_SUITE_P(Signals, ProbeChildOfAHost, ::testing::Values(SIGKILL, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& param_info) {
                             return std::string(sigabbrev_np(param_info.param));
                         });

}  // namespace
