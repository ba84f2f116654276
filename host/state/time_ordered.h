// The keyframes of one stream (layer markers, an effect parameter's keys) in
// time order, each reached by its position in that order. Insertion and the
// lookup of a position take logarithmic time, so that tens of thousands of
// markers at a few hundred distinct times go in without moving the others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <functional>
#include <memory>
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

    template <class Base, class Value>
    class Iterator {
    public:
        explicit Iterator(Base at) : at_(at) {}
        Value& operator*() const { return at_->second; }
        Value* operator->() const { return &at_->second; }
        Iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return at_ == other.at_; }
        bool operator!=(const Iterator& other) const { return at_ != other.at_; }

    private:
        Base at_;
    };

public:
    using iterator = Iterator<typename Tree::iterator, T>;
    using const_iterator = Iterator<typename Tree::const_iterator, const T>;

    // Most streams never get an entry: the tree is made at the first one, so
    // that an empty stream costs a pointer and moves without allocating.
    TimeOrdered() = default;
    TimeOrdered(TimeOrdered&&) noexcept = default;
    TimeOrdered& operator=(TimeOrdered&&) noexcept = default;
    TimeOrdered(const TimeOrdered& other)
        : tree_(other.tree_ ? NewTree(*other.tree_) : nullptr),
          next_arrival_(other.next_arrival_) {}
    TimeOrdered& operator=(const TimeOrdered& other) {
        if (this != &other) *this = TimeOrdered(other);
        return *this;
    }

    // Adds the entry after every entry at an equal time; gives its position.
    size_t InsertAfterEqual(T entry) {
        const Key key{entry.time, next_arrival_++};
        Tree& tree = Made();
        tree.insert(std::make_pair(key, std::move(entry)));
        return tree.order_of_key(key);
    }

    // The position of the entry at a time equal to the given entry's; the
    // entry is added there when there is none.
    size_t FindOrInsert(T entry) {
        const Key first{entry.time, 0};
        if (tree_) {
            const auto found = tree_->lower_bound(first);
            if (found != tree_->end() && CompareTimes(found->first.time, entry.time) == 0) {
                return tree_->order_of_key(found->first);
            }
        }
        return InsertAfterEqual(std::move(entry));
    }

    size_t size() const { return tree_ ? tree_->size() : 0; }
    bool empty() const { return size() == 0; }
    // position < size()
    T& operator[](size_t position) { return tree_->find_by_order(position)->second; }
    const T& operator[](size_t position) const { return tree_->find_by_order(position)->second; }

    iterator begin() { return iterator(Walked().begin()); }
    iterator end() { return iterator(Walked().end()); }
    const_iterator begin() const { return const_iterator(Walked().begin()); }
    const_iterator end() const { return const_iterator(Walked().end()); }

private:
    // The trees themselves come from blocks too: one per stream with entries.
    using TreeBlocks = NodeBlocks<sizeof(Tree), alignof(Tree)>;
    struct TreeGone {
        void operator()(Tree* tree) const noexcept {
            tree->~Tree();
            TreeBlocks::Get().Give(tree);
        }
    };
    using TreePtr = std::unique_ptr<Tree, TreeGone>;
    template <class... Args>
    static TreePtr NewTree(Args&&... args) {
        void* room = TreeBlocks::Get().Take();
        try {
            return TreePtr(::new (room) Tree(std::forward<Args>(args)...));
        } catch (...) {
            TreeBlocks::Get().Give(room);
            throw;
        }
    }

    Tree& Made() {
        if (!tree_) tree_ = NewTree();
        return *tree_;
    }
    // The tree to walk: an empty stream walks a shared empty tree, which
    // nothing ever changes.
    Tree& Walked() const {
        static Tree none;
        return tree_ ? *tree_ : none;
    }

    TreePtr tree_;
    uint64_t next_arrival_ = 0;
};

}  // namespace zvh
