// The same archive run as one batch and as four shards apart, merged: the
// same summary, media table and relink map; every project in one shard.
#include <gtest/gtest.h>

#include <set>

#include "batch_support.h"
#include "temp_files.h"

using batch_test::json;

namespace {

// Four of the 40 files (i = 4, 13, 22 and 31) hold only a header section, so the single run and
// the merge must both end with exit status 1.
TEST(BatchShards, FourShardsRunApartAndMergedGiveWhatOneRunGives) {
    NEED_NATIVE_BATCH();
    vlm_test::TempDir archive, one, four;
    for (int i = 0; i < 40; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "f%d/p%03d.vlj", i % 3, i);
        batch_test::WriteFile(archive.Path(name),
                              i % 9 == 4 ? std::string("[HEAD]\r\nV=PROJ\r\n")
                                         : batch_test::GeneratedProject(5 + i % 2, 4 + i, i + 1u));
    }
    const std::vector<std::string> common = {"--formats", "json,html", "--jobs", "2"};
    // The shared options come first and the archive last, so the runs differ only in their output
    // folder and shard.
    auto args = [&](const std::string& out, std::vector<std::string> more) {
        std::vector<std::string> a = common;
        a.insert(a.end(), {"--out", out});
        a.insert(a.end(), more.begin(), more.end());
        a.push_back(archive.path());
        return a;
    };
    ASSERT_EQ(batch_test::RunBatch(args(one.path(), {})).exit_code, 1);
    std::set<std::string> seen;
    size_t total = 0;
    // 1-based numbering, as a Slurm array of 1-4 gives it: 4/4 is the 0th.
    for (int k = 1; k <= 4; ++k) {
        const std::string shard = std::to_string(k) + "/4";
        const auto run = batch_test::RunBatch(args(four.path(), {"--shard", shard}));
        // A shard may hold none of the four files that fail, so 0 is accepted as well as 1.
        ASSERT_LE(run.exit_code, 1) << run.err;
        // With k = 4 the remainder is 0, which gives summary.shard-0-of-4.jsonl; 1 to 3 keep their
        // number.
        const std::string suffix = ".shard-" + std::to_string(k % 4) + "-of-4";
        const auto lines = batch_test::ReadJsonLines(four.Path("summary" + suffix + ".jsonl"));
        EXPECT_GT(lines.size(), 0u) << shard;
        // insert reports false for a path that an earlier shard already listed. Together with the
        // total of 40 below, this shows that no project is run twice or left out.
        for (const json& l : lines) EXPECT_TRUE(seen.insert(l["path"]).second) << l["path"];
        total += lines.size();
    }
    EXPECT_EQ(total, 40u);
    // The shards share one output folder, and only the merge may write the plain summary there.
    EXPECT_FALSE(std::filesystem::exists(four.Path("summary.jsonl")));
    const auto merged = vlm_test::RunZvhost({"batch", "--merge", four.path()});
    EXPECT_EQ(merged.exit_code, 1) << merged.err;

    std::vector<json> a, b;
    for (json& l : batch_test::ReadJsonLines(one.Path("summary.jsonl")))
        a.push_back(batch_test::Stable(l));
    for (json& l : batch_test::ReadJsonLines(four.Path("summary.jsonl")))
        b.push_back(batch_test::Stable(l));
    // Vectors compare element by element, so the merged lines must also stand in the single run's
    // order.
    EXPECT_EQ(a, b);
    for (const char* file : {"media.csv", "relink.map"}) {
        EXPECT_EQ(vlm_test::ReadFileBytes(one.Path(file)), vlm_test::ReadFileBytes(four.Path(file)))
            << file;
    }
    EXPECT_TRUE(std::filesystem::exists(four.Path("index.html")));
}

}  // namespace
