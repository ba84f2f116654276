// The records that the plug-in holds by their address, looked up by the
// address it hands back. The records lie in blocks of 1024, each block
// aligned to its own size, so that the block of an address is that address
// with its low bits cleared: a lookup finds the block among the few there
// are, then checks that the address is where a made record begins. Adding a
// record allocates a block now and then and nothing else; records never
// move and are never removed: a released record stays, marked, so that its
// later use is recognized.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zvh {

template <class Record>
class AddressTable {
    static constexpr size_t kBlock = 1024;
    static constexpr size_t Pow2AtLeast(size_t n) {
        size_t p = 1;
        while (p < n) p *= 2;
        return p;
    }
    static constexpr size_t kAlign = Pow2AtLeast(sizeof(Record) * kBlock);

public:
    AddressTable() = default;
    AddressTable(const AddressTable&) = delete;
    AddressTable& operator=(const AddressTable&) = delete;
    ~AddressTable() {
        for (size_t i = size_; i > 0; --i) At(i - 1).~Record();
        for (Record* block : blocks_) ::operator delete (block, std::align_val_t{kAlign});
    }

    // A new record, made by its default constructor (may throw bad_alloc).
    Record& Add() {
        if (size_ == blocks_.size() * kBlock) {
            // Room first, so that the push below cannot throw.
            if (blocks_.size() == blocks_.capacity()) blocks_.reserve(blocks_.size() * 2 + 1);
            auto* block = static_cast<Record*>(
                ::operator new (sizeof(Record) * kBlock, std::align_val_t{kAlign}));
            try {
                by_base_.emplace(reinterpret_cast<uintptr_t>(block),
                                 static_cast<uint32_t>(blocks_.size()));
            } catch (...) {
                ::operator delete (block, std::align_val_t{kAlign});
                throw;
            }
            blocks_.push_back(block);
        }
        Record* at = &At(size_);
        ::new (static_cast<void*>(at)) Record();
        ++size_;
        return *at;
    }

    // The record that begins at `address`, or null when none was made there.
    Record* Find(const void* address) const {
        const auto a = reinterpret_cast<uintptr_t>(address);
        const uintptr_t base = a & ~static_cast<uintptr_t>(kAlign - 1);
        const auto block = by_base_.find(base);
        if (block == by_base_.end()) return nullptr;
        const uintptr_t offset = a - base;
        if (offset % sizeof(Record) != 0) return nullptr;
        const size_t index = block->second * kBlock + offset / sizeof(Record);
        if (offset / sizeof(Record) >= kBlock || index >= size_) return nullptr;
        return &blocks_[block->second][offset / sizeof(Record)];
    }
    size_t size() const { return size_; }

private:
    Record& At(size_t i) { return blocks_[i / kBlock][i % kBlock]; }

    std::vector<Record*> blocks_;
    std::unordered_map<uintptr_t, uint32_t> by_base_;  // a block's address -> its number
    size_t size_ = 0;
};

}  // namespace zvh
