/*
 * Turns a project's path into a local file and a verdict on it. PathComponents cuts the path up;
 * Find then tries the longest matching map rule, or a path starting with / as it stands, and
 * follows it down the disk with Resolve. If that finds nothing, it looks the file name up in an
 * index of the media roots. Classify judges whichever entry was chosen. Configure must come first,
 * as it fills the rules and roots; the index is built by the first Find that needs it and kept
 * until the next Configure.
 */
#include "media_lookup.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <tuple>

#include "text_rules.h"

namespace zvh {
namespace {

namespace fs = std::filesystem;

// A media root is walked once per host; these bound the walk of a huge or
// deeply nested folder.
constexpr size_t kMaxIndexedEntries = 1000000;
// Entries directly in a root have depth 0; those at depth 64 are still indexed, but folders there
// are not entered.
constexpr int kMaxIndexDepth = 64;

// A letter and colon followed by anything but a slash or backslash is no drive: D:Media:x.mov is
// cut at its colons, with D as the disk.
bool IsDriveStart(const std::string& p) {
    return p.size() >= 2 && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) &&
           p[1] == ':' && (p.size() == 2 || p[2] == '\\' || p[2] == '/');
}

std::vector<std::string> Split(const std::string& text, const char* separators) {
    std::vector<std::string> parts;
    std::string part;
    for (const char c : text) {
        if (std::strchr(separators, c) != nullptr) {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

std::vector<std::string> Lower(std::vector<std::string> parts) {
    for (std::string& p : parts) p = LowerAscii(p);
    return parts;
}

// Looks at the link itself, not its target: a dangling link counts as there, and Classify then
// gives the reason it cannot be used.
bool EntryExists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// base/components, each component matched exactly or else ignoring letter
// case (the first such name in byte order); false when one is not there.
bool Resolve(const fs::path& base, const std::vector<std::string>& components, fs::path* out) {
    fs::path at = base;
    for (const std::string& name : components) {
        if (name == "." || name == "..") return false;  // a project path never climbs out
        fs::path exact = at / fs::u8path(name);
        if (EntryExists(exact)) {
            at = exact;
            continue;
        }
        const std::string wanted = LowerAscii(name);
        std::string best;
        std::error_code ec;
        for (fs::directory_iterator it(at, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec)) {
            const std::string entry = it->path().filename().u8string();
            // Directory order is not fixed, so the smallest name wins whatever the order: for
            // BEACH.avi, Beach.avi is taken over beach.AVI, as B sorts before b.
            if (LowerAscii(entry) == wanted && (best.empty() || entry < best)) best = entry;
        }
        if (best.empty()) return false;
        at /= fs::u8path(best);
    }
    *out = at;
    return true;
}

// Whether the entry at p can be opened as a media file; the reason otherwise.
void Classify(const fs::path& p, LookupTrace* trace) {
    trace->file = p.u8string();
    std::error_code ec;
    const fs::file_status status = fs::status(p, ec);
    if (ec) {
        trace->problem = MediaProblem::kUnreadable;
        trace->detail = "cannot be read: " + ec.message();
        return;
    }
    if (fs::is_directory(status)) {
        trace->problem = MediaProblem::kNotAFile;
        trace->detail = "a folder of that name, not a file";
        return;
    }
    if (!fs::is_regular_file(status)) {
        // A pipe would block the probe until someone writes to it.
        trace->problem = MediaProblem::kNotAFile;
        trace->detail = "not a regular file (a pipe, device or socket)";
        return;
    }
    // A size that cannot be read is no verdict; the attempt to open the file decides.
    const uintmax_t size = fs::file_size(p, ec);
    if (!ec && size == 0) {
        trace->problem = MediaProblem::kEmpty;
        trace->detail = "the file is empty (0 bytes)";
        return;
    }
    int err = 0;
    if (!CanOpenToRead(trace->file, &err)) {
        trace->problem = MediaProblem::kUnreadable;
        trace->detail = std::string("cannot be read: ") + std::strerror(err);
        return;
    }
    trace->problem = MediaProblem::kNone;
}

}  // namespace

// The order of the tests matters: a path that starts with / and holds no backslash is cut only at
// slashes, so a colon stays part of the name.
std::vector<std::string> PathComponents(const std::string& path) {
    if (path.find('\\') != std::string::npos || IsDriveStart(path)) return Split(path, "\\/");
    if (!path.empty() && path[0] == '/') return Split(path, "/");
    if (path.find(':') != std::string::npos) return Split(path, ":");
    return Split(path, "/");
}

void MediaFinder::Configure(std::vector<std::string> roots, std::vector<MediaMapRule> maps) {
    roots_ = std::move(roots);
    maps_ = std::move(maps);
    map_from_.clear();
    for (const MediaMapRule& rule : maps_) map_from_.push_back(Lower(PathComponents(rule.from)));
    // The old index belongs to the old roots; resetting only the flag would leave its entries
    // beside the new ones.
    indexed_ = false;
    by_name_.clear();
}

void MediaFinder::IndexRoots() {
    // Set before the walk, so a walk that stops early is not repeated; files added later stay
    // unknown until Configure.
    indexed_ = true;
    size_t count = 0;
    for (size_t r = 0; r < roots_.size(); ++r) {
        std::error_code ec;
        fs::recursive_directory_iterator it(fs::u8path(roots_[r]),
                                            fs::directory_options::skip_permission_denied, ec);
        for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
            // The count runs over all roots together, and passing the limit leaves the later roots
            // unindexed.
            if (++count > kMaxIndexedEntries) return;
            if (it.depth() >= kMaxIndexDepth) it.disable_recursion_pending();
            // Folders get an entry too, which is why Find asks for a regular file.
            Entry entry;
            entry.path = it->path().u8string();
            entry.root = r;
            const fs::path relative = it->path().lexically_relative(fs::u8path(roots_[r]));
            // For root /m, the file /m/Media/Trip/a.avi gives media and trip.
            for (const fs::path& part : relative.parent_path()) {
                entry.folders.push_back(LowerAscii(part.u8string()));
            }
            by_name_.emplace(LowerAscii(it->path().filename().u8string()), std::move(entry));
        }
    }
}

LookupTrace MediaFinder::Find(const std::string& project_path) {
    LookupTrace trace;
    const std::vector<std::string> parts = PathComponents(project_path);
    const std::vector<std::string> lower = Lower(parts);

    // The longest rule whose components begin the path.
    size_t best_rule = maps_.size();
    size_t best_length = 0;
    for (size_t i = 0; i < maps_.size(); ++i) {
        const std::vector<std::string>& from = map_from_[i];
        // Whole components are compared, so a rule for C:\Med does not touch C:\Media. Of two
        // equally long rules the first stays, and a rule with no components never applies.
        if (from.empty() || from.size() > lower.size() || from.size() <= best_length) continue;
        if (std::equal(from.begin(), from.end(), lower.begin())) {
            best_rule = i;
            best_length = from.size();
        }
    }
    if (best_rule < maps_.size()) {
        // Taken from parts, not lower, so that Resolve can try the name's own letter case first.
        const std::vector<std::string> rest(parts.begin() + static_cast<long>(best_length),
                                            parts.end());
        fs::path mapped = fs::u8path(maps_[best_rule].to);
        for (const std::string& part : rest) mapped /= fs::u8path(part);
        trace.mapped = mapped.u8string();
        fs::path found;
        if (Resolve(fs::u8path(maps_[best_rule].to), rest, &found)) {
            Classify(found, &trace);
            // An entry found here ends the search even if Classify refused it: an empty file at
            // the mapped path is not replaced by one from the roots.
            return trace;
        }
    } else if (!project_path.empty() && project_path[0] == '/' && !parts.empty()) {
        // A path of this system's own form is tried as it stands.
        trace.mapped = project_path;
        fs::path found;
        if (Resolve(fs::u8path("/"), parts, &found)) {
            Classify(found, &trace);
            return trace;
        }
    }

    trace.problem = MediaProblem::kAbsent;
    const std::string at_mapped = trace.mapped.empty() ? "" : "no file at the mapped path";
    if (parts.empty() || roots_.empty()) {
        trace.detail = !at_mapped.empty()
                           ? at_mapped
                           : "no map rule applies to the path and no media root is given";
        return trace;
    }
    trace.roots = roots_;
    trace.detail = (at_mapped.empty() ? "no file" : at_mapped + ", and none") +
                   " of that name under the media roots";
    if (!indexed_) IndexRoots();
    // Of the entries of that name: a regular file before anything else, then
    // the one whose folders end like the project's, then the first root, the
    // shallowest and the first path.
    const auto range = by_name_.equal_range(lower.back());
    const Entry* best = nullptr;
    std::tuple<int, size_t, size_t, size_t, std::string> best_key;
    for (auto it = range.first; it != range.second; ++it) {
        const Entry& e = it->second;
        std::error_code ec;
        const bool regular = fs::is_regular_file(fs::status(fs::u8path(e.path), ec));
        size_t common = 0;
        // Counts equal folders from the innermost outwards, leaving out the file name. For
        // C:\Media\Trip\a.avi and the folders old, media, trip it matches trip and media, stops at
        // old against c:, and gives 2.
        while (common < e.folders.size() && common + 1 < lower.size() &&
               e.folders[e.folders.size() - 1 - common] == lower[lower.size() - 2 - common]) {
            ++common;
        }
        // Smaller is better: negate what should be large.
        auto key = std::make_tuple(regular ? 0 : 1, static_cast<size_t>(SIZE_MAX - common), e.root,
                                   e.folders.size(), e.path);
        if (best == nullptr || key < best_key) {
            best = &e;
            best_key = key;
        }
    }
    if (best == nullptr) return trace;
    Classify(fs::u8path(best->path), &trace);
    return trace;
}

}  // namespace zvh
