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

    // A zero-filled record of `size` bytes at a multiple of `align` (a power
    // of two, 16 at most); null when memory runs out. Records lie as close
    // as their alignment lets them: a record is only as long as its type.
    void* New(size_t size, size_t align = kAlign) noexcept {
        size_t pad = static_cast<size_t>(0u - reinterpret_cast<uintptr_t>(next_)) & (align - 1);
        if (pad > left_ || size > left_ - pad) {
            if (!Grow(size)) return nullptr;
            pad = 0;  // a block starts aligned for any record
        }
        void* record = next_ + pad;
        next_ += pad + size;
        left_ -= pad + size;
        return record;
    }

    // Every block goes now; the records in them are gone with them.
    void Clear() noexcept {
        for (void* block : blocks_) std::free(block);
        blocks_.clear();
        next_ = nullptr;
        left_ = 0;
        block_bytes_ = 0;
    }

    template <class T>
    T* New() noexcept {
        static_assert(alignof(T) <= kAlign, "records are aligned to 16 bytes at most");
        return static_cast<T*>(New(sizeof(T), alignof(T)));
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
