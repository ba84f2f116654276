// The keyframes of one stream (layer markers, an effect parameter's keys) in
// time order, each reached by its position in that order. Most streams hold
// a few entries: those lie in one flat array in time order, a record each and
// no more. A stream that grows past a few dozen moves into a tree, where
// insertion and the lookup of a position take logarithmic time, so that tens
// of thousands of markers at a few hundred distinct times go in without
// moving the others.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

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

    // An empty stream costs an empty array and a pointer and moves without
    // allocating.
    TimeOrdered() = default;
    TimeOrdered(TimeOrdered&&) noexcept = default;
    TimeOrdered& operator=(TimeOrdered&&) noexcept = default;
    TimeOrdered(const TimeOrdered& other)
        : flat_(other.flat_), big_(other.big_ ? NewBig(*other.big_) : nullptr) {}
    TimeOrdered& operator=(const TimeOrdered& other) {
        if (this != &other) *this = TimeOrdered(other);
        return *this;
    }

    // Adds the entry after every entry at an equal time; gives its position.
    size_t InsertAfterEqual(T entry) {
        if (!big_ && flat_.size() >= kFlatMost) MakeTree();
        if (big_) {
            const Key key{entry.time, big_->next_arrival++};
            big_->tree.insert(std::make_pair(key, std::move(entry)));
            return big_->tree.order_of_key(key);
        }
        const auto at = std::upper_bound(
            flat_.begin(), flat_.end(), entry.time,
            [](const ZvTime& time, const T& e) { return CompareTimes(time, e.time) < 0; });
        const auto position = static_cast<size_t>(at - flat_.begin());
        flat_.insert(at, std::move(entry));
        return position;
    }

    // The position of the entry at a time equal to the given entry's; the
    // entry is added there when there is none.
    size_t FindOrInsert(T entry) {
        if (big_) {
            const Key first{entry.time, 0};
            const auto found = big_->tree.lower_bound(first);
            if (found != big_->tree.end() && CompareTimes(found->first.time, entry.time) == 0) {
                return big_->tree.order_of_key(found->first);
            }
            return InsertAfterEqual(std::move(entry));
        }
        const auto at = std::lower_bound(
            flat_.begin(), flat_.end(), entry.time,
            [](const T& e, const ZvTime& time) { return CompareTimes(e.time, time) < 0; });
        if (at != flat_.end() && CompareTimes(at->time, entry.time) == 0) {
            return static_cast<size_t>(at - flat_.begin());
        }
        return InsertAfterEqual(std::move(entry));
    }

    size_t size() const { return big_ ? big_->tree.size() : flat_.size(); }
    bool empty() const { return size() == 0; }
    // position < size()
    T& operator[](size_t position) {
        return big_ ? big_->tree.find_by_order(position)->second : flat_[position];
    }
    const T& operator[](size_t position) const {
        return big_ ? big_->tree.find_by_order(position)->second : flat_[position];
    }

    iterator begin() { return iterator(flat_.data(), Walked().begin(), big_ != nullptr); }
    iterator end() {
        return iterator(flat_.data() + flat_.size(), Walked().end(), big_ != nullptr);
    }
    const_iterator begin() const {
        return const_iterator(flat_.data(), Walked().begin(), big_ != nullptr);
    }
    const_iterator end() const {
        return const_iterator(flat_.data() + flat_.size(), Walked().end(), big_ != nullptr);
    }

private:
    // The trees themselves come from blocks too: one per large stream.
    using BigBlocks = NodeBlocks<sizeof(Big), alignof(Big)>;
    struct BigGone {
        void operator()(Big* big) const noexcept {
            big->~Big();
            BigBlocks::Get().Give(big);
        }
    };
    using BigPtr = std::unique_ptr<Big, BigGone>;
    template <class... Args>
    static BigPtr NewBig(Args&&... args) {
        void* room = BigBlocks::Get().Take();
        try {
            return BigPtr(::new (room) Big(std::forward<Args>(args)...));
        } catch (...) {
            BigBlocks::Get().Give(room);
            throw;
        }
    }

    // The flat entries into a tree, in their order; the array is given back
    // (and is whole still when the tree could not be made).
    void MakeTree() {
        BigPtr big = NewBig();
        for (const T& entry : flat_) {
            const Key key{entry.time, big->next_arrival++};
            big->tree.insert(std::make_pair(key, entry));
        }
        std::vector<T>().swap(flat_);
        big_ = std::move(big);
    }

    // The tree to walk: a flat stream walks a shared empty tree, which
    // nothing ever changes.
    Tree& Walked() const {
        static Tree none;
        return big_ ? big_->tree : none;
    }

    std::vector<T> flat_;
    BigPtr big_;
};

}  // namespace zvh
