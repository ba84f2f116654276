#include "media/probe_child.h"

#if ZVH_MEDIA_PROBE
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>

#include "media/probe_wire.h"

namespace zvh {

namespace {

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

void CloseRange(int first, int last) {
    if (first <= last) close_range(static_cast<unsigned>(first), static_cast<unsigned>(last), 0);
}

// The child: limits, nothing of the host's open but the file and the pipe,
// the probe, its answer, and an end that runs none of the host's exit code.
[[noreturn]] void RunChild(ZvProbeRun run, int fd, int64_t size, const std::string& name,
                           int32_t timeout_ms, int answer, uint64_t address_space) {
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
    const int low = fd < answer ? fd : answer;
    const int high = fd < answer ? answer : fd;
    CloseRange(3, low - 1);
    CloseRange(low + 1, high - 1);
    CloseRange(high + 1, 1 << 20);
    ProbeOutcome out;
    run(fd, size, name.c_str(), timeout_ms, &out);
    const std::string bytes = EncodeProbeOutcome(out);
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = write(answer, bytes.data() + sent, bytes.size() - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    _exit(sent == bytes.size() ? 0 : 1);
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

}  // namespace

ProbeOutcome ProbeInChild(ZvProbeRun run, int fd, int64_t size, const std::string& name,
                          int32_t timeout_ms, bool* settled) {
    *settled = false;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return Problem(MediaProblem::kNotProbed,
                       std::string("no probe could be started: ") + std::strerror(errno));
    const uint64_t address_space = AddressSpaceBytes();
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        const int err = errno;
        close(ends[0]);
        close(ends[1]);
        return Problem(MediaProblem::kNotProbed,
                       std::string("no probe could be started: ") + std::strerror(err));
    }
    if (child == 0) RunChild(run, fd, size, name, timeout_ms, ends[1], address_space);
    close(ends[1]);

    const auto deadline = start + std::chrono::milliseconds(int64_t{timeout_ms} + kProbeGraceMs);
    std::string bytes;
    bool ended = false;  // the child closed its end of the pipe
    bool late = false;
    char buffer[4096];
    while (!ended && !late) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            late = true;
            break;
        }
        struct pollfd wait {};
        wait.fd = ends[0];
        wait.events = POLLIN;
        const int ready = poll(&wait, 1, static_cast<int>(left.count()) + 1);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        const ssize_t n = read(ends[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ended = true;
        } else if (bytes.size() + static_cast<size_t>(n) > 64 * 1024) {
            break;  // more than any answer: not one
        } else {
            bytes.append(buffer, static_cast<size_t>(n));
        }
    }
    close(ends[0]);
    // Whatever state the child is in, it ends now: answered, stuck in a
    // decoder or past its deadline.
    kill(child, SIGKILL);
    int status = 0;
    pid_t reaped = -1;
    do {
        reaped = waitpid(child, &status, 0);
    } while (reaped < 0 && errno == EINTR);

    ProbeOutcome out;
    if (DecodeProbeOutcome(bytes, &out)) {
        *settled = out.problem != MediaProblem::kTimedOut;
        return out;
    }
    if (late) {
        return Problem(MediaProblem::kTimedOut,
                       "the probe did not finish within " + std::to_string(timeout_ms) + " ms");
    }
    if (ended && reaped == child) {
        *settled = true;
        return Problem(MediaProblem::kNotProbed, Ended(status));
    }
    return Problem(MediaProblem::kNotProbed, "the probe ended without an answer");
}

}  // namespace zvh

#endif
