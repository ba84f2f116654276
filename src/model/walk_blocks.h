// Records of one kind laid out in the order the layer walk reads them, in
// blocks that are let go one by one: each block as soon as the walk is past
// the last clip that reads a record of it. The memory of the records the walk
// has done with then serves what the host makes for the clips after them,
// instead of staying held beside it to the end of the import.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace vlm {

class WalkBlocks {
public:
    // Releases what a record owns (not its bytes).
    using ReleaseFn = void (*)(void* record);

    WalkBlocks() = default;
    WalkBlocks(const WalkBlocks&) = delete;
    WalkBlocks& operator=(const WalkBlocks&) = delete;
    ~WalkBlocks() { FreeBlocks(); }

    bool active() const { return !blocks_.empty(); }

    // Room for up to `count` records of `size` bytes at a multiple of
    // `align` (16 at most); false, and nothing held, when memory runs out.
    bool Reserve(size_t count, size_t size, size_t align, ReleaseFn release) noexcept {
        FreeBlocks();
        if (count == 0 || size == 0) return false;
        size_ = (size + align - 1) / align * align;
        release_ = release;
        const size_t n = (count + kPerBlock - 1) / kPerBlock;
        try {
            blocks_.reserve(n);
            order_.reserve(n);
            by_address_.reserve(n);
        } catch (...) {
            return false;
        }
        for (size_t b = 0; b < n; ++b) {
            // malloc: every record is written whole before it is read.
            auto* memory = static_cast<unsigned char*>(std::malloc(kPerBlock * size_));
            if (!memory) {
                FreeBlocks();
                return false;
            }
            blocks_.push_back(Block{memory, memory, 0, 0, false});
        }
        for (size_t b = 0; b < n; ++b) by_address_.push_back(b);  // reserved
        std::sort(by_address_.begin(), by_address_.end(),
                  [this](size_t a, size_t b) { return blocks_[a].start < blocks_[b].start; });
        next_ = 0;
        return true;
    }

    // The next record's room, in walk order; null when the reserved room is
    // used up.
    void* Add() noexcept {
        const size_t b = next_ / kPerBlock;
        if (b >= blocks_.size()) return nullptr;
        Block& block = blocks_[b];
        void* record = block.memory + block.count * size_;
        ++block.count;
        ++next_;
        return record;
    }

    // The walk's clip `at` reads `record` (one of these blocks).
    void Use(const void* record, size_t at) noexcept {
        Block* block = BlockOf(record);
        if (block && at > block->last_use) block->last_use = at;
    }

    // True when `record` lies in one of these blocks.
    bool Holds(const void* record) const noexcept {
        return const_cast<WalkBlocks*>(this)->BlockOf(record) != nullptr;
    }

    // After the records are added and their uses given: the blocks left
    // without records go, and the others are ordered by their last use.
    void Seal() noexcept {
        // The room past the last record (blocks_ keeps its indices).
        for (Block& block : blocks_) {
            if (block.count == 0 && block.memory) {
                std::free(block.memory);
                block.memory = nullptr;
                block.released = true;
            }
        }
        order_.clear();
        for (size_t b = 0; b < blocks_.size(); ++b) {
            if (!blocks_[b].released) order_.push_back(b);  // reserved
        }
        std::sort(order_.begin(), order_.end(),
                  [this](size_t a, size_t b) { return blocks_[a].last_use < blocks_[b].last_use; });
        released_ = 0;
    }

    // The walk has done clip `at`: the blocks that no later clip reads go,
    // each record's own release first.
    void ReleaseThrough(size_t at) noexcept {
        while (released_ < order_.size() && blocks_[order_[released_]].last_use <= at) {
            Release(blocks_[order_[released_]]);
            ++released_;
        }
    }

    // Every block that is left goes, each record's own release first.
    void ReleaseAll() noexcept {
        for (Block& block : blocks_) Release(block);
        FreeBlocks();
    }

private:
    static constexpr size_t kPerBlock = 4096;

    struct Block {
        unsigned char* memory;  // null once released
        const unsigned char* start;
        size_t count;
        size_t last_use;
        bool released;
    };

    // A binary search of the blocks by address.
    Block* BlockOf(const void* record) noexcept {
        const auto* p = static_cast<const unsigned char*>(record);
        const size_t bytes = kPerBlock * size_;
        auto after = std::upper_bound(
            by_address_.begin(), by_address_.end(), p,
            [this](const unsigned char* q, size_t b) { return q < blocks_[b].start; });
        if (after == by_address_.begin()) return nullptr;
        Block& block = blocks_[*(after - 1)];
        return block.memory && p < block.start + bytes ? &block : nullptr;
    }

    void Release(Block& block) noexcept {
        if (block.released) return;
        if (release_) {
            for (size_t i = 0; i < block.count; ++i) release_(block.memory + i * size_);
        }
        std::free(block.memory);
        block.memory = nullptr;
        block.released = true;
    }

    void FreeBlocks() noexcept {
        for (Block& block : blocks_) std::free(block.memory);
        blocks_.clear();
        order_.clear();
        by_address_.clear();
        next_ = 0;
        released_ = 0;
    }

    std::vector<Block> blocks_;
    std::vector<size_t> order_;       // blocks by last use
    std::vector<size_t> by_address_;  // blocks by address
    size_t size_ = 0;
    size_t next_ = 0;
    size_t released_ = 0;
    ReleaseFn release_ = nullptr;
};

}  // namespace vlm
