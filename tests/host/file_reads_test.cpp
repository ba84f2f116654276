// Reads of a file into the memory suite's blocks: whatever way the host fills
// a block (a copy, or the file's own pages for a large block read to the
// file's end), the block holds exactly the file's bytes where the read put
// them and what it held before everywhere else, the file's position moves on
// by the count, and writing into the block leaves the file alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host_harness.h"
#include "temp_files.h"

namespace {

using host_test::Harness;

std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    uint32_t x = 12345;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return bytes;
}

std::vector<uint8_t> ReadBack(const std::string& path) {
    const std::string bytes = vlm_test::ReadFileBytes(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

struct ReadCase {
    const char* name;
    size_t file_size;
    size_t block_extra;  // the block is the file's size plus this
    size_t first;        // bytes read first (0: none), the rest in a second read
};

TEST(FileReads, ABlockHoldsTheFileBytesAndKeepsTheRest) {
    constexpr size_t kMiB = size_t{1} << 20;
    const ReadCase cases[] = {
        {"a small file, whole", 3000, 0, 0},
        {"a large file, whole, its size on no page", 5 * kMiB + 123, 0, 0},
        {"a large file, whole, its size a whole page", 5 * kMiB, 0, 0},
        {"a large file into a larger block", 5 * kMiB + 123, 10000, 0},
        {"a large file in two reads, the second on no page", 5 * kMiB + 123, 0, 100},
        {"a large file in two reads, the second on a page", 9 * kMiB + 7, 0, 4096},
        {"a large file in two reads, the first not to its end", 9 * kMiB + 7, 0, 6 * kMiB},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        const std::vector<uint8_t> bytes = Pattern(c.file_size);
        const vlm_test::TempDir dir;
        const std::string path = dir.Write("file_reads.bin", bytes);
        const auto block_size = static_cast<uint32_t>(c.file_size + c.block_extra);
        ZvMemHandle handle = nullptr;
        ASSERT_EQ(h.memory->NewHandle(h.id, "image", block_size, 0, &handle), 0);
        void* address = nullptr;
        ASSERT_EQ(h.memory->LockHandle(handle, &address), 0);
        auto* block = static_cast<uint8_t*>(address);
        // What the block held before the read, after the file's bytes.
        for (size_t i = c.file_size; i < block_size; ++i) block[i] = static_cast<uint8_t>(i | 1);

        const ZvFileSpec spec{1, path.c_str()};
        ZvFile file = nullptr;
        ASSERT_EQ(FILE_New(&spec, 0, &file), 0);
        ASSERT_EQ(FILE_Open(1, file), 0);
        const auto first = static_cast<int32_t>(c.first);
        const auto rest = static_cast<int32_t>(c.file_size - c.first);
        if (first > 0) {
            ASSERT_EQ(FILE_NRead(file, first, block), 0);
            ASSERT_EQ(std::memcmp(block, bytes.data(), c.first), 0);
        }
        ASSERT_EQ(FILE_NRead(file, rest, block + c.first), 0);
        // The position is at the end: nothing more to read.
        uint8_t one = 0;
        EXPECT_EQ(FILE_NRead(file, 1, &one), host_test::kIo);
        EXPECT_EQ(FILE_NRead(file, 0, &one), 0);
        EXPECT_EQ(FILE_Close(file), 0);
        EXPECT_EQ(FILE_Dispose(file), 0);

        EXPECT_EQ(std::memcmp(block, bytes.data(), c.file_size), 0);
        size_t changed = 0;
        for (size_t i = c.file_size; i < block_size; ++i)
            changed += block[i] != static_cast<uint8_t>(i | 1);
        EXPECT_EQ(changed, 0u);

        // The block is the plug-in's to write; the file stays as it was.
        for (size_t i = 0; i < c.file_size; i += 4096) block[i] = static_cast<uint8_t>(~bytes[i]);
        EXPECT_EQ(ReadBack(path), bytes);
        EXPECT_EQ(h.memory->UnlockHandle(handle), 0);
        EXPECT_EQ(h.memory->DisposeHandle(handle), 0);
    }
}

// A read of the whole file into a block that does not start where the read
// does (the block's second byte on) fills it by copy, alike.
TEST(FileReads, AReadIntoTheMiddleOfALargeBlock) {
    Harness h;
    const std::vector<uint8_t> bytes = Pattern((size_t{6} << 20) + 5);
    const vlm_test::TempDir dir;
    const std::string path = dir.Write("file_reads_middle.bin", bytes);
    ZvMemHandle handle = nullptr;
    ASSERT_EQ(
        h.memory->NewHandle(h.id, "image", static_cast<uint32_t>(bytes.size() + 1), 0, &handle), 0);
    void* address = nullptr;
    ASSERT_EQ(h.memory->LockHandle(handle, &address), 0);
    auto* block = static_cast<uint8_t*>(address);
    block[0] = 0x5A;
    const ZvFileSpec spec{1, path.c_str()};
    ZvFile file = nullptr;
    ASSERT_EQ(FILE_New(&spec, 0, &file), 0);
    ASSERT_EQ(FILE_Open(1, file), 0);
    ASSERT_EQ(FILE_NRead(file, static_cast<int32_t>(bytes.size()), block + 1), 0);
    EXPECT_EQ(block[0], 0x5A);
    EXPECT_EQ(std::memcmp(block + 1, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(FILE_Close(file), 0);
    EXPECT_EQ(FILE_Dispose(file), 0);
    EXPECT_EQ(h.memory->UnlockHandle(handle), 0);
    EXPECT_EQ(h.memory->DisposeHandle(handle), 0);
}

}  // namespace
