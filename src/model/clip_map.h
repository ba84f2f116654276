// The clip map: clip records by their 32-bit clip ID. An open-addressing
// table of (ID, record) slots in one block, so that a lookup touches one
// slot instead of a bucket and a node of its own allocation. Only looked up,
// filled and walked for release; the walk goes in slot order. The operations
// are the hash map's that the importer uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "model/importer_types.h"

namespace vlm {

class ClipMap {
public:
    struct Slot {
        int32_t first = 0;
        bool used = false;
        ClipRec* second = nullptr;
    };

    template <class S>
    class Iterator {
    public:
        Iterator(S* at, S* end) : at_(at), end_(end) { Skip(); }
        S& operator*() const { return *at_; }
        S* operator->() const { return at_; }
        Iterator& operator++() {
            ++at_;
            Skip();
            return *this;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }
        friend bool operator!=(const Iterator& a, const Iterator& b) { return a.at_ != b.at_; }

    private:
        void Skip() {
            while (at_ != end_ && !at_->used) ++at_;
        }
        S* at_;
        S* end_;
    };
    using iterator = Iterator<Slot>;
    using const_iterator = Iterator<const Slot>;

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    void clear() {
        std::vector<Slot>().swap(slots_);
        count_ = 0;
    }

    iterator begin() { return iterator(Data(), Data() + slots_.size()); }
    iterator end() { return iterator(Data() + slots_.size(), Data() + slots_.size()); }
    const_iterator begin() const { return const_iterator(Data(), Data() + slots_.size()); }
    const_iterator end() const {
        return const_iterator(Data() + slots_.size(), Data() + slots_.size());
    }

    iterator find(int32_t id) {
        Slot* slot = Lookup(id);
        return slot == nullptr ? end() : iterator(slot, Data() + slots_.size());
    }
    const_iterator find(int32_t id) const {
        const Slot* slot = const_cast<ClipMap*>(this)->Lookup(id);
        return slot == nullptr ? end() : const_iterator(slot, Data() + slots_.size());
    }
    ClipRec* const& at(int32_t id) const {
        const Slot* slot = const_cast<ClipMap*>(this)->Lookup(id);
        if (slot == nullptr) throw std::out_of_range("ClipMap::at");
        return slot->second;
    }

    // The record of `id`, a null one made when there is none (may throw bad_alloc).
    ClipRec*& operator[](int32_t id) {
        if (Slot* slot = Lookup(id)) return slot->second;
        if (!ReadyFor(1)) Grow();
        Slot& slot = slots_[Probe(id)];
        slot.first = id;
        slot.used = true;
        slot.second = nullptr;
        ++count_;
        return slot.second;
    }

    // Room for `count` records in all, made now (may throw bad_alloc).
    void reserve(size_t count) {
        while (!ReadyFor(count > count_ ? count - count_ : 0)) Grow();
    }
    // True when `more` records can be added without the table growing (and
    // so without an allocation that could fail).
    bool ReadyFor(size_t more) const { return (count_ + more) * 4 <= slots_.size() * 3; }

    // For fetching ahead into the cache: where the slot of `id` would be
    // looked for first.
    const void* HomeAddress(int32_t id) const {
        return slots_.empty() ? nullptr : &slots_[Home(id)];
    }

private:
    Slot* Data() { return slots_.data(); }
    const Slot* Data() const { return slots_.data(); }

    size_t Home(int32_t id) const {
        // Fibonacci hashing: consecutive IDs land far apart, and the high
        // bits pick the slot.
        const uint64_t h = static_cast<uint64_t>(static_cast<uint32_t>(id)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h >> (64 - shift_));
    }
    // The slot of `id` or the free slot where it would go.
    size_t Probe(int32_t id) const {
        const size_t mask = slots_.size() - 1;
        size_t i = Home(id);
        while (slots_[i].used && slots_[i].first != id) i = (i + 1) & mask;
        return i;
    }
    Slot* Lookup(int32_t id) {
        if (slots_.empty()) return nullptr;
        Slot& slot = slots_[Probe(id)];
        return slot.used ? &slot : nullptr;
    }
    void Grow() {
        const size_t size = slots_.empty() ? 64 : slots_.size() * 2;
        std::vector<Slot> old(size);
        old.swap(slots_);
        shift_ = 0;
        while ((size_t{1} << shift_) < size) ++shift_;
        for (const Slot& s : old) {
            if (s.used) slots_[Probe(s.first)] = s;
        }
    }

    std::vector<Slot> slots_;
    size_t count_ = 0;
    unsigned shift_ = 0;
};

}  // namespace vlm
