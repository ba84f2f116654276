// The batch's summary files, written as the projects' lines stream past in
// path order: summary.jsonl and summary.csv line by line, the media table and
// the relink map from what the lines name, and the index page.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "options.h"

namespace zvhost {

// The keys of a summary line in their order. summary.csv has a column for
// each but the last, the project's media, which the media table carries.
inline constexpr const char* kSummaryKeys[] = {"path",
                                               "header_version",
                                               "status",
                                               "result",
                                               "result_name",
                                               "detail",
                                               "clips",
                                               "layers",
                                               "footage",
                                               "placeholders",
                                               "effects_not_carried",
                                               "markers",
                                               "missing",
                                               "warnings",
                                               "time_s",
                                               "peak_memory_kb",
                                               "outputs",
                                               "output_errors",
                                               "media"};
inline constexpr size_t kSummaryCsvColumns = std::size(kSummaryKeys) - 1;

// ".shard-K-of-N", the suffix of a shard's own summary files.
std::string ShardSuffix(int k, int n);

// A file written as it goes under a temporary name beside its own, and
// renamed to its name only when it is whole.
class StreamedFile {
public:
    StreamedFile() = default;
    ~StreamedFile();
    StreamedFile(const StreamedFile&) = delete;
    StreamedFile& operator=(const StreamedFile&) = delete;
    bool Open(const std::filesystem::path& path, std::string* error);
    void Put(const std::string& text);
    bool Commit(std::string* error);  // flushed, synced and renamed

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    std::string temp_;
    bool failed_ = false;
};

class IndexPage;

class SummaryWriter {
public:
    SummaryWriter(const Options& options, const std::filesystem::path& out_dir, std::string suffix);
    ~SummaryWriter();
    void Add(const nlohmann::ordered_json& line);
    bool Finish(std::string* error);

private:
    struct Media {
        size_t projects = 0;
        std::vector<uint32_t> names;  // the projects, by their number in paths_
        bool found = false;
        std::set<std::string> where;
        std::set<std::string> reasons;
    };
    const Options& options_;
    std::filesystem::path out_dir_;
    std::string suffix_;
    std::string error_;
    StreamedFile jsonl_;
    StreamedFile csv_;
    std::unique_ptr<IndexPage> index_;
    std::map<std::string, Media> media_;
    // Every project's path once, end to end, and where each begins: the
    // media table names them without a string of its own for each.
    std::string paths_;
    std::vector<size_t> path_starts_;
};

// zvhost batch --merge OUTDIR: the shards' summaries joined into one.
int MergeShards(const Options& options);

}  // namespace zvhost
