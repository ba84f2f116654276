// Finding the local file for a path that a project names: the project was
// written on another machine ("C:\Media\beach.avi", "Macintosh HD:Media:x.mov"),
// so the path is first mapped (a prefix of the project's path to a local
// folder), and when the mapped path is absent the file is looked for by its
// name under the media roots. Letter case is ignored (ASCII letters) on file
// systems that keep it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "media_probe.h"

namespace zvh {

struct MediaMapRule {
    std::string from;  // as the project writes it
    std::string to;    // a local folder
};

struct LookupTrace {
    std::string mapped;              // where a map rule put the path; empty: no rule applied
    std::vector<std::string> roots;  // roots searched by the file's name (in order)
    std::string file;                // the entry found; empty: none
    MediaProblem problem = MediaProblem::kNone;  // kNone: a regular file that is not empty
    std::string detail;
};

// A project path split into its components, whatever its platform's
// separators: "C:\Media\a.avi" -> {"C:", "Media", "a.avi"},
// "Disk:Media:a.mov" -> {"Disk", "Media", "a.mov"}, "/Volumes/x" -> {"Volumes", "x"}.
std::vector<std::string> PathComponents(const std::string& path);

class MediaFinder {
public:
    void Configure(std::vector<std::string> roots, std::vector<MediaMapRule> maps);
    bool active() const { return !roots_.empty() || !maps_.empty(); }
    const std::vector<std::string>& roots() const { return roots_; }

    // Where the path leads, and whether what is there can be opened as a file.
    LookupTrace Find(const std::string& project_path);

private:
    struct Entry {
        std::string path;
        size_t root = 0;
        std::vector<std::string> folders;  // lower-case folder names from the root down
    };
    void IndexRoots();

    std::vector<std::string> roots_;
    std::vector<MediaMapRule> maps_;
    std::vector<std::vector<std::string>> map_from_;  // lower-case components of each rule
    bool indexed_ = false;
    std::multimap<std::string, Entry> by_name_;  // lower-case file name -> entries
};

}  // namespace zvh
