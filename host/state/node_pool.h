// An allocator that takes the single nodes of a container from blocks of
// their own size: the markers and keyframes of a large import are hundreds of
// thousands of tree nodes, each otherwise a call to the C library's malloc.
// A freed node goes on a free list and is taken again by the next one; the
// blocks stay with the process (a host takes as many nodes at most as its
// largest project held at once). The host runs on one thread.
#pragma once

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace zvh {

// The free nodes and blocks of one node size and alignment.
template <size_t Size, size_t Align>
class NodeBlocks {
public:
    static NodeBlocks& Get() {
        // Never destroyed: containers of static objects give nodes back as
        // the process ends, after any destructor order.
        static NodeBlocks* const blocks = new NodeBlocks();
        return *blocks;
    }

    void* Take() {
        if (free_ != nullptr) {
            Free* node = free_;
            free_ = node->next;
            return node;
        }
        if (left_ == 0) {
            blocks_.push_back(static_cast<char*>(::operator new(kBlock)));
            next_ = blocks_.back();
            left_ = kBlock / kStride;
        }
        void* node = next_;
        next_ += kStride;
        --left_;
        return node;
    }

    void Give(void* node) {
        Free* f = static_cast<Free*>(node);
        f->next = free_;
        free_ = f;
    }

private:
    struct Free {
        Free* next;
    };
    static constexpr size_t kAlign = Align > alignof(Free) ? Align : alignof(Free);
    static constexpr size_t kMin = Size > sizeof(Free) ? Size : sizeof(Free);
    static constexpr size_t kStride = (kMin + kAlign - 1) / kAlign * kAlign;
    static constexpr size_t kBlock = kStride * 512;
    static_assert(kAlign <= alignof(std::max_align_t), "blocks are aligned as operator new gives");

    NodeBlocks() = default;
    Free* free_ = nullptr;
    char* next_ = nullptr;
    size_t left_ = 0;
    std::vector<char*> blocks_;
};

template <class T>
class NodePool {
public:
    using value_type = T;
    using pointer = T*;
    using const_pointer = const T*;
    using reference = T&;
    using const_reference = const T&;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    template <class U>
    struct rebind {
        using other = NodePool<U>;
    };

    NodePool() noexcept = default;
    template <class U>
    NodePool(const NodePool<U>&) noexcept {}

    T* allocate(size_t n, const void* = nullptr) {
        if (n == 1) return static_cast<T*>(NodeBlocks<sizeof(T), alignof(T)>::Get().Take());
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept {
        if (p == nullptr) return;
        if (n == 1) {
            NodeBlocks<sizeof(T), alignof(T)>::Get().Give(p);
        } else {
            ::operator delete(p);
        }
    }
    size_t max_size() const noexcept { return static_cast<size_t>(-1) / sizeof(T); }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    void destroy(U* p) {
        p->~U();
    }
    T* address(T& x) const noexcept { return &x; }
    const T* address(const T& x) const noexcept { return &x; }

    template <class U>
    bool operator==(const NodePool<U>&) const noexcept {
        return true;
    }
    template <class U>
    bool operator!=(const NodePool<U>&) const noexcept {
        return false;
    }
};

}  // namespace zvh
