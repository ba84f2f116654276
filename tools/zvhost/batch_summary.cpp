/*
 * Turns the batch's results, one JSON line per project, into summary tables, a media table,
 * relinking rules and the index page. SummaryWriter streams each project out as Add receives it
 * and keeps only the paths and the media in memory; Finish then searches the media roots for what
 * is missing, writes the tables that need the whole batch, and commits. Output goes through
 * StreamedFile, which writes beside the target and renames at the end, so a run that stops early
 * leaves the earlier files as they were. MergeShards replays the sorted lines of several shards
 * through the same writer.
 */
#include "batch_summary.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <queue>

#include "batch_index.h"
#include "zv_substitute.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace zvhost {

using Json = nlohmann::ordered_json;

// For 2 and 8 this gives ".shard-2-of-8", hence "summary.shard-2-of-8.jsonl"; MergeShards finds
// its inputs by that form, so the two must change together.
std::string ShardSuffix(int k, int n) {
    return ".shard-" + std::to_string(k) + "-of-" + std::to_string(n);
}

// Commit sets file_ to null, so this drops the temporary file only when the writing was given up.
StreamedFile::~StreamedFile() {
    if (file_ != nullptr) {
        std::fclose(file_);
        std::remove(temp_.c_str());
    }
}

bool StreamedFile::Open(const fs::path& path, std::string* error) {
    path_ = path.u8string();
#ifdef _WIN32
    temp_ = path_ + ".zvhost-batch.tmp";
    file_ = std::fopen(temp_.c_str(), "wb");
#else
    // In the target's own folder, so the rename stays within one file system; the process id keeps
    // two runs from sharing a name.
    temp_ = path_ + ".zvhost-" + std::to_string(getpid()) + ".tmp";
    // O_EXCL makes the open fail if the name already exists, a symbolic link included, rather than
    // write into it.
    const int fd = open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
        file_ = fdopen(fd, "wb");
        // Without a FILE to own it, the descriptor would stay open.
        if (file_ == nullptr) close(fd);
    }
#endif
    if (file_ == nullptr) {
        *error = "cannot write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Errors are kept for Commit, so callers need not check each write. After a failure, or when the
// file never opened, the text is dropped.
void StreamedFile::Put(const std::string& text) {
    if (file_ == nullptr || failed_) return;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
}

// Puts the finished file under its real name, or removes the temporary one and fails. A file that
// never opened returns false with error untouched.
bool StreamedFile::Commit(std::string* error) {
    if (file_ == nullptr) return false;
    bool ok = !failed_ && std::fflush(file_) == 0;
#ifndef _WIN32
    // The data must reach the disk before the rename, or a power cut could leave the final name on
    // an incomplete file.
    ok = ok && fsync(fileno(file_)) == 0;
#endif
    const int err = errno;
    // fclose stands first so that it runs even after an earlier failure; it can also report a late
    // write error itself.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (ok && std::rename(temp_.c_str(), path_.c_str()) == 0) return true;
    *error = "cannot write " + path_ + ": " + std::strerror(err != 0 ? err : errno);
    std::remove(temp_.c_str());
    return false;
}

namespace {

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string Csv(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        // A quote inside a quoted field is doubled: a"b is written as "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// Strings go out bare, as dump would add JSON quotes. Arrays join with "; ", and an object in an
// array stands for its "path": ["a",{"path":"b"}] gives "a; b".
std::string Field(const Json& v) {
    if (v.is_null()) return "";
    if (v.is_string()) return v.get<std::string>();
    if (v.is_array()) {
        std::string out;
        for (const Json& e : v) {
            if (!out.empty()) out += "; ";
            out += e.is_object() ? e.value("path", "") : Field(e);
        }
        return out;
    }
    return v.dump();
}

// The name of a path as the project writes it (Windows, Mac or POSIX), case
// folded for the search of candidates.
std::string FoldedName(const std::string& path) {
    // Cutting at all three separators on any platform gives "clip.avi" for "D:\Media\Clip.AVI",
    // "Disk:Media:Clip.AVI" and "/media/Clip.AVI" alike.
    const size_t cut = path.find_last_of("\\/:");
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// Normalises the text only, so "/a/b/../c" becomes "/a/c" and symbolic links stay unresolved. If
// no absolute path can be made, the given one is used.
std::string Absolute(const fs::path& p) {
    std::error_code ec;
    const fs::path a = fs::absolute(p, ec);
    return (ec ? p : a).lexically_normal().u8string();
}

// Empty when the path has no separator; Finish then makes no relinking rule, having no folder to
// map from.
std::string FolderOf(const std::string& path) {
    const size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

struct Candidate {
    std::string path;
    long long size = 0;
    bool probed = false;
    // Holds a duration only when probed is true.
    double seconds = 0;
    std::string why;  // not probed: why
};

// "/data/moved/lost.avi (1920078 bytes, 10.000 s)", or why it is no media.
std::string CandidateText(const Candidate& c) {
    std::string text = c.path + " (" + std::to_string(c.size) + " bytes";
    if (c.probed) {
        char seconds[48];
        std::snprintf(seconds, sizeof seconds, ", %.3f s", c.seconds);
        text += seconds;
    } else if (!c.why.empty()) {
        // With neither a duration nor a reason, as when this build cannot probe, the text gives
        // the size alone.
        text += ", " + c.why;
    }
    return text + ")";
}

}  // namespace

// A failed open is kept in error_ and stops the rest; Add may still be called, and Finish reports
// the failure.
SummaryWriter::SummaryWriter(const Options& o, const fs::path& out_dir, std::string suffix)
    : options_(o), out_dir_(out_dir), suffix_(std::move(suffix)) {
    if (!jsonl_.Open(out_dir_ / ("summary" + suffix_ + ".jsonl"), &error_)) return;
    if (!csv_.Open(out_dir_ / ("summary" + suffix_ + ".csv"), &error_)) return;
    std::string header;
    for (size_t i = 0; i < kSummaryCsvColumns; ++i)
        header += std::string(header.empty() ? "" : ",") + kSummaryKeys[i];
    csv_.Put(header + "\n");
    // A shard writes no index page; the merge, which has an empty suffix, writes one for the whole
    // batch.
    if (suffix_.empty()) {
        index_ = std::make_unique<IndexPage>();
        if (!index_->Open(out_dir_ / "index.html", &error_)) index_.reset();
    }
}

// Defined here, where IndexPage is complete, as destroying the pointer needs; batch_index.h itself
// includes batch_summary.h, so the header cannot include it in turn.
SummaryWriter::~SummaryWriter() = default;

void SummaryWriter::Add(const Json& line) {
    jsonl_.Put(line.dump() + "\n");
    std::string row;
    for (size_t i = 0; i < kSummaryCsvColumns; ++i) {
        const char* const key = kSummaryKeys[i];
        if (!row.empty()) row += ',';
        row += Csv(Field(line.contains(key) ? line[key] : Json()));
    }
    csv_.Put(row + "\n");
    if (index_) index_->AddProject(line);
    const std::string project = line.value("path", "");
    const auto number = static_cast<uint32_t>(path_starts_.size());
    // All project paths sit in one string, and a media entry keeps just a project's number. After
    // "a/x" and "b/yy", paths_ is "a/xb/yy" and path_starts_ is 0, 3. The start must be noted
    // before the path is appended.
    path_starts_.push_back(paths_.size());
    paths_ += project;
    std::set<std::string> seen;
    for (const Json& m : line.value("media", Json::array())) {
        const std::string path = m.value("path", "");
        if (path.empty()) continue;
        Media& media = media_[path];
        // A project that uses the same file several times counts once.
        if (seen.insert(path).second) {
            ++media.projects;
            media.names.push_back(number);
        }
        if (m.value("found", false)) {
            // One project that found the file is enough to make it found for the batch; Finish
            // then leaves out the reasons the others gave.
            media.found = true;
            if (m["where"].is_string()) media.where.insert(m["where"].get<std::string>());
        } else if (m["reason"].is_string()) {
            media.reasons.insert(m["reason"].get<std::string>());
            if (m["where"].is_string()) media.where.insert(m["where"].get<std::string>());
        }
    }
}

bool SummaryWriter::Finish(std::string* error) {
    if (!error_.empty()) {
        *error = error_;
        return false;
    }
    // Candidates for the missing files: files of the same name, case folded,
    // under the media roots; one walk of each root for the names wanted.
    std::map<std::string, std::vector<Candidate>> candidates;
    for (const auto& [path, media] : media_)
        if (!media.found) candidates[FoldedName(path)];
    if (!candidates.empty()) {
        for (const std::string& root : options_.media_roots) {
            std::error_code ec;
            fs::recursive_directory_iterator it(fs::u8path(root),
                                                fs::directory_options::skip_permission_denied, ec);
            // A root that cannot be opened is skipped, and the others are still searched.
            if (ec) continue;
            for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
                // An error while stepping ends the walk of this root but keeps the candidates
                // found so far.
                if (ec) break;
                if (!it->is_regular_file(ec)) continue;
                const auto c = candidates.find(FoldedName(it->path().filename().u8string()));
                if (c == candidates.end()) continue;
                Candidate found;
                found.path = it->path().u8string();
                found.size = static_cast<long long>(it->file_size(ec));
                // Probed as the host would open it, for its duration.
                if (ZVSUB_CanProbeMedia() != 0) {
                    const int32_t timeout =
                        options_.probe_timeout_ms >= 0 ? options_.probe_timeout_ms : 10000;
                    found.probed =
                        ZVSUB_ProbeMediaDuration(found.path.c_str(), timeout, &found.seconds) != 0;
                    if (!found.probed) found.why = ZVSUB_LastError();
                }
                c->second.push_back(std::move(found));
            }
        }
        // The walk follows no fixed order, so sorting keeps the output the same from run to run.
        for (auto& [name, list] : candidates)
            std::sort(list.begin(), list.end(),
                      [](const Candidate& a, const Candidate& b) { return a.path < b.path; });
    }

    StreamedFile media_csv;
    if (!media_csv.Open(out_dir_ / ("media" + suffix_ + ".csv"), error)) return false;
    media_csv.Put("path,projects,project_list,status,where,reason,candidates\n");
    // Relinking: a folder as the projects write it, and the local folder that
    // holds its files, where the batch saw them (found elsewhere by the
    // search, or a candidate that the host can open).
    std::map<std::string, std::map<std::string, size_t>> relink;
    Json media_rows = Json::array();
    for (const auto& [path, media] : media_) {
        std::string list, where, reasons, cands;
        for (const uint32_t n : media.names) {
            const size_t from = path_starts_[n];
            // A path ends where the next one starts; the last has no successor and ends with the
            // string.
            const size_t to = n + 1 < path_starts_.size() ? path_starts_[n + 1] : paths_.size();
            if (!list.empty()) list += "; ";
            list.append(paths_, from, to - from);
        }
        for (const std::string& w : media.where) where += (where.empty() ? "" : "; ") + w;
        for (const std::string& r : media.reasons) reasons += (reasons.empty() ? "" : "; ") + r;
        Json cand_rows = Json::array();
        if (!media.found) {
            for (const Candidate& c : candidates[FoldedName(path)]) {
                cands += (cands.empty() ? "" : "; ") + CandidateText(c);
                cand_rows.push_back(Json{{"path", c.path},
                                         {"size", c.size},
                                         {"seconds", c.probed ? Json(c.seconds) : Json()},
                                         {"text", CandidateText(c)}});
                // A rule only toward a file the host can open (where this
                // build can tell), found under its name as the search folds it.
                const bool usable = c.probed || ZVSUB_CanProbeMedia() == 0;
                // Each candidate is one vote for its folder. The rule chosen below is the folder
                // with the most votes.
                if (usable && !FolderOf(path).empty())
                    ++relink[FolderOf(path)][Absolute(fs::u8path(c.path).parent_path())];
            }
        } else {
            for (const std::string& w : media.where) {
                const fs::path local = fs::u8path(w);
                // Only an absolute path that ends in the same file name counts, since a folder
                // rule cannot express a renamed file.
                if (local.is_absolute() &&
                    FoldedName(local.filename().u8string()) == FoldedName(path) &&
                    !FolderOf(path).empty())
                    ++relink[FolderOf(path)][Absolute(local.parent_path())];
            }
        }
        const char* status = media.found ? "found" : "missing";
        media_csv.Put(Csv(path) + "," + std::to_string(media.projects) + "," + Csv(list) + "," +
                      status + "," + Csv(where) + "," + Csv(media.found ? "" : reasons) + "," +
                      Csv(cands) + "\n");
        if (index_) {
            media_rows.push_back(Json{{"path", path},
                                      {"projects", media.projects},
                                      {"status", status},
                                      {"where", where},
                                      {"reason", media.found ? "" : reasons},
                                      {"candidates", cand_rows}});
        }
    }
    if (!media_csv.Commit(error)) return false;

    StreamedFile relink_map;
    if (!relink_map.Open(out_dir_ / ("relink" + suffix_ + ".map"), error)) return false;
    relink_map.Put(
        "# Relinking rules, one FROM=TO a line: give this file to --map (zvhost import --map "
        "relink.map).\n");
    for (const auto& [from, tos] : relink) {
        // One rule per folder: the local folder that holds most of its files.
        auto best = tos.begin();
        // The strict comparison keeps the first of equals, in path order: with /a 2, /b 3 and /c
        // 3, the choice is /b.
        for (auto it = tos.begin(); it != tos.end(); ++it)
            if (it->second > best->second) best = it;
        // The "=" would make the split between FROM and TO ambiguous, so the folder is noted in a
        // comment line instead.
        if (from.find('=') != std::string::npos) {
            relink_map.Put("# not mapped, the folder's name holds '=': " + from + "\n");
            continue;
        }
        relink_map.Put(from + "=" + best->first + "\n");
        // The folders that lost stay in the map as comments, so a user can see the choice and
        // change it by hand.
        for (const auto& [to, n] : tos)
            if (to != best->first)
                relink_map.Put("# also " + std::to_string(n) + " of its files in " + to + "\n");
    }
    if (!relink_map.Commit(error)) return false;

    // The index comes last, so it is replaced only once the tables are in place. The files are
    // committed one by one: a failure here leaves those already renamed.
    if (!jsonl_.Commit(error) || !csv_.Commit(error)) return false;
    if (index_ && !index_->Finish(media_rows, error)) return false;
    return true;
}

namespace {

// One open shard with the line it stands on; path is that line's sort key.
struct ShardInput {
    std::ifstream in;
    std::string line;
    std::string path;
};

}  // namespace

// Returns 0 when every merged project was imported, 1 when some were not, and 2 when the merge
// itself failed. The search for missing media runs afresh with the media roots in o, not from the
// shards' media tables.
int MergeShards(const Options& o) {
    const fs::path out_dir = fs::u8path(o.batch.merge);
    std::error_code ec;
    if (!fs::is_directory(out_dir, ec)) {
        std::cerr << "zvhost: --merge " << o.batch.merge << " is not a batch's folder\n";
        return 2;
    }
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(out_dir, ec)) {
        const std::string name = e.path().filename().u8string();
        // The prefix keeps out "summary.jsonl", which the merge writes in this same folder, so it
        // can be run again; the ending keeps out unfinished ".tmp" files. The size test guards the
        // subtraction.
        if (name.rfind("summary.shard-", 0) == 0 && name.size() > 6 &&
            name.compare(name.size() - 6, 6, ".jsonl") == 0)
            files.push_back(e.path());
    }
    if (files.empty()) {
        std::cerr << "zvhost: --merge: " << o.batch.merge
                  << " holds no shard's summary (summary.shard-K-of-N.jsonl)\n";
        return 2;
    }
    std::sort(files.begin(), files.end());
    // Each shard's lines are in path order: a merge of sorted streams, one
    // line of each shard held at a time.
    std::vector<std::unique_ptr<ShardInput>> inputs;
    // Moves to the next line that parses and returns false at the end of the shard. Blank or
    // broken lines, such as one cut short, are passed over.
    auto advance = [](ShardInput& s) {
        s.path.clear();
        while (std::getline(s.in, s.line)) {
            if (s.line.empty()) continue;
            try {
                s.path = Json::parse(s.line).value("path", "");
            } catch (const std::exception&) {
                continue;
            }
            return true;
        }
        return false;
    };
    using Entry = std::pair<std::string, size_t>;
    // With std::greater the smallest path is on top, and equal paths come in the order of the
    // sorted files. Each shard has at most one entry.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
    for (const fs::path& f : files) {
        auto s = std::make_unique<ShardInput>();
        s->in.open(f, std::ios::binary);
        if (!s->in) {
            std::cerr << "zvhost: cannot read " << f.u8string() << "\n";
            return 2;
        }
        // inputs.size() is the place this shard takes on the next line, so the push to the heap
        // must come first.
        if (advance(*s)) heap.push({s->path, inputs.size()});
        inputs.push_back(std::move(s));
    }
    // Created after all inputs have opened, so an unreadable shard stops the merge before any
    // output is begun.
    SummaryWriter summary(o, out_dir, "");
    size_t not_imported = 0;
    std::string last;
    bool any = false;
    while (!heap.empty()) {
        // A copy, since pop destroys the entry on top.
        const Entry top = heap.top();
        heap.pop();
        ShardInput& s = *inputs[top.second];
        // Equal paths come out one after the other, so comparing with the last is enough to drop
        // duplicates: shards with a, c and b, c give a, b, c, with c from the first file. The flag
        // lets a first line with an empty path through, which would equal the initial last.
        if (!any || top.first != last) {
            const Json line = Json::parse(s.line);
            if (line.value("status", "") != "imported") ++not_imported;
            summary.Add(line);
        }
        any = true;
        last = top.first;
        // Overwrites s.line, so it must follow the use of the line above. A shard at its end is
        // not pushed again, which is how the loop finishes.
        if (advance(s)) heap.push({s.path, top.second});
    }
    std::string error;
    if (!summary.Finish(&error)) {
        std::cerr << "zvhost: " << error << "\n";
        return 2;
    }
    return not_imported == 0 ? 0 : 1;
}

}  // namespace zvhost
