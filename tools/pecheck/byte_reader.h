// Bounds-checked little-endian reads from a byte image. Every read says
// whether the bytes were there; nothing reads past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pecheck {

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    explicit ByteReader(const std::vector<uint8_t>& bytes)
        : ByteReader(bytes.data(), bytes.size()) {}

    size_t size() const { return size_; }
    const uint8_t* data() const { return data_; }

    // True when `count` bytes start at `offset` (without overflow).
    bool Has(size_t offset, size_t count) const {
        return offset <= size_ && count <= size_ - offset;
    }

    bool U16(size_t offset, uint16_t& out) const {
        if (!Has(offset, 2)) return false;
        out = static_cast<uint16_t>(data_[offset] | (data_[offset + 1] << 8));
        return true;
    }

    bool U32(size_t offset, uint32_t& out) const {
        if (!Has(offset, 4)) return false;
        out = static_cast<uint32_t>(data_[offset]) |
              (static_cast<uint32_t>(data_[offset + 1]) << 8) |
              (static_cast<uint32_t>(data_[offset + 2]) << 16) |
              (static_cast<uint32_t>(data_[offset + 3]) << 24);
        return true;
    }

    // A NUL-terminated 8-bit text at offset; false when no NUL comes before
    // the end or the text is longer than `limit`.
    bool CString(size_t offset, std::string& out, size_t limit = 4096) const {
        out.clear();
        for (size_t i = offset; i < size_ && out.size() <= limit; ++i) {
            if (data_[i] == 0) return true;
            out.push_back(static_cast<char>(data_[i]));
        }
        return false;
    }

    // A NUL-terminated UTF-16 text at offset, kept as 8-bit (characters past
    // 0x7F become '?'); `end` bounds the search. Sets `after` to the offset
    // past the terminator.
    bool WString(size_t offset, size_t end, std::string& out, size_t& after) const {
        out.clear();
        if (end > size_) end = size_;
        for (size_t i = offset; i + 1 < end; i += 2) {
            const uint16_t ch = static_cast<uint16_t>(data_[i] | (data_[i + 1] << 8));
            if (ch == 0) {
                after = i + 2;
                return true;
            }
            out.push_back(ch < 0x80 ? static_cast<char>(ch) : '?');
        }
        return false;
    }

private:
    const uint8_t* data_;
    size_t size_;
};

}  // namespace pecheck
