// Finding the local file for a path that a project names: the project was
// written on another machine ("C:\Media\beach.avi", "Macintosh HD:Media:x.mov"),
// so the path is first mapped (a prefix of the project's path to a local
// folder), and when the mapped path is absent the file is looked for by its
// name under the media roots. Letter case is ignored (ASCII letters) on file
// systems that keep it.
//
// Each folder that a mapped path passes through is listed at most once per
// run, and the roots are walked once: thousands of lookups in a folder of a
// hundred thousand files cost one listing of it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "media/media_probe.h"

namespace zvh {

struct MediaMapRule {
    std::string from;  // as the project writes it
    std::string to;    // a local folder
};

struct LookupTrace {
    std::string mapped;               // where a map rule put the path; empty: no rule applied
    std::vector<std::string> roots;   // roots searched by the file's name (in order)
    std::string file;                 // the entry found; empty: none
    std::vector<std::string> others;  // other entries that match as well, in byte order
    bool codepage_bytes = false;      // found by the name's code-page bytes, not its UTF-8
    MediaProblem problem = MediaProblem::kNone;  // kNone: a regular file that is not empty
    std::string detail;
};

// A project path split into its components, whatever its platform's
// separators: "C:\Media\a.avi" -> {"C:", "Media", "a.avi"},
// "Disk:Media:a.mov" -> {"Disk", "Media", "a.mov"}, "/Volumes/x" -> {"Volumes", "x"}.
// "." is dropped and ".." takes away the component before it, never the
// drive or volume a path starts with: "C:\Media\.\sub\..\a.avi" is
// {"C:", "Media", "a.avi"}, and no path climbs above its start.
// With a double-byte code page, the path is that code page's bytes: the
// second byte of a character is never taken for a separator.
std::vector<std::string> PathComponents(const std::string& path, int32_t codepage = 1252);

class MediaFinder {
public:
    void Configure(std::vector<std::string> roots, std::vector<MediaMapRule> maps);
    bool active() const { return !roots_.empty() || !maps_.empty(); }
    const std::vector<std::string>& roots() const { return roots_; }

    // Where the path leads, and whether what is there can be opened as a file.
    // The path as UTF-8 is looked for first; when nothing is there, the same
    // path as the project's bytes in its code page (codepage_path, if it
    // differs), and the trace says which form was found.
    LookupTrace Find(const std::string& project_path, const std::string& codepage_path = "",
                     int32_t codepage = 1252);

    // Entries under the media roots that the walk passed over: folders that
    // could not be listed, entries that vanished while it ran.
    int64_t skipped() const { return skipped_; }

private:
    struct Folder {           // a folder met by the walk of the roots
        int32_t parent = -1;  // -1: directly in the root
        std::string name;     // lower-case
        int32_t depth = 1;    // folders from the root down to this one, itself included
    };
    struct Entry {
        std::string path;
        uint32_t root = 0;
        int32_t folder = -1;  // the folder it is in; -1: the root itself
    };
    struct Listing {           // one folder of a mapped path, listed once
        int error = 0;         // errno of the listing; 0: listed
        bool complete = true;  // false: cut at the limit of names held
        std::unordered_map<std::string, std::string> by_lower;  // lower-case -> first in byte order
        // lower-case -> every name of it, where more than one differ in case
        std::unordered_map<std::string, std::vector<std::string>> variants;
    };
    enum class Step { kFound, kMissing, kBlocked };

    LookupTrace FindParts(const std::string& project_path, const std::vector<std::string>& parts);
    Step Resolve(const std::string& base, const std::vector<std::string>& components,
                 std::string* out, LookupTrace* trace, std::vector<std::string>* others);
    void OtherCases(const std::string& folder, const std::string& chosen,
                    std::vector<std::string>* others);
    const Listing& ListingOf(const std::string& folder);
    static std::string ScanFor(const std::string& folder, const std::string& lower);
    void IndexRoots();
    void IndexRoot(uint32_t root);
    size_t CommonFolders(const Entry& entry, const std::vector<std::string>& lower) const;

    std::vector<std::string> roots_;
    std::vector<MediaMapRule> maps_;
    std::vector<std::vector<std::string>> map_from_;  // lower-case components of each rule
    std::unordered_map<std::string, Listing> listings_;
    size_t listed_names_ = 0;  // in all listings
    bool indexed_ = false;
    std::vector<Folder> folders_;
    std::unordered_multimap<std::string, Entry> by_name_;  // lower-case file name -> entries
    size_t indexed_entries_ = 0;
    int64_t skipped_ = 0;
    int64_t too_deep_ = 0;   // folders not entered: at the depth limit
    bool too_many_ = false;  // the walk stopped at the limit of entries
};

}  // namespace zvh
