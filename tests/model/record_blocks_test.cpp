// The record blocks: records of mixed sizes and alignments carved one after
// another, as the importer asks for them.
#include "model/record_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Odd {
    char text[13];
};
struct Wide {
    int64_t value;
    char tail[3];
};

struct Carved {
    unsigned char* at;
    size_t size;
    size_t align;
};

// Every record is aligned for its type, zero-filled when it comes, and
// overlaps no other; a record larger than any block still comes whole.
TEST(RecordBlocks, MixedRecordsAreAlignedZeroFilledAndApart) {
    vlm::RecordBlocks blocks;
    std::vector<Carved> carved;
    const struct {
        size_t size;
        size_t align;
    } asks[] = {
        {1, 1},  {sizeof(Wide), alignof(Wide)}, {sizeof(Odd), alignof(Odd)}, {3, 1}, {24, 8},
        {5, 16}, {size_t{5} << 20, 8}};
    for (int round = 0; round < 3000; ++round) {
        for (const auto& ask : asks) {
            if (ask.size > (size_t{1} << 20) && round % 1000 != 0) continue;
            auto* at = static_cast<unsigned char*>(blocks.New(ask.size, ask.align));
            ASSERT_NE(at, nullptr);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(at) % ask.align, 0u) << ask.size;
            for (size_t i = 0; i < ask.size; i += 997) ASSERT_EQ(at[i], 0) << ask.size;
            ASSERT_EQ(at[ask.size - 1], 0);
            std::memset(at, 0xA5, ask.size);
            carved.push_back(Carved{at, ask.size, ask.align});
        }
    }
    Wide* wide = blocks.New<Wide>();
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % alignof(Wide), 0u);
    EXPECT_EQ(wide->value, 0);
    carved.push_back(Carved{reinterpret_cast<unsigned char*>(wide), sizeof(Wide), alignof(Wide)});

    std::vector<Carved> sorted = carved;
    std::sort(sorted.begin(), sorted.end(),
              [](const Carved& a, const Carved& b) { return a.at < b.at; });
    for (size_t i = 1; i < sorted.size(); ++i) {
        ASSERT_LE(sorted[i - 1].at + sorted[i - 1].size, sorted[i].at);
    }
    // Records of one block lie next to one another, apart only by alignment.
    size_t adjacent = 0;
    for (size_t i = 1; i < carved.size(); ++i) {
        if (carved[i].at == carved[i - 1].at + carved[i - 1].size) ++adjacent;
    }
    EXPECT_GT(adjacent, carved.size() / 2);
}

}  // namespace
