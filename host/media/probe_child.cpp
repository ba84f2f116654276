#include "media/probe_child.h"

#if ZVH_MEDIA_PROBE
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__linux__) && !defined(ZVH_PROBE_PARENT_PIPE)
#include <sys/prctl.h>
#define ZVH_PROBE_DEATH_SIGNAL 1
#else
#include <pthread.h>
#define ZVH_PROBE_DEATH_SIGNAL 0
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <vector>

#include "media/probe_wire.h"

namespace zvh {

namespace {

// The exit status of a child whose host was gone before it could watch for it.
constexpr int kParentGone = 3;

// The address space the host holds now: the child starts with the same.
uint64_t AddressSpaceBytes() {
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    if (!(statm >> pages)) return 0;
    const long page = sysconf(_SC_PAGESIZE);
    return pages * static_cast<uint64_t>(page > 0 ? page : 4096);
}

ProbeOutcome Problem(MediaProblem problem, const std::string& detail) {
    ProbeOutcome out;
    out.problem = problem;
    out.detail = detail;
    return out;
}

// Closes every descriptor from 3 up but those in keep.
void CloseAllBut(std::vector<int> keep) {
    std::sort(keep.begin(), keep.end());
    unsigned first = 3;
    for (const int fd : keep) {
        if (fd < 0 || static_cast<unsigned>(fd) < first) continue;
        if (static_cast<unsigned>(fd) > first) close_range(first, static_cast<unsigned>(fd) - 1, 0);
        first = static_cast<unsigned>(fd) + 1;
    }
    close_range(first, ~0u, 0);
}

#if !ZVH_PROBE_DEATH_SIGNAL
// Where the system has no signal for a parent's death: the host holds the
// write end of a pipe, and a thread of the child ends the child when the pipe
// says that no writer is left.
void* WatchHost(void* arg) {
    const int fd = static_cast<int>(reinterpret_cast<intptr_t>(arg));
    char byte = 0;
    while (read(fd, &byte, 1) < 0 && errno == EINTR) {
    }
    _exit(kParentGone);
}
#endif

// The child: bound to its host's life, limits, nothing of the host's open
// but the file and the pipe, the work, and an end that runs none of the
// host's exit code.
[[noreturn]] void RunChild(const ProbeChildWork& work, int keep, int answer, pid_t host,
                           int host_watch, uint64_t address_space) {
#if ZVH_PROBE_DEATH_SIGNAL
    // A host that ends, however it ends, takes its probe along. One that
    // died during the fork has given the child to another parent already:
    // the signal would never come. (The signal follows the thread that
    // forked, which waits for the child until it is reaped.)
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != host) _exit(kParentGone);
#else
    (void)host;
    pthread_t watcher;
    if (pthread_create(&watcher, nullptr, WatchHost,
                       reinterpret_cast<void*>(static_cast<intptr_t>(host_watch))) != 0) {
        _exit(kParentGone);
    }
#endif
    struct rlimit none {};
    setrlimit(RLIMIT_CORE, &none);
    if (address_space > 0) {
        const uint64_t limit = address_space + uint64_t{kProbeMemoryLimitMb} * 1024 * 1024;
        struct rlimit memory {};
        memory.rlim_cur = static_cast<rlim_t>(limit);
        memory.rlim_max = static_cast<rlim_t>(limit);
        setrlimit(RLIMIT_AS, &memory);
    }
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
    }
    CloseAllBut({keep, answer, host_watch});
    work(answer);
    _exit(0);
}

std::string Ended(int status) {
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        const char* name = strsignal(sig);
        return "the probe stopped on signal " + std::to_string(sig) + " (" +
               (name != nullptr ? name : "unknown") + ") without an answer";
    }
    if (WIFEXITED(status))
        return "the probe ended with status " + std::to_string(WEXITSTATUS(status)) +
               " without an answer";
    return "the probe ended without an answer";
}

// The descriptor closed when it goes.
struct Descriptor {
    int fd = -1;
    ~Descriptor() { Close(); }
    void Close() {
        if (fd >= 0) close(fd);
        fd = -1;
    }
};

}  // namespace

ProbeOutcome RunProbeChild(const ProbeChildWork& work, int keep, int32_t timeout_ms, bool* settled,
                           ForkFunction fork_process) {
    *settled = false;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return Problem(MediaProblem::kNotProbed,
                       std::string("no probe could be started: ") + std::strerror(errno));
    Descriptor answer_in{ends[0]};
    Descriptor answer_out{ends[1]};
    Descriptor watch_in;   // the child's end of the pipe that tells it of the host's end
    Descriptor watch_out;  // the host's, held until the child is reaped
#if !ZVH_PROBE_DEATH_SIGNAL
    int watch[2];
    if (pipe2(watch, O_CLOEXEC) != 0)
        return Problem(MediaProblem::kNotProbed,
                       std::string("no probe could be started: ") + std::strerror(errno));
    watch_in.fd = watch[0];
    watch_out.fd = watch[1];
#endif
    const uint64_t address_space = AddressSpaceBytes();
    const pid_t host = getpid();
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork_process != nullptr ? fork_process() : fork();
    if (child < 0) {
        return Problem(MediaProblem::kNotProbed,
                       std::string("no probe could be started: ") + std::strerror(errno));
    }
    if (child == 0) {
        if (watch_out.fd >= 0) close(watch_out.fd);
        RunChild(work, keep, answer_out.fd, host, watch_in.fd, address_space);
    }
    answer_out.Close();
    watch_in.Close();

    const auto deadline = start + std::chrono::milliseconds(int64_t{timeout_ms} + kProbeGraceMs);
    std::string bytes;
    bool ended = false;  // the child closed its end of the pipe
    bool late = false;
    bool overlong = false;
    char buffer[4096];
    while (!ended && !late && !overlong) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            late = true;
            break;
        }
        struct pollfd wait {};
        wait.fd = answer_in.fd;
        wait.events = POLLIN;
        const int ready = poll(&wait, 1, static_cast<int>(left.count()) + 1);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        const ssize_t n = read(answer_in.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ended = true;
        } else if (bytes.size() + static_cast<size_t>(n) > kWireAnswerMax) {
            overlong = true;
        } else {
            bytes.append(buffer, static_cast<size_t>(n));
        }
    }
    answer_in.Close();
    // Whatever state the child is in, it ends now: answered, stuck in a
    // decoder or past its deadline.
    kill(child, SIGKILL);
    int status = 0;
    pid_t reaped = -1;
    do {
        reaped = waitpid(child, &status, 0);
    } while (reaped < 0 && errno == EINTR);

    ProbeOutcome out;
    if (!overlong && DecodeProbeOutcome(bytes, &out)) {
        std::string why;
        if (!CheckProbeAnswer(out, &why)) {
            *settled = true;
            return Problem(MediaProblem::kNotProbed, why);
        }
        *settled = out.problem != MediaProblem::kTimedOut;
        return out;
    }
    if (late) {
        return Problem(MediaProblem::kTimedOut,
                       "the probe did not finish within " + std::to_string(timeout_ms) + " ms");
    }
    if (reaped != child)
        return Problem(MediaProblem::kNotProbed, "the probe ended without an answer");
    *settled = true;
    if (overlong) {
        return Problem(MediaProblem::kNotProbed, "the probe's answer ran past " +
                                                     std::to_string(kWireAnswerMax / 1024) +
                                                     " KB, more than any answer");
    }
    // A child that a signal stopped is told by its signal, whatever it sent.
    if (bytes.empty() || WIFSIGNALED(status))
        return Problem(MediaProblem::kNotProbed, Ended(status));
    return Problem(MediaProblem::kNotProbed, "the probe's answer (" + std::to_string(bytes.size()) +
                                                 " bytes) is not a whole answer the host reads");
}

ProbeOutcome ProbeInChild(ZvProbeRun run, int fd, int64_t size, const std::string& name,
                          int32_t timeout_ms, bool* settled) {
    const ProbeChildWork work = [&](int answer) {
        ProbeOutcome out;
        run(fd, size, name.c_str(), timeout_ms, &out);
        const std::string bytes = EncodeProbeOutcome(out);
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = write(answer, bytes.data() + sent, bytes.size() - sent);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) _exit(1);
            sent += static_cast<size_t>(n);
        }
    };
    return RunProbeChild(work, fd, timeout_ms, settled);
}

}  // namespace zvh

#endif
