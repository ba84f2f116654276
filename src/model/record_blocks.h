// Records of one kind in blocks: each record is carved from a zero-filled
// block in the order it is asked for (file order), instead of one allocation
// each. Records are never given back one by one; what they own is released by
// their owner as before, and the blocks go with the importer. The records are
// plain structures, for which zero bytes are their value-initialized state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace vlm {

class RecordBlocks {
public:
    RecordBlocks() = default;
    RecordBlocks(const RecordBlocks&) = delete;
    RecordBlocks& operator=(const RecordBlocks&) = delete;
    ~RecordBlocks() {
        for (void* block : blocks_) std::free(block);
    }

    // A zero-filled record of `size` bytes, aligned for any record type; null
    // when memory runs out.
    void* New(size_t size) noexcept {
        size = (size + kAlign - 1) & ~(kAlign - 1);
        if (size > left_) {
            if (!Grow(size)) return nullptr;
        }
        void* record = next_;
        next_ += size;
        left_ -= size;
        return record;
    }

    template <class T>
    T* New() noexcept {
        static_assert(alignof(T) <= kAlign, "records are aligned to 16 bytes at most");
        return static_cast<T*>(New(sizeof(T)));
    }

private:
    static constexpr size_t kAlign = 16;
    static constexpr size_t kFirstBlock = size_t{16} << 10;
    static constexpr size_t kLargestBlock = size_t{4} << 20;

    bool Grow(size_t size) noexcept {
        size_t bytes = block_bytes_ == 0 ? kFirstBlock : block_bytes_ * 2;
        if (bytes > kLargestBlock) bytes = kLargestBlock;
        if (bytes < size) bytes = size;
        try {
            blocks_.reserve(blocks_.size() + 1);
        } catch (...) {
            return false;
        }
        // calloc: large blocks come zero-filled from the system, untouched
        // until a record is written.
        void* block = std::calloc(1, bytes);
        if (!block) return false;
        blocks_.push_back(block);
        block_bytes_ = bytes;
        next_ = static_cast<unsigned char*>(block);
        left_ = bytes;
        return true;
    }

    std::vector<void*> blocks_;
    unsigned char* next_ = nullptr;
    size_t left_ = 0;
    size_t block_bytes_ = 0;
};

}  // namespace vlm
