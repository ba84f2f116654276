// The records that the plug-in holds by their address, looked up by the
// address it hands back: an open-addressing table of (address, record) in
// one block, so that adding one allocates nothing (the table doubles now and
// then) and a lookup touches one or two slots. Entries are never removed: a
// released record stays, marked, so that its later use is recognized.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zvh {

template <class Record>
class AddressTable {
public:
    // The record at `address`, or null when it was never added.
    Record* Find(const void* address) const {
        if (slots_.empty() || address == nullptr) return nullptr;
        const size_t mask = slots_.size() - 1;
        for (size_t i = Home(address);; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.address == address) return s.record;
            if (s.address == nullptr) return nullptr;
        }
    }
    // Adds a new address (not yet in the table; may throw bad_alloc).
    void Add(const void* address, Record* record) {
        if ((count_ + 1) * 4 > slots_.size() * 3) Grow();
        Place(address, record);
        ++count_;
    }
    size_t size() const { return count_; }

private:
    struct Slot {
        const void* address = nullptr;
        Record* record = nullptr;
    };
    size_t Home(const void* address) const {
        const uint64_t h =
            static_cast<uint64_t>(reinterpret_cast<uintptr_t>(address)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h >> (64 - shift_));
    }
    void Place(const void* address, Record* record) {
        const size_t mask = slots_.size() - 1;
        size_t i = Home(address);
        while (slots_[i].address != nullptr) i = (i + 1) & mask;
        slots_[i].address = address;
        slots_[i].record = record;
    }
    void Grow() {
        const size_t size = slots_.empty() ? 1024 : slots_.size() * 2;
        std::vector<Slot> old(size);
        old.swap(slots_);
        shift_ = 0;
        while ((size_t{1} << shift_) < size) ++shift_;
        for (const Slot& s : old) {
            if (s.address != nullptr) Place(s.address, s.record);
        }
    }

    std::vector<Slot> slots_;
    size_t count_ = 0;
    unsigned shift_ = 0;
};

}  // namespace zvh
