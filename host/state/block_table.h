// The host's large tables (items, layers, streams, memory handles, ...): the
// records in blocks of 2^Bits each, so that a record never moves once made
// (the plug-in holds handles and the host pointers to them), growing copies
// nothing, and the record of an index is two loads and a shift away. A block's
// room is raw memory until a record is made in it: the last block's pages cost
// nothing until they are used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace zvh {

template <class T, unsigned Bits = 10>
class BlockTable {
    static constexpr size_t kBlock = size_t{1} << Bits;
    static constexpr size_t kMask = kBlock - 1;

    template <class Table, class Value>
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iterator() = default;
        Iterator(Table* table, size_t at) : table_(table), at_(at) {}
        Value& operator*() const { return (*table_)[at_]; }
        Value* operator->() const { return &(*table_)[at_]; }
        Value& operator[](difference_type n) const {
            return (*table_)[static_cast<size_t>(static_cast<difference_type>(at_) + n)];
        }
        Iterator& operator++() {
            ++at_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator was = *this;
            ++at_;
            return was;
        }
        Iterator& operator--() {
            --at_;
            return *this;
        }
        Iterator& operator+=(difference_type n) {
            at_ = static_cast<size_t>(static_cast<difference_type>(at_) + n);
            return *this;
        }
        Iterator& operator-=(difference_type n) { return *this += -n; }
        Iterator operator+(difference_type n) const { return Iterator(*this) += n; }
        Iterator operator-(difference_type n) const { return Iterator(*this) -= n; }
        difference_type operator-(const Iterator& other) const {
            return static_cast<difference_type>(at_) - static_cast<difference_type>(other.at_);
        }
        bool operator==(const Iterator& other) const { return at_ == other.at_; }
        bool operator!=(const Iterator& other) const { return at_ != other.at_; }
        bool operator<(const Iterator& other) const { return at_ < other.at_; }

    private:
        Table* table_ = nullptr;
        size_t at_ = 0;
    };

public:
    using value_type = T;
    using iterator = Iterator<BlockTable, T>;
    using const_iterator = Iterator<const BlockTable, const T>;

    BlockTable() = default;
    BlockTable(const BlockTable&) = delete;
    BlockTable& operator=(const BlockTable&) = delete;
    ~BlockTable() { clear(); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](size_t i) { return blocks_[i >> Bits][i & kMask]; }
    const T& operator[](size_t i) const { return blocks_[i >> Bits][i & kMask]; }
    T& back() { return (*this)[size_ - 1]; }
    const T& back() const { return (*this)[size_ - 1]; }

    template <class... Args>
    T& emplace_back(Args&&... args) {
        if (size_ == blocks_.size() * kBlock) {
            blocks_.push_back(nullptr);
            try {
                blocks_.back() = static_cast<T*>(::operator new(sizeof(T) * kBlock));
            } catch (...) {
                blocks_.pop_back();
                throw;
            }
        }
        T* at = &blocks_[size_ >> Bits][size_ & kMask];
        ::new (static_cast<void*>(at)) T(std::forward<Args>(args)...);
        ++size_;
        return *at;
    }
    void push_back(const T& record) { emplace_back(record); }
    void push_back(T&& record) { emplace_back(std::move(record)); }
    void pop_back() {
        --size_;
        (*this)[size_].~T();
    }
    void clear() {
        for (size_t i = size_; i > 0; --i) (*this)[i - 1].~T();
        size_ = 0;
        for (T* block : blocks_) ::operator delete(static_cast<void*>(block));
        blocks_.clear();
    }

    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, size_); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size_); }

private:
    std::vector<T*> blocks_;
    size_t size_ = 0;
};

// Texts that live as long as the host, copied into large blocks one after
// the other: a name costs its bytes, not a string's record and an
// allocation of its own. The views it gives stay valid until it goes.
class TextArena {
public:
    TextArena() = default;
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;
    ~TextArena() {
        for (char* block : blocks_) delete[] block;
    }

    std::string_view Add(std::string_view text) {
        if (text.empty()) return std::string_view(kNone, 0);
        char* const start = Room(text.size());
        std::memcpy(start, text.data(), text.size());
        return std::string_view(start, text.size());
    }

    // Room for a text of `size` bytes (not 0), for the caller to fill.
    char* Room(size_t size) {
        if (size > left_) {
            const size_t room = size > kBlock / 4 ? size : kBlock;
            blocks_.push_back(nullptr);
            try {
                blocks_.back() = new char[room];
            } catch (...) {
                blocks_.pop_back();
                throw;
            }
            char* const block = blocks_.back();
            // A long text has a block of its own; the open block stays open.
            if (room != kBlock) return block;
            at_ = block;
            left_ = room;
        }
        char* const start = at_;
        at_ += size;
        left_ -= size;
        return start;
    }

private:
    static constexpr size_t kBlock = 64 * 1024;
    static constexpr const char* kNone = "";
    std::vector<char*> blocks_;
    char* at_ = nullptr;
    size_t left_ = 0;
};

}  // namespace zvh
