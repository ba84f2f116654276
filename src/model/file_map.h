// The file map: file entries by their 16-bit file ID. A flat table of one
// slot per possible ID makes a lookup one index instead of a walk down a
// tree; iteration still goes by ascending (signed) ID, as an ordered map's
// would. The operations are the ordered map's that the importer uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/importer_types.h"
#include "model/record_blocks.h"

namespace vlm {

class FileMap {
public:
    using key_type = int16_t;
    using mapped_type = FileEntry;
    using value_type = std::pair<const int16_t, FileEntry>;
    using size_type = size_t;

    template <bool Const>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = FileMap::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = typename std::conditional<Const, const value_type*, value_type*>::type;
        using reference = typename std::conditional<Const, const value_type&, value_type&>::type;

        Iterator() = default;
        // A mutable iterator converts to a constant one.
        template <bool C = Const, typename = typename std::enable_if<C>::type>
        Iterator(const Iterator<false>& other) : map_(other.map_), slot_(other.slot_) {}

        reference operator*() const { return *map_->slots_[slot_]; }
        pointer operator->() const { return map_->slots_[slot_]; }
        Iterator& operator++() {
            slot_ = map_->NextUsed(slot_ + 1);
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.slot_ == b.slot_; }
        friend bool operator!=(const Iterator& a, const Iterator& b) { return a.slot_ != b.slot_; }

    private:
        friend class FileMap;
        friend class Iterator<!Const>;
        using Owner = typename std::conditional<Const, const FileMap*, FileMap*>::type;
        Iterator(Owner map, size_t slot) : map_(map), slot_(slot) {}
        Owner map_ = nullptr;
        size_t slot_ = kSlots;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    FileMap() = default;
    FileMap(const FileMap&) = delete;
    FileMap& operator=(const FileMap&) = delete;

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    void clear() {
        std::vector<value_type*>().swap(slots_);
        entries_.Clear();
        count_ = 0;
    }

    // The entry of `id`, made empty when there is none (may throw bad_alloc).
    FileEntry& operator[](int16_t id) {
        const size_t slot = SlotOf(id);
        if (slots_.empty()) slots_.resize(kSlots);
        value_type*& held = slots_[slot];
        if (!held) {
            void* room = entries_.New(sizeof(value_type), alignof(value_type));
            if (!room) throw std::bad_alloc();
            held = new (room) value_type(id, FileEntry());
            ++count_;
        }
        return held->second;
    }

    iterator find(int16_t id) { return iterator(this, Has(id) ? SlotOf(id) : kSlots); }
    const_iterator find(int16_t id) const {
        return const_iterator(this, Has(id) ? SlotOf(id) : kSlots);
    }
    size_t count(int16_t id) const { return Has(id) ? 1 : 0; }
    const FileEntry& at(int16_t id) const {
        if (!Has(id)) throw std::out_of_range("FileMap::at");
        return slots_[SlotOf(id)]->second;
    }
    FileEntry& at(int16_t id) {
        if (!Has(id)) throw std::out_of_range("FileMap::at");
        return slots_[SlotOf(id)]->second;
    }

    // For fetching ahead into the cache: where the slot of `id` lies, and
    // the entry of `id` (null when there is none).
    const void* SlotAddress(int16_t id) const {
        return slots_.empty() ? nullptr : &slots_[SlotOf(id)];
    }
    const FileEntry* Peek(int16_t id) const {
        return Has(id) ? &slots_[SlotOf(id)]->second : nullptr;
    }

    iterator begin() { return iterator(this, NextUsed(0)); }
    iterator end() { return iterator(this, kSlots); }
    const_iterator begin() const { return const_iterator(this, NextUsed(0)); }
    const_iterator end() const { return const_iterator(this, kSlots); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

private:
    static constexpr size_t kSlots = 65536;

    // The slot order is the signed order of the IDs: -32768 in slot 0.
    static size_t SlotOf(int16_t id) {
        return static_cast<size_t>(static_cast<int32_t>(id) + 32768);
    }
    bool Has(int16_t id) const { return !slots_.empty() && slots_[SlotOf(id)] != nullptr; }
    size_t NextUsed(size_t slot) const {
        if (slots_.empty()) return kSlots;
        while (slot < kSlots && !slots_[slot]) ++slot;
        return slot;
    }

    // The entries lie in blocks, one after another, and go with them: they
    // own nothing (their records are the importer's to release).
    static_assert(std::is_trivially_destructible<value_type>::value, "entries own nothing");
    std::vector<value_type*> slots_;
    RecordBlocks entries_;
    size_t count_ = 0;
};

}  // namespace vlm
