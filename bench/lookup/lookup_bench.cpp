// lookup_bench: how long zvhost takes to find a project's files in one folder
// of many files. The project names LOOKUPS files under C:\Media; the folder,
// mapped to C:\Media and also given as the media root, holds FILES empty
// files. Half of the names are there in other letter case (found through the
// folder's listing: empty files, never probed), half are not there at all
// (looked for in the folder and then by name under the root). The same
// project with a map rule that none of its paths match gives the import's
// own time; the difference is the time of the lookups.
//
//     lookup_bench [--files 100000] [--lookups 500] [--work DIR] [--zvhost PATH]
//                  [--runs 3] [--goal-ms 1000]
//
// Prints the times and checks the report (every name's reason); exits 1 when
// the report is wrong or the lookups take longer than the goal.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "project_builder.h"

namespace {

namespace fs = std::filesystem;

struct Settings {
    int files = 100000;
    int lookups = 500;
    int runs = 3;
    double goal_ms = 1000;
    std::string work;
    std::string zvhost;
};

std::string Number(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%06d", n);
    return text;
}

// The project names "Clip N.AVI" (the folder has "clip N.avi") for even N and
// "Gone N.avi" (not there) for odd N.
std::string ProjectName(int i) {
    return (i % 2 == 0 ? "C:\\Media\\Clip " : "C:\\Media\\Gone ") + Number(i) +
           (i % 2 == 0 ? ".AVI" : ".avi");
}

std::string Project(int lookups) {
    vljw::ProjectBuilder p(5, "PWIN");
    p.Settings(30, 720, 480, 30);
    for (int i = 0; i < lookups; ++i) {
        const int32_t id = i + 1;
        vljw::FileSpec& f = p.AddFile(id, "AVI ", 1);
        f.file_name = ProjectName(i);
        vljw::ClipSpec& c = p.AddClip(100 + id, id);
        c.in_point = 0;
        c.out_point = 30;
        c.duration = 60;
        c.source_range = true;
        p.AddBinItem(100 + id, "clip " + std::to_string(id));
        p.Track("TRAK", 1).clips.push_back({100 + id, 30 * i, 30 * i + 30, ""});
    }
    return p.Build();
}

// The folder of `files` empty files, made once and kept: "clip N.avi" for
// every N below `files`.
bool MakeFolder(const std::string& folder, int files) {
    const std::string done = folder + "/.complete";
    if (fs::exists(done)) return true;
    fs::create_directories(folder);
    for (int i = 0; i < files; ++i) {
        std::ofstream(folder + "/clip " + Number(i) + ".avi");
    }
    std::ofstream mark(done);
    return static_cast<bool>(mark);
}

struct Run {
    double ms = 0;
    int status = -1;
    std::string out;
};

Run RunZvhost(const std::vector<std::string>& args, const std::string& out_path) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        std::FILE* out = std::freopen(out_path.c_str(), "w", stdout);
        std::FILE* err = std::freopen("/dev/null", "w", stderr);
        if (out == nullptr || err == nullptr) _exit(127);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Run run;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::ifstream in(out_path);
    std::stringstream text;
    text << in.rdbuf();
    run.out = text.str();
    return run;
}

// What is wrong with the report; empty when every name has its reason.
std::string CheckReport(const std::string& out, const Settings& s, const std::string& folder) {
    const nlohmann::json doc = nlohmann::json::parse(out, nullptr, false);
    if (doc.is_discarded() || !doc.contains("report")) return "no JSON document";
    const nlohmann::json& placeholders = doc["report"]["placeholders"];
    if (placeholders.size() != static_cast<size_t>(s.lookups))
        return std::to_string(placeholders.size()) + " placeholders";
    for (const nlohmann::json& p : placeholders) {
        const std::string path = p.value("path", "");
        const bool there = path.find("\\Clip ") != std::string::npos &&
                           std::stoi(path.substr(path.size() - 10, 6)) < s.files;
        const std::string reason = p.value("reason", "");
        if (there && (reason != "empty" || !p["file"].is_string() ||
                      fs::path(p["file"].get<std::string>()).parent_path() != fs::path(folder))) {
            return path + ": " + p.dump();
        }
        if (!there && reason != "absent") return path + ": " + p.dump();
    }
    return "";
}

std::string SelfFolder(const char* argv0) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string from = self.empty() ? argv0 : self;
    const size_t cut = from.find_last_of('/');
    return cut == std::string::npos ? "." : from.substr(0, cut);
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--files") {
            s.files = std::atoi(value.c_str());
        } else if (key == "--lookups") {
            s.lookups = std::atoi(value.c_str());
        } else if (key == "--runs") {
            s.runs = std::atoi(value.c_str());
        } else if (key == "--goal-ms") {
            s.goal_ms = std::atof(value.c_str());
        } else if (key == "--work") {
            s.work = value;
        } else if (key == "--zvhost") {
            s.zvhost = value;
        } else {
            std::fprintf(stderr, "lookup_bench: unknown option %s\n", key.c_str());
            return 2;
        }
    }
    if (argc % 2 == 0 || s.files < 0 || s.lookups < 1 || s.runs < 1) {
        std::fprintf(stderr,
                     "usage: lookup_bench [--files N] [--lookups N] [--runs N] [--goal-ms MS] "
                     "[--work DIR] [--zvhost PATH]\n");
        return 2;
    }
    if (s.zvhost.empty()) s.zvhost = SelfFolder(argv[0]) + "/zvhost";
    if (s.work.empty()) s.work = SelfFolder(argv[0]) + "/../lookup-bench-data";
    fs::create_directories(s.work);
    const std::string folder = fs::absolute(s.work).string() + "/folder-" + std::to_string(s.files);
    if (!MakeFolder(folder, s.files)) {
        std::fprintf(stderr, "lookup_bench: cannot make %s\n", folder.c_str());
        return 2;
    }
    const std::string project = s.work + "/lookups-" + std::to_string(s.lookups) + ".vlj";
    {
        std::ofstream out(project, std::ios::binary);
        out << Project(s.lookups);
    }
    const std::string out_path = s.work + "/out.json";
    double bare = 1e300;
    double with = 1e300;
    for (int r = 0; r < s.runs; ++r) {
        // A rule that no path matches: the media library is loaded as for the
        // lookups, and every name ends at once.
        const Run base = RunZvhost(
            {s.zvhost, "import", "--json", "--map", "C:\\Elsewhere=" + s.work, project}, out_path);
        if (base.status != 0) {
            std::fprintf(stderr, "lookup_bench: zvhost without lookups exited with %d\n",
                         base.status);
            return 1;
        }
        bare = std::min(bare, base.ms);
        const Run run = RunZvhost({s.zvhost, "import", "--json", "--map", "C:\\Media=" + folder,
                                   "--media-root", folder, project},
                                  out_path);
        if (run.status != 0) {
            std::fprintf(stderr, "lookup_bench: zvhost exited with %d\n", run.status);
            return 1;
        }
        const std::string wrong = CheckReport(run.out, s, folder);
        if (!wrong.empty()) {
            std::fprintf(stderr, "lookup_bench: wrong report: %s\n", wrong.c_str());
            return 1;
        }
        with = std::min(with, run.ms);
    }
    const double lookups_ms = std::max(0.0, with - bare);
    std::printf(
        "lookup_bench: %d lookups (%d in other letter case, %d absent) in a folder of %d "
        "files, fastest of %d runs\n",
        s.lookups, (s.lookups + 1) / 2, s.lookups / 2, s.files, s.runs);
    std::printf("  zvhost import, no path mapped  %9.1f ms\n", bare);
    std::printf("  zvhost import with --map, root %9.1f ms\n", with);
    std::printf("  the lookups                    %9.1f ms (%.3f ms a lookup)\n", lookups_ms,
                lookups_ms / s.lookups);
    const bool pass = lookups_ms <= s.goal_ms;
    std::printf("  %s  the lookups within %.0f ms\n", pass ? "PASS" : "FAIL", s.goal_ms);
    return pass ? 0 : 1;
}
