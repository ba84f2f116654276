// The small blocks behind memory and core handles: a plug-in asks for more
// than one a clip and gives many back at once (a marker's block lives for one
// call). They are cut from large slabs by size, in steps of 16 bytes, and a
// block given back is the next one of its size taken, still in the cache.
// Each comes cleared, as calloc's do. The slabs go with the host's state.
//
// Built with the address sanitizer, every block is the C library's own, so
// that a plug-in writing past its block or using it after its release is
// caught there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ZVH_SMALL_BLOCKS_POOLED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZVH_SMALL_BLOCKS_POOLED 0
#endif
#endif
#ifndef ZVH_SMALL_BLOCKS_POOLED
#define ZVH_SMALL_BLOCKS_POOLED 1
#endif

namespace zvh {

class SmallBlocks {
public:
    // The largest block cut from the slabs; larger ones are the caller's to
    // allocate as before.
    static constexpr size_t kLargest = 2048;
    static constexpr bool kPooled = ZVH_SMALL_BLOCKS_POOLED != 0;

    SmallBlocks() = default;
    SmallBlocks(const SmallBlocks&) = delete;
    SmallBlocks& operator=(const SmallBlocks&) = delete;
    ~SmallBlocks() {
        for (uint8_t* slab : slabs_) std::free(slab);
    }

    // Whether a block of `size` bytes comes from here.
    static bool Takes(size_t size) { return kPooled && size <= kLargest; }

    // A cleared block of `size` bytes (Takes(size); 0 is taken as 1), or null
    // when there is no memory.
    uint8_t* Take(size_t size) {
        const size_t cls = ClassOf(size);
        const size_t stride = (cls + 1) * kStep;
        uint8_t* block = nullptr;
        if (free_[cls] != nullptr) {
            block = free_[cls];
            std::memcpy(&free_[cls], block, sizeof(uint8_t*));
        } else {
            if (stride > left_) {
                try {
                    slabs_.reserve(slabs_.size() + 1);
                } catch (const std::bad_alloc&) {
                    return nullptr;
                }
                auto* slab = static_cast<uint8_t*>(std::malloc(kSlab));
                if (slab == nullptr) return nullptr;
                slabs_.push_back(slab);
                next_ = slab;
                left_ = kSlab;
            }
            block = next_;
            next_ += stride;
            left_ -= stride;
        }
        std::memset(block, 0, size == 0 ? 1 : size);
        return block;
    }

    // Gives back a block Take(size) gave.
    void Give(uint8_t* block, size_t size) {
        if (block == nullptr) return;
        uint8_t*& head = free_[ClassOf(size)];
        std::memcpy(block, &head, sizeof(uint8_t*));
        head = block;
    }

private:
    static constexpr size_t kStep = 16;  // as malloc aligns
    static constexpr size_t kClasses = kLargest / kStep;
    static constexpr size_t kSlab = size_t{64} << 10;
    static size_t ClassOf(size_t size) { return size == 0 ? 0 : (size - 1) / kStep; }

    std::array<uint8_t*, kClasses> free_{};  // the first bytes of a free block lead to the next
    std::vector<uint8_t*> slabs_;
    uint8_t* next_ = nullptr;
    size_t left_ = 0;
};

}  // namespace zvh
