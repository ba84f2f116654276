// The keyframes of one stream (layer markers, an effect parameter's keys) in
// time order, each reached by its position in that order. Most streams hold
// a few entries: those lie in one flat array in time order, a record each and
// no more (the stream itself is a pointer and two counts). A stream that grows past a few dozen
// moves into a tree, where insertion and the lookup of a position take logarithmic time, so that
// tens of thousands of markers at a few hundred distinct times go in without moving the others.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "state/node_pool.h"
#include "values/time_math.h"
#include "zelvane/zv_types.h"

namespace zvh {

// T holds its time in a member `time`.
template <class T>
class TimeOrdered {
    struct Key {
        ZvTime time;
        uint64_t arrival;  // breaks ties: of two at an equal time, the later goes after
    };
    struct KeyLess {
        bool operator()(const Key& a, const Key& b) const {
            const int32_t order = CompareTimes(a.time, b.time);
            return order != 0 ? order < 0 : a.arrival < b.arrival;
        }
    };
    // The nodes come from blocks of their own (node_pool.h).
    using Tree = __gnu_pbds::tree<Key, T, KeyLess, __gnu_pbds::rb_tree_tag,
                                  __gnu_pbds::tree_order_statistics_node_update, NodePool<char>>;
    struct Big {
        Tree tree;
        uint64_t next_arrival = 0;
    };
    // Up to this many entries stay flat: an insertion moves at most these.
    static constexpr size_t kFlatMost = 32;

    // Walks the flat array or, once there is one, the tree.
    template <class Flat, class Branch, class Value>
    class Iterator {
    public:
        Iterator(Flat flat, Branch branch, bool in_tree)
            : flat_(flat), branch_(branch), in_tree_(in_tree) {}
        Value& operator*() const { return in_tree_ ? branch_->second : *flat_; }
        Value* operator->() const { return &**this; }
        Iterator& operator++() {
            if (in_tree_) {
                ++branch_;
            } else {
                ++flat_;
            }
            return *this;
        }
        bool operator==(const Iterator& other) const {
            return in_tree_ ? branch_ == other.branch_ : flat_ == other.flat_;
        }
        bool operator!=(const Iterator& other) const { return !(*this == other); }

    private:
        Flat flat_;
        Branch branch_;
        bool in_tree_;
    };

public:
    using iterator = Iterator<T*, typename Tree::iterator, T>;
    using const_iterator = Iterator<const T*, typename Tree::const_iterator, const T>;

    // An empty stream costs a pointer and two counts and moves without
    // allocating.
    TimeOrdered() = default;
    TimeOrdered(TimeOrdered&& other) noexcept
        : flat_(other.flat_), size_(other.size_), cap_(other.cap_) {
        other.Forget();
    }
    TimeOrdered& operator=(TimeOrdered&& other) noexcept {
        if (this != &other) {
            Free();
            flat_ = other.flat_;
            size_ = other.size_;
            cap_ = other.cap_;
            other.Forget();
        }
        return *this;
    }
    TimeOrdered(const TimeOrdered& other) {
        if (other.InTree()) {
            big_ = NewBig(*other.big_);
            cap_ = kInTree;
            return;
        }
        if (other.size_ == 0) return;
        uint32_t cap = 1;
        while (cap < other.size_) cap *= 2;
        T* room = TakeRoom(cap);
        uint32_t made = 0;
        try {
            for (; made < other.size_; ++made)
                ::new (static_cast<void*>(room + made)) T(other.flat_[made]);
        } catch (...) {
            while (made > 0) room[--made].~T();
            GiveRoom(room, cap);
            throw;
        }
        flat_ = room;
        size_ = other.size_;
        cap_ = cap;
    }
    TimeOrdered& operator=(const TimeOrdered& other) {
        if (this != &other) *this = TimeOrdered(other);
        return *this;
    }
    ~TimeOrdered() { Free(); }

    // Adds the entry after every entry at an equal time; gives its position.
    size_t InsertAfterEqual(T entry) {
        if (!InTree() && size_ >= kFlatMost) MakeTree();
        if (InTree()) {
            const Key key{entry.time, big_->next_arrival++};
            big_->tree.insert(std::make_pair(key, std::move(entry)));
            return big_->tree.order_of_key(key);
        }
        const T* const at = std::upper_bound(
            flat_, flat_ + size_, entry.time,
            [](const ZvTime& time, const T& e) { return CompareTimes(time, e.time) < 0; });
        const auto position = static_cast<size_t>(at - flat_);
        InsertFlat(position, std::move(entry));
        return position;
    }

    // The position of the entry at a time equal to the given entry's; the
    // entry is added there when there is none.
    size_t FindOrInsert(T entry) {
        if (InTree()) {
            const Key first{entry.time, 0};
            const auto found = big_->tree.lower_bound(first);
            if (found != big_->tree.end() && CompareTimes(found->first.time, entry.time) == 0) {
                return big_->tree.order_of_key(found->first);
            }
            return InsertAfterEqual(std::move(entry));
        }
        const T* const at = std::lower_bound(
            flat_, flat_ + size_, entry.time,
            [](const T& e, const ZvTime& time) { return CompareTimes(e.time, time) < 0; });
        if (at != flat_ + size_ && CompareTimes(at->time, entry.time) == 0) {
            return static_cast<size_t>(at - flat_);
        }
        return InsertAfterEqual(std::move(entry));
    }

    size_t size() const { return InTree() ? big_->tree.size() : size_; }
    bool empty() const { return size() == 0; }
    // position < size()
    T& operator[](size_t position) {
        return InTree() ? big_->tree.find_by_order(position)->second : flat_[position];
    }
    const T& operator[](size_t position) const {
        return InTree() ? big_->tree.find_by_order(position)->second : flat_[position];
    }

    iterator begin() { return iterator(FlatBegin(), Walked().begin(), InTree()); }
    iterator end() { return iterator(FlatBegin() + FlatSize(), Walked().end(), InTree()); }
    const_iterator begin() const { return const_iterator(FlatBegin(), Walked().begin(), InTree()); }
    const_iterator end() const {
        return const_iterator(FlatBegin() + FlatSize(), Walked().end(), InTree());
    }

private:
    // The trees themselves come from blocks too: one per large stream.
    using BigBlocks = NodeBlocks<sizeof(Big), alignof(Big)>;
    template <class... Args>
    static Big* NewBig(Args&&... args) {
        void* room = BigBlocks::Get().Take();
        try {
            return ::new (room) Big(std::forward<Args>(args)...);
        } catch (...) {
            BigBlocks::Get().Give(room);
            throw;
        }
    }
    // cap_ of a stream whose entries are in a tree.
    static constexpr uint32_t kInTree = UINT32_MAX;
    bool InTree() const { return cap_ == kInTree; }
    T* FlatBegin() const { return InTree() ? nullptr : flat_; }
    size_t FlatSize() const { return InTree() ? 0 : size_; }

    void Forget() {
        flat_ = nullptr;
        size_ = 0;
        cap_ = 0;
    }
    void Free() {
        if (InTree()) {
            big_->~Big();
            BigBlocks::Get().Give(big_);
        } else if (flat_ != nullptr) {
            for (uint32_t i = 0; i < size_; ++i) flat_[i].~T();
            GiveRoom(flat_, cap_);
        }
        Forget();
    }

    // A flat array's room is 1, 2, 4, ... kFlatMost entries, each size from
    // blocks of its own: most layers hold a marker or two, and a call to the
    // C library's malloc for each (and its free as the room doubles) cost
    // more than the entries' moves. A room given back is the next one taken.
    template <size_t Cap>
    using RoomBlocks = NodeBlocks<sizeof(T) * Cap, alignof(T)>;
    template <size_t... Shift>
    static T* TakeRoomOf(uint32_t cap, std::index_sequence<Shift...>) {
        void* room = nullptr;
        ((cap == (size_t{1} << Shift) ? (room = RoomBlocks<(size_t{1} << Shift)>::Get().Take(), 0)
                                      : 0),
         ...);
        return static_cast<T*>(room);
    }
    template <size_t... Shift>
    static void GiveRoomOf(T* room, uint32_t cap, std::index_sequence<Shift...>) {
        ((cap == (size_t{1} << Shift) ? (RoomBlocks<(size_t{1} << Shift)>::Get().Give(room), 0)
                                      : 0),
         ...);
    }
    static constexpr size_t kRoomSizes = 6;  // 1 << 5 == kFlatMost
    static_assert((size_t{1} << (kRoomSizes - 1)) == kFlatMost, "a room size for every flat size");
    // cap: a power of two up to kFlatMost
    static T* TakeRoom(uint32_t cap) {
        return TakeRoomOf(cap, std::make_index_sequence<kRoomSizes>());
    }
    static void GiveRoom(T* room, uint32_t cap) {
        GiveRoomOf(room, cap, std::make_index_sequence<kRoomSizes>());
    }

    // Room for twice as many (the entries' moves do not throw).
    void Grow() {
        const uint32_t cap = cap_ == 0 ? 1 : cap_ * 2;
        T* room = TakeRoom(cap);
        for (uint32_t i = 0; i < size_; ++i) {
            ::new (static_cast<void*>(room + i)) T(std::move(flat_[i]));
            flat_[i].~T();
        }
        if (flat_ != nullptr) GiveRoom(flat_, cap_);
        flat_ = room;
        cap_ = cap;
    }
    void InsertFlat(size_t at, T&& entry) {
        static_assert(std::is_nothrow_move_constructible<T>::value &&
                          std::is_nothrow_move_assignable<T>::value,
                      "entries move without throwing");
        if (size_ == cap_) Grow();
        if (at == size_) {
            ::new (static_cast<void*>(flat_ + size_)) T(std::move(entry));
        } else {
            ::new (static_cast<void*>(flat_ + size_)) T(std::move(flat_[size_ - 1]));
            for (size_t i = size_ - 1; i > at; --i) flat_[i] = std::move(flat_[i - 1]);
            flat_[at] = std::move(entry);
        }
        ++size_;
    }

    // The flat entries into a tree, in their order; the array is given back
    // (and is whole still when the tree could not be made).
    void MakeTree() {
        Big* big = NewBig();
        try {
            for (uint32_t i = 0; i < size_; ++i) {
                const Key key{flat_[i].time, big->next_arrival++};
                big->tree.insert(std::make_pair(key, flat_[i]));
            }
        } catch (...) {
            big->~Big();
            BigBlocks::Get().Give(big);
            throw;
        }
        Free();
        big_ = big;
        cap_ = kInTree;
    }

    // The tree to walk: a flat stream walks a shared empty tree, which
    // nothing ever changes.
    Tree& Walked() const {
        static Tree none;
        return InTree() ? big_->tree : none;
    }

    union {
        T* flat_ = nullptr;  // size_ entries in room for cap_
        Big* big_;           // cap_ == kInTree
    };
    uint32_t size_ = 0;
    uint32_t cap_ = 0;
};

}  // namespace zvh
