// A log of bytes that only grows (a host call appends one): an append is a
// store and a compare into the open block of 64 KB; a full block is packed
// and the open one used again. The calls of an import repeat clip after clip,
// so a block packs to a small part of its size: a large import makes tens of
// millions of calls. Read back in order; reading a packed block unpacks it
// whole into a block kept for the next reads.
//
// A packed block is a series of tokens: a byte below 0x80 is a run of that
// many plus one bytes as they are, which follow; a byte 0x80 + k is a copy of
// k + 4 bytes from the given distance back (two bytes, low first), which may
// overlap the bytes it makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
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
    uint8_t operator[](size_t i) const {
        const size_t block = i >> kBlockBits;
        if (block == packed_.size()) return open_[i & (kBlock - 1)];
        if (block != unpacked_) Unpack(block);
        return cache_[i & (kBlock - 1)];
    }

private:
    static constexpr int kBlockBits = 16;
    static constexpr size_t kBlock = size_t{1} << kBlockBits;
    static constexpr size_t kMinCopy = 4;
    static constexpr size_t kMaxCopy = kMinCopy + 0x7F;
    static constexpr size_t kMaxRun = 0x80;
    static constexpr int kHashBits = 12;

    void NewBlock() {
        if (!open_) {
            open_.reset(new uint8_t[kBlock]);
        } else {
            // Should the push fail, the block stays full and open: the next
            // append tries again.
            std::vector<uint8_t> packed = Pack(open_.get(), kBlock);
            packed_.push_back(std::move(packed));
        }
        at_ = open_.get();
        end_ = at_ + kBlock;
    }

    static std::vector<uint8_t> Pack(const uint8_t* in, size_t n) {
        // At worst every byte is in a run: one more byte per run.
        std::vector<uint8_t> out(n + n / kMaxRun + 1);
        uint8_t* o = out.data();
        std::vector<uint32_t> last(size_t{1} << kHashBits, 0);  // position + 1 of a 4-byte key
        size_t run_start = 0;
        const auto runs_until = [&](size_t end) {
            while (run_start < end) {
                const size_t run = end - run_start < kMaxRun ? end - run_start : kMaxRun;
                *o++ = static_cast<uint8_t>(run - 1);
                std::memcpy(o, in + run_start, run);
                o += run;
                run_start += run;
            }
        };
        size_t p = 0;
        while (p + kMinCopy <= n) {
            uint32_t key = 0;
            std::memcpy(&key, in + p, sizeof key);
            const uint32_t slot = (key * 2654435761u) >> (32 - kHashBits);
            const uint32_t seen = last[slot];
            last[slot] = static_cast<uint32_t>(p + 1);
            if (seen != 0 && std::memcmp(in + seen - 1, in + p, kMinCopy) == 0) {
                const size_t from = seen - 1;
                size_t length = kMinCopy;
                while (p + length < n && length < kMaxCopy && in[from + length] == in[p + length])
                    ++length;
                runs_until(p);
                const size_t distance = p - from;  // below the block's size
                *o++ = static_cast<uint8_t>(0x80 + (length - kMinCopy));
                *o++ = static_cast<uint8_t>(distance & 0xFF);
                *o++ = static_cast<uint8_t>(distance >> 8);
                p += length;
                run_start = p;
                continue;
            }
            ++p;
        }
        runs_until(n);
        out.resize(static_cast<size_t>(o - out.data()));
        out.shrink_to_fit();
        return out;
    }

    void Unpack(size_t block) const {
        if (!cache_) cache_.reset(new uint8_t[kBlock]);
        const std::vector<uint8_t>& in = packed_[block];
        uint8_t* const out = cache_.get();
        size_t o = 0;
        size_t i = 0;
        while (i < in.size()) {
            const uint8_t token = in[i++];
            if (token < 0x80) {
                const size_t run = size_t{token} + 1;
                std::memcpy(out + o, in.data() + i, run);
                i += run;
                o += run;
            } else {
                const size_t length = (token - 0x80) + kMinCopy;
                const size_t distance = size_t{in[i]} | (size_t{in[i + 1]} << 8);
                i += 2;
                for (size_t k = 0; k < length; ++k, ++o) out[o] = out[o - distance];
            }
        }
        unpacked_ = block;
    }

    std::vector<std::vector<uint8_t>> packed_;  // the full blocks
    std::unique_ptr<uint8_t[]> open_;           // the block being written
    uint8_t* at_ = nullptr;
    uint8_t* end_ = nullptr;
    size_t size_ = 0;
    // The packed block read last, unpacked.
    mutable std::unique_ptr<uint8_t[]> cache_;
    mutable size_t unpacked_ = static_cast<size_t>(-1);
};

}  // namespace zvh
