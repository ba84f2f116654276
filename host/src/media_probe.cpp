#include "media_probe.h"

#if ZVH_MEDIA_PROBE
#include <dlfcn.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <tuple>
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
        case MediaProblem::kHostError:
            return "host_error";
    }
    return "none";
}

#if !ZVH_MEDIA_PROBE

bool MediaProbeAvailable() { return false; }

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
ZvProbeRun LoadProbeModule() {
    static const ZvProbeRun run = []() -> ZvProbeRun {
        Dl_info self{};
        if (dladdr(reinterpret_cast<void*>(&MediaProbeAvailable), &self) == 0 ||
            self.dli_fname == nullptr) {
            return nullptr;
        }
        std::string path = self.dli_fname;
        const size_t slash = path.rfind('/');
        path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
               kProbeModuleName;
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) return nullptr;
        return reinterpret_cast<ZvProbeRun>(dlsym(module, kProbeEntryName));
    }();
    return run;
}

ProbeOutcome RunProbe(const std::string& path, int32_t timeout_ms) {
    ProbeOutcome out;
    const ZvProbeRun run = LoadProbeModule();
    if (run == nullptr) {
        out.problem = MediaProblem::kNotProbed;
        out.detail =
            std::string("the media probing module ") + kProbeModuleName + " could not be loaded";
        return out;
    }
    run(path.c_str(), timeout_ms, &out);
    return out;
}

}  // namespace

bool MediaProbeAvailable() { return LoadProbeModule() != nullptr; }

ProbeOutcome ProbeMediaFile(const std::string& path, int32_t timeout_ms) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return RunProbe(path, timeout_ms);
    // The same file probed again (the fault sweep imports a project hundreds
    // of times) gives the same answer; a timed-out probe is tried anew.
    using Key = std::tuple<std::string, int64_t, int64_t, int64_t>;
    static std::mutex lock;
    static std::map<Key, ProbeOutcome> known;
    const Key key{path, static_cast<int64_t>(info.st_size),
                  static_cast<int64_t>(info.st_mtim.tv_sec),
                  static_cast<int64_t>(info.st_mtim.tv_nsec)};
    {
        std::lock_guard<std::mutex> hold(lock);
        const auto found = known.find(key);
        if (found != known.end()) return found->second;
    }
    ProbeOutcome out = RunProbe(path, timeout_ms);
    if (out.problem != MediaProblem::kTimedOut) {
        std::lock_guard<std::mutex> hold(lock);
        known[key] = out;
    }
    return out;
}

#endif

}  // namespace zvh
