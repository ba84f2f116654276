#include "media/media_lookup.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <tuple>

#include "text/text_rules.h"

namespace zvh {
namespace {

namespace fs = std::filesystem;

// A media root is walked once per host; these bound the walk of a huge or
// deeply nested folder.
constexpr size_t kMaxIndexedEntries = 1000000;
constexpr int32_t kMaxIndexDepth = 64;

// The second byte of a double-byte character is never a separator, whatever
// its value ('\\' is a second byte in code page 932).
bool IsLeadAt(const std::string& text, size_t i, int32_t codepage) {
    return HasLeadBytes(codepage) && i + 1 < text.size() &&
           IsLeadByteIn(codepage, static_cast<uint8_t>(text[i]));
}

bool HasSeparator(const std::string& text, char separator, int32_t codepage) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsLeadAt(text, i, codepage)) {
            ++i;
        } else if (text[i] == separator) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> Split(const std::string& text, const char* separators, int32_t codepage) {
    std::vector<std::string> parts;
    std::string part;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsLeadAt(text, i, codepage)) {
            part += c;
            part += text[++i];
        } else if (std::strchr(separators, c) != nullptr) {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// "." dropped, ".." taking the component before it away; the first `kept`
// components (a drive, a volume) stay whatever follows.
std::vector<std::string> Normalized(const std::vector<std::string>& parts, size_t kept) {
    std::vector<std::string> out;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        if (i >= kept && p == ".") continue;
        if (i >= kept && p == "..") {
            if (out.size() > kept) out.pop_back();
            continue;
        }
        out.push_back(p);
    }
    return out;
}

std::vector<std::string> Lower(std::vector<std::string> parts) {
    for (std::string& p : parts) p = LowerAscii(p);
    return parts;
}

std::string Join(const std::string& folder, const std::string& name) {
    return (fs::u8path(folder) / fs::u8path(name)).u8string();
}

// Whether the entry at p can be opened as a media file; the reason otherwise.
void Classify(const std::string& path, LookupTrace* trace) {
    trace->file = path;
    const fs::path p = fs::u8path(path);
    std::error_code ec;
    const fs::file_status status = fs::status(p, ec);
    if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory) {
        // There is an entry (the lookup found it), so it is a link to nothing.
        trace->problem = MediaProblem::kAbsent;
        trace->detail = "a link whose target does not exist";
        return;
    }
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

std::vector<std::string> PathComponents(const std::string& path, int32_t codepage) {
    // In UTF-8 (code page 1252 here: no lead bytes) no byte of a character is
    // a separator; in a double-byte code page a second byte may look like one.
    if (IsMacPath(path, codepage))
        return Normalized(Split(path, ":", codepage), 1);  // from the volume down
    const bool drive = path.size() >= 2 && path[0] != '/' && !IsLeadAt(path, 0, codepage) &&
                       path[1] == ':';  // "C:", "d:"
    if (drive || HasSeparator(path, '\\', codepage)) {
        // "C:\..." keeps its drive, "\\server\share\..." its server.
        const bool rooted = drive || path.compare(0, 2, "\\\\") == 0;
        return Normalized(Split(path, "\\/", codepage), rooted ? 1 : 0);
    }
    return Normalized(Split(path, "/", codepage), 0);
}

void MediaFinder::Configure(std::vector<std::string> roots, std::vector<MediaMapRule> maps) {
    roots_ = std::move(roots);
    maps_ = std::move(maps);
    map_from_.clear();
    for (const MediaMapRule& rule : maps_) map_from_.push_back(Lower(PathComponents(rule.from)));
    listings_.clear();
    listed_names_ = 0;
    indexed_ = false;
    folders_.clear();
    by_name_.clear();
    indexed_entries_ = 0;
    skipped_ = 0;
    too_deep_ = 0;
    too_many_ = false;
}

const MediaFinder::Listing& MediaFinder::ListingOf(const std::string& folder) {
    const auto known = listings_.find(folder);
    if (known != listings_.end()) return known->second;
    Listing& listing = listings_[folder];
    std::error_code ec;
    fs::directory_iterator it(fs::u8path(folder), ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        // The names held for all folders are bounded like the roots' index;
        // past that, a folder is searched afresh for each name.
        if (listed_names_ >= kMaxIndexedEntries) {
            listing.complete = false;
            break;
        }
        ++listed_names_;
        const std::string name = it->path().filename().u8string();
        const std::string lower = LowerAscii(name);
        std::string& best = listing.by_lower[lower];
        if (!best.empty()) {
            // Names that differ only in letter case: kept apart, they are few.
            std::vector<std::string>& all = listing.variants[lower];
            if (all.empty()) all.push_back(best);
            all.push_back(name);
        }
        if (best.empty() || name < best) best = name;
    }
    listing.error = ec ? ec.value() : 0;
    return listing;
}

// The first name in byte order in the folder that is `lower` in lower case;
// empty when none (for a folder too large to keep its listing).
std::string MediaFinder::ScanFor(const std::string& folder, const std::string& lower) {
    std::string best;
    std::error_code ec;
    fs::directory_iterator it(fs::u8path(folder), ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().u8string();
        if (LowerAscii(name) == lower && (best.empty() || name < best)) best = name;
    }
    return best;
}

// base/components, each component matched exactly or else ignoring letter
// case (the first such name in byte order). kBlocked: a folder on the way
// cannot be entered or listed, with the reason in *trace.
MediaFinder::Step MediaFinder::Resolve(const std::string& base,
                                       const std::vector<std::string>& components, std::string* out,
                                       LookupTrace* trace, std::vector<std::string>* others) {
    std::string at = base;
    for (size_t c = 0; c < components.size(); ++c) {
        const std::string& name = components[c];
        const bool last = c + 1 == components.size();
        const std::string exact = Join(at, name);
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(fs::u8path(exact), ec);
        if (!ec && fs::exists(status)) {
            if (last) OtherCases(at, name, others);
            at = exact;
            continue;
        }
        if (ec == std::errc::permission_denied) {
            trace->problem = MediaProblem::kUnreadable;
            trace->detail = "the folder " + at + " cannot be entered: " + ec.message();
            return Step::kBlocked;
        }
        if (ec && ec != std::errc::no_such_file_or_directory) return Step::kMissing;
        const Listing& listing = ListingOf(at);
        if (listing.error == EACCES) {
            trace->problem = MediaProblem::kUnreadable;
            trace->detail = "the folder " + at +
                            " cannot be listed to find the name in another letter case: " +
                            std::strerror(EACCES);
            return Step::kBlocked;
        }
        const std::string lower = LowerAscii(name);
        const auto found = listing.by_lower.find(lower);
        const std::string other = found != listing.by_lower.end() ? found->second
                                  : listing.complete              ? std::string()
                                                                  : ScanFor(at, lower);
        if (other.empty()) return Step::kMissing;
        if (last) OtherCases(at, other, others);
        at = Join(at, other);
    }
    *out = at;
    return Step::kFound;
}

// The names in the folder that differ from `chosen` only in letter case.
void MediaFinder::OtherCases(const std::string& folder, const std::string& chosen,
                             std::vector<std::string>* others) {
    const Listing& listing = ListingOf(folder);
    const auto found = listing.variants.find(LowerAscii(chosen));
    if (found == listing.variants.end()) return;
    std::vector<std::string> names = found->second;
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (name != chosen) others->push_back(Join(folder, name));
    }
}

void MediaFinder::IndexRoots() {
    indexed_ = true;
    for (uint32_t r = 0; r < roots_.size() && !too_many_; ++r) IndexRoot(r);
}

// The walk goes past whatever it cannot read or what vanishes under it, and
// counts it: a shared drive where others work, or "/" with its /proc.
void MediaFinder::IndexRoot(uint32_t r) {
    struct Pending {
        fs::path path;
        int32_t folder;
        int32_t depth;
    };
    std::vector<Pending> pending = {{fs::u8path(roots_[r]), -1, 0}};
    while (!pending.empty()) {
        const Pending at = std::move(pending.back());
        pending.pop_back();
        std::error_code ec;
        fs::directory_iterator it(at.path, ec);
        if (ec) {
            ++skipped_;
            continue;
        }
        for (const fs::directory_iterator end; it != end;) {
            if (indexed_entries_ >= kMaxIndexedEntries) {
                too_many_ = true;
                return;
            }
            // The listing's own record of the type: no look at the entry itself
            // where the file system gives it.
            std::error_code type_ec;
            const bool folder = !it->is_symlink(type_ec) && !type_ec && it->is_directory(type_ec);
            if (type_ec) {
                ++skipped_;  // gone between the listing and the look at it
            } else {
                ++indexed_entries_;
                const fs::path& path = it->path();
                const std::string name = path.filename().u8string();
                by_name_.emplace(LowerAscii(name), Entry{path.u8string(), r, at.folder});
                // Links to folders are not followed: a link to a folder above would loop.
                if (folder) {
                    if (at.depth + 1 > kMaxIndexDepth) {
                        ++too_deep_;
                    } else {
                        folders_.push_back({at.folder, LowerAscii(name), at.depth + 1});
                        pending.push_back(
                            {path, static_cast<int32_t>(folders_.size() - 1), at.depth + 1});
                    }
                }
            }
            it.increment(ec);
            if (ec) {
                ++skipped_;  // the listing broke off (the folder went away)
                break;
            }
        }
    }
}

// How many of the entry's folders, from its own upwards, are named like the
// folders of the project's path before its file name.
size_t MediaFinder::CommonFolders(const Entry& entry, const std::vector<std::string>& lower) const {
    size_t common = 0;
    for (int32_t f = entry.folder; f >= 0 && common + 1 < lower.size();
         f = folders_[static_cast<size_t>(f)].parent) {
        if (folders_[static_cast<size_t>(f)].name != lower[lower.size() - 2 - common]) break;
        ++common;
    }
    return common;
}

LookupTrace MediaFinder::Find(const std::string& project_path, const std::string& codepage_path,
                              int32_t codepage) {
    LookupTrace trace = FindParts(project_path, PathComponents(project_path));
    if (trace.problem != MediaProblem::kAbsent || codepage_path.empty() ||
        codepage_path == project_path) {
        return trace;
    }
    // Archives unpacked by old tools keep a name as its code page's bytes.
    LookupTrace raw = FindParts(codepage_path, PathComponents(codepage_path, codepage));
    if (raw.problem == MediaProblem::kAbsent) {
        trace.detail += "; nor by the name's bytes in code page " + std::to_string(codepage);
        return trace;
    }
    raw.codepage_bytes = true;
    return raw;
}

LookupTrace MediaFinder::FindParts(const std::string& project_path,
                                   const std::vector<std::string>& parts) {
    LookupTrace trace;
    const std::vector<std::string> lower = Lower(parts);

    // The longest rule whose components begin the path.
    size_t best_rule = maps_.size();
    size_t best_length = 0;
    for (size_t i = 0; i < maps_.size(); ++i) {
        const std::vector<std::string>& from = map_from_[i];
        if (from.empty() || from.size() > lower.size() || from.size() <= best_length) continue;
        if (std::equal(from.begin(), from.end(), lower.begin())) {
            best_rule = i;
            best_length = from.size();
        }
    }
    // Why the mapped path led nowhere, when a folder on the way stopped it.
    LookupTrace blocked;
    std::string found;
    if (best_rule < maps_.size()) {
        const std::vector<std::string> rest(parts.begin() + static_cast<long>(best_length),
                                            parts.end());
        std::string mapped = maps_[best_rule].to;
        for (const std::string& part : rest) mapped = Join(mapped, part);
        trace.mapped = mapped;
        if (Resolve(maps_[best_rule].to, rest, &found, &blocked, &trace.others) == Step::kFound) {
            Classify(found, &trace);
            return trace;
        }
    } else if (!project_path.empty() && project_path[0] == '/' && !parts.empty()) {
        // A path of this system's own form is tried as it stands.
        trace.mapped = project_path;
        if (Resolve("/", parts, &found, &blocked, &trace.others) == Step::kFound) {
            Classify(found, &trace);
            return trace;
        }
    }

    trace.problem = MediaProblem::kAbsent;
    const std::string at_mapped = trace.mapped.empty() ? "" : "no file at the mapped path";
    if (parts.empty() || roots_.empty()) {
        if (blocked.problem != MediaProblem::kNone) {
            trace.problem = blocked.problem;
            trace.detail = blocked.detail;
        } else {
            trace.detail = !at_mapped.empty()
                               ? at_mapped
                               : "no map rule applies to the path and no media root is given";
        }
        return trace;
    }
    trace.roots = roots_;
    if (!indexed_) IndexRoots();
    // Of the entries of that name: a regular file before anything else, then
    // the one whose folders end like the project's, then the first root, the
    // shallowest and the first path.
    const auto range = by_name_.equal_range(lower.back());
    const Entry* best = nullptr;
    std::tuple<int, size_t, uint32_t, int32_t, std::string> best_key;
    for (auto it = range.first; it != range.second; ++it) {
        const Entry& e = it->second;
        std::error_code ec;
        const bool regular = fs::is_regular_file(fs::status(fs::u8path(e.path), ec));
        const int32_t depth = e.folder < 0 ? 0 : folders_[static_cast<size_t>(e.folder)].depth;
        // Smaller is better: negate what should be large.
        auto key = std::make_tuple(regular ? 0 : 1,
                                   static_cast<size_t>(SIZE_MAX - CommonFolders(e, lower)), e.root,
                                   depth, e.path);
        if (best == nullptr || key < best_key) {
            best = &e;
            best_key = key;
        }
    }
    if (best != nullptr) {
        Classify(best->path, &trace);
        // Every other file of that name under the roots: the user may have
        // meant one of them.
        for (auto it = range.first; it != range.second; ++it) {
            if (&it->second != best) trace.others.push_back(it->second.path);
        }
        std::sort(trace.others.begin(), trace.others.end());
        return trace;
    }
    if (blocked.problem != MediaProblem::kNone) {
        trace.problem = blocked.problem;
        trace.detail = blocked.detail + "; no file of that name under the media roots";
    } else {
        trace.detail = (at_mapped.empty() ? "no file" : at_mapped + ", and none") +
                       " of that name under the media roots";
    }
    // Where the walk did not look, the file may still be.
    if (too_deep_ > 0) {
        trace.detail += " within " + std::to_string(kMaxIndexDepth) +
                        " folder levels: " + std::to_string(too_deep_) +
                        (too_deep_ == 1 ? " folder lies" : " folders lie") +
                        " below that depth limit and " + (too_deep_ == 1 ? "was" : "were") +
                        " not searched";
    }
    if (too_many_) {
        trace.detail += "; the roots hold more than " + std::to_string(kMaxIndexedEntries) +
                        " entries, and those past that limit were not searched";
    }
    if (skipped_ > 0) {
        trace.detail += "; " + std::to_string(skipped_) + (skipped_ == 1 ? " entry" : " entries") +
                        " under the roots could not be read and " +
                        (skipped_ == 1 ? "was" : "were") + " skipped";
    }
    return trace;
}

}  // namespace zvh
