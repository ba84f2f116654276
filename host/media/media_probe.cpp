#include "media/media_probe.h"

#include <cerrno>
#include <cstdio>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#if ZVH_MEDIA_PROBE
#include <dlfcn.h>

#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include "media/probe_child.h"
#endif

namespace zvh {

const char* MediaProblemCode(MediaProblem problem) {
    switch (problem) {
        case MediaProblem::kNone:
            return "none";
        case MediaProblem::kNotListed:
            return "not_listed";
        case MediaProblem::kAbsent:
            return "absent";
        case MediaProblem::kNotAFile:
            return "not_a_file";
        case MediaProblem::kUnreadable:
            return "unreadable";
        case MediaProblem::kEmpty:
            return "empty";
        case MediaProblem::kNotProbed:
            return "not_probed";
        case MediaProblem::kRefused:
            return "refused";
        case MediaProblem::kTimedOut:
            return "timed_out";
        case MediaProblem::kMemoryLimit:
            return "memory_limit";
        case MediaProblem::kHostError:
            return "host_error";
    }
    return "none";
}

#if defined(_WIN32)
bool CanOpenToRead(const std::string& path, int* error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        *error = errno;
        return false;
    }
    std::fclose(f);
    return true;
}
#else
bool CanOpenToRead(const std::string& path, int* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    ::close(fd);
    return true;
}
#endif

#if !ZVH_MEDIA_PROBE

bool MediaProbeAvailable() { return false; }

std::string MediaProbeUnavailableReason() {
    return "it was made without a media library to probe files";
}

std::string MediaLibraryVersion() { return ""; }

ProbeOutcome ProbeMediaFile(const std::string&, int32_t) {
    ProbeOutcome out;
    out.problem = MediaProblem::kNotProbed;
    out.detail = "this build has no media probing library";
    return out;
}

#else

namespace {

// The media libraries come with a hundred and more shared libraries of their
// own, whose loading would cost every host process tens of milliseconds. They
// live in a module beside this library (libzvprobe.so), loaded the first time
// a file is probed or probing is asked about, and kept to the process's end.
struct ProbeModule {
    ZvProbeRun run = nullptr;
    const char* (*version)() = nullptr;  // the media libraries' versions
    std::string failure;                 // why run is null
};

const ProbeModule& LoadProbeModule() {
    static const ProbeModule module = [] {
        ProbeModule m;
        Dl_info self{};
        if (dladdr(reinterpret_cast<void*>(&MediaProbeAvailable), &self) == 0 ||
            self.dli_fname == nullptr) {
            m.failure = std::string("its media probing module ") + kProbeModuleName +
                        " could not be found: the host's own library has no path";
            return m;
        }
        std::string path = self.dli_fname;
        const size_t slash = path.rfind('/');
        path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
               kProbeModuleName;
        // The loader's reason, without the path that it begins with.
        const auto loader_error = [&path] {
            const char* text = dlerror();
            std::string reason = text != nullptr ? text : "no reason given";
            if (reason.compare(0, path.size() + 2, path + ": ") == 0)
                reason.erase(0, path.size() + 2);
            return reason;
        };
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            m.failure = "its media probing module " + path + " could not be loaded (" +
                        loader_error() + ")";
            return m;
        }
        m.run = reinterpret_cast<ZvProbeRun>(dlsym(handle, kProbeEntryName));
        m.version = reinterpret_cast<const char* (*)()>(dlsym(handle, kProbeVersionName));
        if (m.run == nullptr) {
            m.failure = "its media probing module " + path + " could not be loaded (" +
                        loader_error() + ")";
        }
        return m;
    }();
    return module;
}

ProbeOutcome Problem(MediaProblem problem, const std::string& detail) {
    ProbeOutcome out;
    out.problem = problem;
    out.detail = detail;
    return out;
}

// The open descriptor of a file, closed when it goes.
struct OpenFile {
    int fd = -1;
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

bool MediaProbeAvailable() { return LoadProbeModule().run != nullptr; }

std::string MediaProbeUnavailableReason() { return LoadProbeModule().failure; }

std::string MediaLibraryVersion() {
    const ProbeModule& module = LoadProbeModule();
    const char* text = module.version != nullptr ? module.version() : nullptr;
    return text != nullptr ? text : "";
}

ProbeOutcome ProbeMediaFile(const std::string& path, int32_t timeout_ms) {
    const ZvProbeRun run = LoadProbeModule().run;
    if (run == nullptr) {
        return Problem(MediaProblem::kNotProbed,
                       "the file cannot be probed: " + LoadProbeModule().failure);
    }
    // The file is opened once, and what was opened is checked and read: a
    // name that now holds a pipe or a device (swapped in since the lookup
    // looked) neither blocks the open nor reaches the library.
    OpenFile file;
    do {
        file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (file.fd < 0 && errno == EINTR);
    if (file.fd < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR)
            return Problem(MediaProblem::kAbsent, "no longer there when it was opened");
        return Problem(MediaProblem::kUnreadable,
                       std::string("cannot be read: ") + std::strerror(err));
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        return Problem(MediaProblem::kUnreadable,
                       std::string("cannot be read: ") + std::strerror(errno));
    }
    if (S_ISDIR(info.st_mode))
        return Problem(MediaProblem::kNotAFile, "a folder of that name, not a file");
    if (!S_ISREG(info.st_mode))
        return Problem(MediaProblem::kNotAFile,
                       "not a regular file when it was opened (a pipe, device or socket)");
    if (info.st_size == 0) return Problem(MediaProblem::kEmpty, "the file is empty (0 bytes)");
    // Reads of a regular file never block; the flag only kept the open from waiting.
    const int flags = ::fcntl(file.fd, F_GETFL);
    if (flags >= 0) ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK);

    // The same file probed again (the fault sweep imports a project hundreds
    // of times) gives the same answer; a probe that timed out or could not
    // start is tried anew.
    using Key = std::tuple<std::string, uint64_t, uint64_t, int64_t, int64_t, int64_t>;
    static std::mutex lock;
    static std::map<Key, ProbeOutcome> known;
    const Key key{path,
                  static_cast<uint64_t>(info.st_dev),
                  static_cast<uint64_t>(info.st_ino),
                  static_cast<int64_t>(info.st_size),
                  static_cast<int64_t>(info.st_mtim.tv_sec),
                  static_cast<int64_t>(info.st_mtim.tv_nsec)};
    {
        std::lock_guard<std::mutex> hold(lock);
        const auto found = known.find(key);
        if (found != known.end()) return found->second;
    }
    bool settled = false;
    ProbeOutcome out =
        ProbeInChild(run, file.fd, static_cast<int64_t>(info.st_size), path, timeout_ms, &settled);
    if (settled) {
        std::lock_guard<std::mutex> hold(lock);
        known[key] = out;
    }
    return out;
}

#endif

}  // namespace zvh
