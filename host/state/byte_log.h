// A log of bytes that only grows: blocks of a fixed size, never copied, and
// an append that is a store and a compare (a host call appends one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zvh {

class ByteLog {
public:
    void push_back(uint8_t byte) {
        if (at_ == end_) NewBlock();
        *at_++ = byte;
        ++size_;
    }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    uint8_t operator[](size_t i) const { return blocks_[i >> kBlockBits][i & (kBlock - 1)]; }

private:
    static constexpr int kBlockBits = 16;
    static constexpr size_t kBlock = size_t{1} << kBlockBits;

    void NewBlock() {
        blocks_.emplace_back(new uint8_t[kBlock]);
        at_ = blocks_.back().get();
        end_ = at_ + kBlock;
    }

    std::vector<std::unique_ptr<uint8_t[]>> blocks_;
    uint8_t* at_ = nullptr;
    uint8_t* end_ = nullptr;
    size_t size_ = 0;
};

}  // namespace zvh
