// zvhost batch: the driver. Lists the projects, runs each in a child process
// of its own (fork) with a time and a memory limit, keeps each project's
// summary line beside its outputs (so that a batch started again skips what
// is done), and at the end streams the lines, in path order, into the
// summary files, the media table, the relink map and the index page.
#include "batch.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "batch_summary.h"
#include "output_file.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace zvhost {

// Normalising first folds "a/./b/../p.vlj" to "a/p.vlj" and leaves any ".." of a relative path at
// the front, where the loop drops it: "../../a/p.vlj" gives "a/p.vlj", and "/srv/p.vlj" gives
// "srv/p.vlj". Different paths can therefore share a mirror, which is why RunBatch looks for
// clashes before it starts a project.
std::string MirrorOf(const std::string& project_path) {
    const fs::path p = fs::u8path(project_path).lexically_normal();
    fs::path out;
    bool leading = true;
    for (const fs::path& part : p.relative_path()) {
        if (leading && (part == ".." || part == ".")) continue;
        leading = false;
        out /= part;
    }
    return out.generic_u8string();
}

// The child names its outputs with this and AlreadyDone looks for them with it, so a change here
// makes finished projects look undone.
std::string OutputExtension(const std::string& format) {
    return format == "view" ? ".txt" : "." + format;
}

// The XOR comes before the multiplication, and the product wraps modulo 2^64. Bytes are taken as
// unsigned so that a path with non-ASCII characters hashes alike where char is signed and where it
// is not. OptionsKey and the clash check in RunBatch use the same hash.
uint64_t ShardHash(const std::string& project_path) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : project_path) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

#ifdef _WIN32

int RunBatch(const Options&, const std::string&) {
    std::cerr << "zvhost: batch is not available in the Windows build: it runs each project in "
                 "a process of its own, which this build cannot make; run zvhost batch on "
                 "Linux\n";
    return 2;
}

#else

namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

// Compares without regard to case, so "P.VLJ" counts too. The lambda takes an unsigned char
// because tolower is undefined for negative values.
bool HasVljExtension(const fs::path& p) {
    std::string ext = p.extension().u8string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".vlj";
}

// Every project under the paths: folders walked (links are not followed, so
// the walk never leaves them), files taken as given, a list read line by
// line. Sorted and without repeats: the summary's order, whatever the walk's.
bool ListProjects(const BatchOptions& b, const fs::path& out_dir, std::vector<std::string>* list,
                  std::string* error) {
    std::error_code ec;
    // The output folder may not exist yet, since RunBatch makes it only after the listing;
    // weakly_canonical accepts that.
    const fs::path out_canonical = fs::weakly_canonical(out_dir, ec);
    // Normalising gives "a/./p.vlj" and "a/p.vlj" one spelling, so that the unique step at the end
    // can drop the repeat. The shard hash and the record's path check also rest on this spelling.
    auto add = [&](const std::string& path) {
        list->push_back(fs::u8path(path).lexically_normal().generic_u8string());
    };
    for (const std::string& path : b.paths) {
        const fs::path p = fs::u8path(path);
        const fs::file_status st = fs::status(p, ec);
        if (ec || !fs::exists(st)) {
            *error = "the PATH " + path + " does not exist";
            return false;
        }
        // A file named directly is taken whatever its extension; the extension test applies only
        // to files found by walking a folder.
        if (!fs::is_directory(st)) {
            add(path);
            continue;
        }
        fs::recursive_directory_iterator it(p, fs::directory_options::skip_permission_denied, ec);
        if (ec) {
            *error = "cannot read the folder " + path + ": " + ec.message();
            return false;
        }
        for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
            if (ec) {
                std::cerr << "zvhost: cannot read " << it->path().u8string() << ": " << ec.message()
                          << "\n";
                ec.clear();
                continue;
            }
            // symlink_status looks at the entry itself, not at what a link points to, so linked
            // folders and linked files are both passed over.
            const fs::file_status link = it->symlink_status(ec);
            if (ec || fs::is_symlink(link)) continue;
            if (fs::is_directory(link)) {
                // An output folder that lies below one of the paths is not entered, so the walk
                // does not go through the batch's own results.
                if (fs::weakly_canonical(it->path(), ec) == out_canonical)
                    it.disable_recursion_pending();
                continue;
            }
            if (fs::is_regular_file(link) && HasVljExtension(it->path()))
                add(it->path().u8string());
        }
    }
    if (!b.list.empty()) {
        std::ifstream file;
        std::istream* in = &std::cin;
        if (b.list != "-") {
            file.open(fs::u8path(b.list));
            if (!file) {
                *error = "cannot read the --list file " + b.list;
                return false;
            }
            in = &file;
        }
        std::string line;
        while (std::getline(*in, line)) {
            // A list with Windows line ends leaves a carriage return on each line, which would
            // otherwise become part of the path. Blank lines are skipped, and no entry is checked
            // for existence here.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) add(line);
        }
    }
    // unique removes only neighbours, so the sort must come first. The order also fixes each
    // project's index, and with it the order of the summary and which of two clashing projects
    // runs.
    std::sort(list->begin(), list->end());
    list->erase(std::unique(list->begin(), list->end()), list->end());
    return true;
}

// A file's state as far as the batch compares it: size and modification time, not contents. A file
// that cannot be examined keeps the zeros and exists = false.
struct FileStamp {
    bool exists = false;
    long long size = 0;
    long long mtime_ns = 0;
};

FileStamp StampOf(const std::string& path) {
    FileStamp s;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        s.exists = true;
        s.size = static_cast<long long>(st.st_size);
        // Seconds and nanoseconds are joined in one number, so 12 s and 5 ns become 12000000005
        // and two writes within one second can still differ.
        s.mtime_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    }
    return s;
}

// What the outputs depend on besides the project: every import option and
// the files they name (the plug-in module, the manifest, the catalog) as they
// are now. Outputs made with another value are made again.
std::string OptionsKey(const Options& o, const std::string& plugin) {
    // The ordered JSON type keeps keys in the order they are set, so equal options give equal text
    // and an equal hash. Renaming, adding or moving a key here changes the hash, and projects
    // already done are then run again.
    Json k;
    k["plugin"] = plugin;
    // Only path, size and time go in, so touching the plug-in file is enough to make every project
    // run again, even if its bytes are the same.
    auto stamp = [](const std::string& path) {
        const FileStamp s = StampOf(path);
        return Json::array({path, s.size, s.mtime_ns});
    };
    k["plugin_file"] = stamp(plugin);
    if (!o.media.empty()) k["media"] = stamp(o.media);
    if (!o.effects.empty()) k["effects"] = stamp(o.effects);
    if (o.has_background)
        k["background"] = {o.background[0], o.background[1], o.background[2], o.background[3]};
    k["without_suites"] = o.without_suites;
    k["fail"] = o.fail;
    k["fail_startup"] = o.fail_startup;
    k["codepage"] = o.codepage;
    k["media_roots"] = o.media_roots;
    Json maps = Json::array();
    for (const auto& m : o.maps) maps.push_back({m.first, m.second});
    k["maps"] = maps;
    k["probe_timeout_ms"] = o.probe_timeout_ms;
    k["raw"] = o.raw;
    if (o.has_x87_control) k["x87_control"] = o.x87_control;
    // Sorted in a copy, so that asking for "svg" and "json" in either order gives the same key.
    std::vector<std::string> formats = o.batch.formats;
    std::sort(formats.begin(), formats.end());
    k["formats"] = formats;
    // Sixteen hexadecimal digits and the closing zero byte.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(ShardHash(k.dump())));
    return hex;
}

// A project's own record: its summary line and what it was made from.
std::string RecordPath(const std::string& out_base) { return out_base + ".batch.json"; }

// Whether the project's record says it is done with these options: the
// project unchanged since, each output there and not older than the project,
// and a project stopped by a limit not given more room now.
bool AlreadyDone(const std::string& project, const std::string& out_base, const std::string& key,
                 double timeout_s, long long memory_bytes, Json* line) {
    // The limits are not part of the options key; they are compared on their own below, because
    // only a project that a limit stopped depends on them. A "failed" or "crashed" project counts
    // as done, and is run again only if something changed or b.force is set.
    std::ifstream in(fs::u8path(RecordPath(out_base)), std::ios::binary);
    if (!in) return false;
    Json record;
    try {
        record = Json::parse(in);
    } catch (const std::exception&) {
        return false;
    }
    if (!record.is_object() || !record.contains("batch") || !record.contains("line")) return false;
    const Json& b = record["batch"];
    const FileStamp p = StampOf(project);
    // The default of -1 cannot equal a stamp's size, which is 0 even for a file that is not there,
    // so a record without the figure does not match.
    if (b.value("options", "") != key || b.value("project_size", -1LL) != p.size ||
        b.value("project_mtime_ns", -1LL) != p.mtime_ns)
        return false;
    const Json& l = record["line"];
    // The record's name comes from the mirror, which "../a/p.vlj" and "a/p.vlj" share, so a record
    // left by the other path must not be taken for this one.
    if (l.value("path", "") != project) return false;
    const std::string status = l.value("status", "");
    // A project stopped at 60 s is left alone when the limit is 60 s or less and tried again at
    // 120 s. The memory test on the next line works the same way.
    if (status == "timeout" && timeout_s > b.value("timeout_s", 0.0)) return false;
    if (status == "memory" && memory_bytes > b.value("memory_bytes", 0LL)) return false;
    // The line lists format names, not paths; each is turned back into a file name the way the
    // child made it.
    for (const Json& f : l.value("outputs", Json::array())) {
        if (!f.is_string()) return false;
        const FileStamp o = StampOf(out_base + OutputExtension(f.get<std::string>()));
        // Never empty when whole: an empty one is what a power cut can leave.
        if (!o.exists || o.size == 0 || o.mtime_ns < p.mtime_ns) return false;
    }
    *line = l;
    return true;
}

// The summary line in its fixed order of keys, unknown figures null.
Json OrderedLine(const Json& from) {
    // Only keys in kSummaryKeys survive, so a new figure must be added there or it is dropped. The
    // five list keys default to an empty array rather than null, so a reader can loop over them
    // without a test.
    Json line = Json::object();
    for (const char* key : kSummaryKeys) {
        const auto it = from.find(key);
        if (it != from.end()) {
            line[key] = *it;
        } else if (std::strcmp(key, "missing") == 0 || std::strcmp(key, "warnings") == 0 ||
                   std::strcmp(key, "outputs") == 0 || std::strcmp(key, "output_errors") == 0 ||
                   std::strcmp(key, "media") == 0) {
            line[key] = Json::array();
        } else {
            line[key] = nullptr;
        }
    }
    return line;
}

// The second number in statm is the resident size in pages: with pages of 4096 bytes, 1000 pages
// are 4000 KB. It covers this one process, not those it starts, and gives 0 when the file cannot
// be read, as when the process is gone.
long ResidentKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/statm");
    long pages_total = 0, pages_resident = 0;
    if (!(in >> pages_total >> pages_resident)) return 0;
    return pages_resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// GCC announces sanitizers by macros, Clang through __has_feature. The inner #if stands alone
// because a compiler without __has_feature could not parse that condition. StartChild leaves out
// the address-space limit when this is true.
bool SanitizedBuild() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(thread_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// One live child as the batch sees it. The two flags are set just before the batch kills the
// child, so that Finish can tell a stop at a limit from a crash.
struct Running {
    // Also the id of the child's process group, so kill(-pid) reaches whatever the child has
    // started.
    pid_t pid = -1;
    // The reading end of the child's pipe, non-blocking.
    int fd = -1;
    size_t index = 0;
    std::string out_base;
    std::string text;
    Clock::time_point start;
    long long memory_bytes = 0;
    // The highest value seen by polling; Finish combines it with the kernel's own peak.
    long peak_kb = 0;
    bool timed_out = false;
    bool over_memory = false;
};

// Progress on a terminal only: one line on standard error, rewritten.
class BatchProgress {
public:
    BatchProgress(size_t total) : total_(total), on_(isatty(2) != 0), start_(Clock::now()) {}
    void Show(size_t done, size_t failed, size_t skipped, bool force = false) {
        if (!on_) return;
        const auto now = Clock::now();
        // At most five redraws a second; force lets the last state through.
        if (!force && now - last_ < std::chrono::milliseconds(200)) return;
        last_ = now;
        std::string left;
        // Skipped projects take almost no time and would spoil the average. With 20 projects, 10
        // done, 4 of them skipped, and 60 s gone, each run took 10 s, so the 10 remaining give
        // "about 0:01:40 left".
        const size_t ran = done - skipped;
        if (ran > 0 && done < total_) {
            const double per = std::chrono::duration<double>(now - start_).count() / ran;
            const long secs = static_cast<long>(per * static_cast<double>(total_ - done) + 0.5);
            char text[64];
            std::snprintf(text, sizeof text, ", about %ld:%02ld:%02ld left", secs / 3600,
                          secs / 60 % 60, secs % 60);
            left = text;
        }
        // The carriage return goes back to the start of the line, and the escape sequence clears
        // what a longer earlier text left behind.
        std::fprintf(stderr, "\rzvhost batch: %zu of %zu projects, %zu failed%s\033[K", done,
                     total_, failed, left.c_str());
        std::fflush(stderr);
        shown_ = true;
    }
    void Finish() {
        if (shown_) std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
    }

private:
    size_t total_;
    bool on_;
    bool shown_ = false;
    Clock::time_point start_;
    Clock::time_point last_;
};

// Whether a process of that id is running: not gone, nor a zombie that no
// one has reaped (an orphan's end in a container without an init).
bool ProcessRunning(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(in, text)) return false;
    // The process name stands in parentheses and may itself hold spaces or a ")", so the last ")"
    // is the one to go by. The state letter follows after one space: in "12 (a) b) S 1" it is the
    // S.
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z' &&
           text[close + 2] != 'X';
}

// Temporary files that a batch killed before its end left beside outputs
// (their writer's process is gone): removed before the batch starts again.
void RemoveStaleTemporaries(const fs::path& out_dir) {
    std::error_code ec;
    fs::recursive_directory_iterator it(out_dir, fs::directory_options::skip_permission_denied, ec);
    if (ec) return;
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().u8string();
        // The process id is read from behind this mark, which is eight characters long:
        // "p.json.zvhost-4711.tmp" gives 4711. The ".tmp" ending is required as well, so that
        // other files with the mark in their names stay.
        const size_t mark = name.rfind(".zvhost-");
        if (mark == std::string::npos || name.size() < 4 ||
            name.compare(name.size() - 4, 4, ".tmp") != 0)
            continue;
        const long pid = std::strtol(name.c_str() + mark + 8, nullptr, 10);
        // A name without a number gives 0 and is left alone. So is the file of a process still
        // running, which may be another batch at work in the same folder.
        if (pid > 0 && !ProcessRunning(pid)) fs::remove(it->path(), ec);
    }
}

[[noreturn]] void StartChild(const Options& o, const std::string& default_plugin,
                             const std::string& project, const std::string& out_base, int fd,
                             long long memory_bytes, pid_t parent) {
    // A group of its own lets the batch kill the project together with the processes it starts.
    // The batch makes the same call after fork, so the group exists whichever side runs first.
    setpgid(0, 0);
    // Linux kills this child when the batch ends, so that no import goes on without its limits
    // being watched.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the batch died before the prctl call, no signal would come any more; a changed parent id
    // shows that, and the child ends at once.
    if (getppid() != parent) std::_Exit(3);
    // Text that the import prints must not mix with the progress line. The copies made by dup2 do
    // not inherit O_CLOEXEC, so a program started from here still has its three standard streams.
    const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null_fd >= 0) {
        dup2(null_fd, 0);
        dup2(null_fd, 1);
        dup2(null_fd, 2);
    }
    // A hard ceiling on the address space, with room for the libraries and
    // the threads' stacks; the batch watches the resident memory itself and
    // stops the project at the limit. Address sanitizers reserve terabytes.
    if (!SanitizedBuild()) {
        // The ceiling lies 1 GiB above the project's limit: a limit of 512 MB gives 1.5 GB of
        // address space.
        const rlim_t cap = static_cast<rlim_t>(memory_bytes) + (rlim_t{1} << 30);
        struct rlimit limit = {cap, cap};
        setrlimit(RLIMIT_AS, &limit);
    }
    RunProjectInChild(o, default_plugin, project, out_base, fd);
}

// For example "signal 11 (Segmentation fault)".
std::string SignalText(int sig) {
    const char* name = strsignal(sig);
    return "signal " + std::to_string(sig) +
           (name != nullptr ? std::string(" (") + name + ")" : "");
}

// The project's line from what the child sent and how it ended.
Json Finish(const Running& r, int status, const struct rusage& usage, const std::string& project,
            double timeout_s) {
    // The limit tests come before the signal test because the batch stops a project with SIGKILL,
    // which would otherwise be reported as a crash. Figures that the child managed to send are
    // kept even when the status is replaced.
    Json sent;
    // The newline shows that the line arrived whole; text without one is not parsed.
    const size_t nl = r.text.find('\n');
    if (nl != std::string::npos) {
        try {
            sent = Json::parse(r.text.substr(0, nl));
        } catch (const std::exception&) {
            sent = Json();
        }
    }
    if (!sent.is_object()) sent = Json::object();
    sent["path"] = project;
    // Polling can miss a short peak, and the kernel's figure, in KB on Linux, fills that gap. The
    // larger of the two decides the memory test below.
    const long peak_kb = std::max(r.peak_kb, static_cast<long>(usage.ru_maxrss));
    char limit_text[64];
    std::snprintf(limit_text, sizeof limit_text, "%.0f MB",
                  static_cast<double>(r.memory_bytes) / (1024.0 * 1024.0));
    if (r.timed_out) {
        char text[96];
        std::snprintf(text, sizeof text, "stopped after %g s, the time limit (--timeout)",
                      timeout_s);
        sent["status"] = "timeout";
        sent["detail"] = text;
    } else if (r.over_memory || peak_kb * 1024LL > r.memory_bytes) {
        sent["status"] = "memory";
        sent["detail"] =
            std::string("stopped at the memory limit of ") + limit_text + " (--memory)";
    } else if (WIFSIGNALED(status)) {
        sent["status"] = "crashed";
        sent["detail"] = "the import crashed: " + SignalText(WTERMSIG(status));
    } else if (nl == std::string::npos) {
        sent["status"] = "crashed";
        sent["detail"] = "the import ended (exit status " + std::to_string(WEXITSTATUS(status)) +
                         ") without a result";
    }
    if (sent["status"] != "imported" && sent["status"] != "failed") {
        for (const char* key : {"result", "result_name"})
            if (!sent.contains(key)) sent[key] = nullptr;
    }
    // Rounded to milliseconds: 1.23456 s becomes 1.235.
    sent["time_s"] =
        std::round(std::chrono::duration<double>(Clock::now() - r.start).count() * 1000.0) / 1000.0;
    sent["peak_memory_kb"] = peak_kb;
    return OrderedLine(sent);
}

}  // namespace

// Runs in phases: list and shard the projects, clear old temporaries, run the children until none
// is left, flush the disk, then build the summary from the records. Each child's result passes
// through its record on disk, so skipped and fresh projects reach the summary by the same way.
int RunBatch(const Options& o, const std::string& default_plugin) {
    const BatchOptions& b = o.batch;
    if (!b.merge.empty()) return MergeShards(o);
    std::error_code ec;
    const fs::path out_dir = fs::u8path(b.out);
    if (fs::exists(out_dir, ec) && !fs::is_directory(out_dir, ec)) {
        std::cerr << "zvhost: --out " << b.out << " is a file, not a folder\n";
        return 2;
    }
    std::string error;
    std::vector<std::string> projects;
    if (!ListProjects(b, out_dir, &projects, &error)) {
        std::cerr << "zvhost: " << error << "\n";
        return 2;
    }
    // The remainder runs from 0 to shard_n - 1, and so must shard_k: with 4 shards, a hash of 10
    // belongs to shard 2. Each machine filters the same sorted list, so no project is taken by two
    // different shards.
    if (b.shard_n > 0) {
        std::vector<std::string> mine;
        for (std::string& p : projects) {
            if (static_cast<int>(ShardHash(p) % static_cast<uint64_t>(b.shard_n)) == b.shard_k)
                mine.push_back(std::move(p));
        }
        projects.swap(mine);
    }
    fs::create_directories(out_dir, ec);
    if (ec) {
        std::cerr << "zvhost: cannot make the folder " << b.out << ": " << ec.message() << "\n";
        return 2;
    }
    RemoveStaleTemporaries(out_dir);
    // Thousands of outputs: the file system flushed once, before the summary,
    // not each file on its own (SetFlushEachOutput).
    SetFlushEachOutput(false);
    const std::string plugin = o.plugin.empty() ? default_plugin : o.plugin;
    const std::string key = OptionsKey(o, plugin);
    // hardware_concurrency may return 0 when the number is unknown, hence the lower bound of one
    // job.
    const int jobs =
        b.jobs > 0 ? b.jobs : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));

    auto base_of = [&](size_t i) {
        return (out_dir / fs::u8path(MirrorOf(projects[i]))).u8string();
    };
    // Without a limit given, the room grows with the project: a file of 100 MB may use 4 * 100 +
    // 512 = 912 MB. A file that cannot be examined has size 0 and gets 512 MB.
    auto memory_of = [&](size_t i) -> long long {
        if (b.memory_mb > 0) return static_cast<long long>(b.memory_mb) << 20;
        const FileStamp s = StampOf(projects[i]);
        return 4 * s.size + (512LL << 20);
    };

    // done counts every settled project, including the failed and the skipped ones.
    size_t done = 0, failed = 0, skipped = 0;
    std::unordered_multimap<uint64_t, size_t> mirrors;
    // Lines of projects not run because of a clash, by index. They stay in memory because the
    // record file they would be written to belongs to the other project.
    std::map<size_t, Json> clashes;
    BatchProgress progress(projects.size());
    std::vector<Running> running;
    size_t next = 0;
    // Taken before any fork, so that a child can compare it with its parent's id.
    const pid_t self = getpid();
    // Children inherit this, so a write to a pipe that nobody reads returns an error in Send
    // instead of killing the child.
    signal(SIGPIPE, SIG_IGN);

    // Stores, beside the line, the values that AlreadyDone compares on the next run; the two must
    // change together.
    auto record = [&](size_t i, const Json& line, double timeout_s, long long memory_bytes) {
        Json rec;
        const FileStamp p = StampOf(projects[i]);
        rec["batch"] = Json{{"options", key},
                            {"project_size", p.size},
                            {"project_mtime_ns", p.mtime_ns},
                            {"timeout_s", timeout_s},
                            {"memory_bytes", memory_bytes}};
        rec["line"] = line;
        std::string why;
        if (!WriteOutputFile(RecordPath(base_of(i)), rec.dump() + "\n", "project record", &why))
            std::cerr << "zvhost: " << why << "\n";
    };

    // Each round fills the free places and then looks once at each running child. Skipped and
    // clashing projects take no place.
    while (next < projects.size() || !running.empty()) {
        while (next < projects.size() && static_cast<int>(running.size()) < jobs) {
            const size_t i = next++;
            const std::string out_base = base_of(i);
            const long long memory_bytes = memory_of(i);
            Json line;
            // Two paths whose outputs would share names ("../a/p.vlj" and
            // "a/p.vlj"): the second is not run, and says why.
            // Held as a hash of the names, each hit checked against the names.
            const std::string mirror = MirrorOf(projects[i]);
            const auto range = mirrors.equal_range(ShardHash(mirror));
            size_t clash_with = projects.size();
            for (auto it = range.first; it != range.second; ++it)
                if (MirrorOf(projects[it->second]) == mirror) clash_with = it->second;
            // Entered before the AlreadyDone test, so the names of a skipped project are guarded
            // against a later clash as well.
            if (clash_with == projects.size()) mirrors.emplace(ShardHash(mirror), i);
            if (clash_with != projects.size()) {
                ++done;
                ++failed;
                clashes[i] = OrderedLine(
                    Json{{"path", projects[i]},
                         {"status", "error"},
                         {"detail", "its outputs would have the names of those of " +
                                        projects[clash_with] + " (" + mirror + "): not imported"}});
                progress.Show(done, failed, skipped);
                continue;
            }
            if (!b.force &&
                AlreadyDone(projects[i], out_base, key, b.timeout_s, memory_bytes, &line)) {
                ++done;
                ++skipped;
                // A skipped project keeps its old outcome, so an earlier failure still counts as
                // one.
                if (line.value("status", "") != "imported") ++failed;
                progress.Show(done, failed, skipped);
                continue;
            }
            int fds[2];
            if (pipe2(fds, O_CLOEXEC) != 0) {
                std::cerr << "zvhost: cannot start a project: " << std::strerror(errno) << "\n";
                return 2;
            }
            // fork copies unwritten stdio buffers, and the child flushes its own before it exits;
            // without this the same text could come out twice.
            std::fflush(nullptr);
            const pid_t pid = fork();
            if (pid < 0) {
                std::cerr << "zvhost: cannot start a project: " << std::strerror(errno) << "\n";
                return 2;
            }
            if (pid == 0) {
                close(fds[0]);
                // Does not return, so the code below runs only in the batch.
                StartChild(o, default_plugin, projects[i], out_base, fds[1], memory_bytes, self);
            }
            setpgid(pid, pid);
            // The batch must give up its copy of the writing end, or the pipe would not report its
            // end after the child is gone, and one descriptor per project would stay open.
            close(fds[1]);
            // The read loops below empty the pipe and stop when nothing is there. A blocking read
            // would wait on one child while the limits of the others went unchecked.
            fcntl(fds[0], F_SETFL, O_NONBLOCK);
            Running r;
            r.pid = pid;
            r.fd = fds[0];
            r.index = i;
            r.out_base = out_base;
            r.start = Clock::now();
            r.memory_bytes = memory_bytes;
            running.push_back(std::move(r));
        }
        std::vector<struct pollfd> polls;
        for (const Running& r : running) polls.push_back({r.fd, POLLIN, 0});
        // Wakes up early for output, and after 20 ms at the latest, so that limits and ended
        // children are looked at even when all pipes are silent.
        poll(polls.data(), polls.size(), 20);
        // k moves on only past a child that is still running; erasing an ended one brings the next
        // into its place.
        for (size_t k = 0; k < running.size();) {
            Running& r = running[k];
            char buffer[65536];
            for (;;) {
                const ssize_t n = read(r.fd, buffer, sizeof buffer);
                if (n <= 0) break;
                // The line is all the batch needs; anything past it is dropped.
                if (r.text.size() < (64u << 20)) r.text.append(buffer, static_cast<size_t>(n));
            }
            const long rss = ResidentKb(r.pid);
            r.peak_kb = std::max(r.peak_kb, rss);
            // Once a limit has been noted, the child is not judged again, so the first reason
            // stands.
            if (!r.timed_out && !r.over_memory) {
                if (rss * 1024LL > r.memory_bytes) {
                    r.over_memory = true;
                    kill(-r.pid, SIGKILL);
                } else if (std::chrono::duration<double>(Clock::now() - r.start).count() >
                           b.timeout_s) {
                    r.timed_out = true;
                    kill(-r.pid, SIGKILL);
                }
            }
            int status = 0;
            struct rusage usage;
            std::memset(&usage, 0, sizeof usage);
            // Does not wait; it collects the child only if it has ended, along with the resource
            // figures of that child alone.
            const pid_t w = wait4(r.pid, &status, WNOHANG, &usage);
            if (w != r.pid) {
                ++k;
                continue;
            }
            // The child may have written its line between the read above and its end, so the pipe
            // is emptied once more after the child has been collected.
            for (;;) {
                const ssize_t n = read(r.fd, buffer, sizeof buffer);
                if (n <= 0) break;
                if (r.text.size() < (64u << 20)) r.text.append(buffer, static_cast<size_t>(n));
            }
            close(r.fd);
            kill(-r.pid, SIGKILL);  // whatever the project started goes with it
            const Json line = Finish(r, status, usage, projects[r.index], b.timeout_s);
            record(r.index, line, b.timeout_s, r.memory_bytes);
            ++done;
            if (line.value("status", "") != "imported") ++failed;
            progress.Show(done, failed, skipped);
            running.erase(running.begin() + static_cast<long>(k));
        }
    }
    progress.Show(done, failed, skipped, true);
    progress.Finish();

    // Every output and record on the disk before the summary that names them.
    if (const int dir_fd = open(out_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir_fd >= 0) {
        // Flushes the whole file system that holds the output folder in one call.
        if (syncfs(dir_fd) != 0)
            std::cerr << "zvhost: cannot flush " << b.out
                      << " to the disk: " << std::strerror(errno) << "\n";
        close(dir_fd);
    }
    // Turned on again before the summary files are written.
    SetFlushEachOutput(true);

    // The summary: each project's line read back from its record, in order.
    SummaryWriter summary(o, out_dir, b.shard_n > 0 ? ShardSuffix(b.shard_k, b.shard_n) : "");
    // Counted afresh from the lines that go into the summary, so the exit status agrees with what
    // the summary says.
    size_t not_imported = 0;
    for (size_t i = 0; i < projects.size(); ++i) {
        if (const auto clash = clashes.find(i); clash != clashes.end()) {
            ++not_imported;
            summary.Add(clash->second);
            continue;
        }
        std::ifstream in(fs::u8path(RecordPath(base_of(i))), std::ios::binary);
        Json line;
        try {
            // A missing or broken record throws here and becomes an error line, so each listed
            // project still has its place in the summary.
            line = Json::parse(in)["line"];
        } catch (const std::exception&) {
            line = OrderedLine(Json{{"path", projects[i]},
                                    {"status", "error"},
                                    {"detail", "its record could not be read back"}});
        }
        if (line.value("status", "") != "imported") ++not_imported;
        summary.Add(line);
    }
    if (!summary.Finish(&error)) {
        std::cerr << "zvhost: " << error << "\n";
        return 2;
    }
    return not_imported == 0 ? 0 : 1;
}

#endif

}  // namespace zvhost
