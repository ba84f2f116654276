#include "decode_bomb.h"

#include <cstdint>
#include <vector>

namespace vlm_media {

namespace {

uint32_t Crc32(const std::string& bytes) {
    static const std::vector<uint32_t> table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

void Big32(std::string* out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back(static_cast<char>((v >> shift) & 0xff));
}

std::string Chunk(const std::string& type, const std::string& data) {
    std::string out;
    Big32(&out, static_cast<uint32_t>(data.size()));
    out += type + data;
    Big32(&out, Crc32(type + data));
    return out;
}

// Bits into bytes, the first bit the lowest of its byte (deflate's order).
class BitWriter {
public:
    void Bits(uint32_t value, int count) {  // a field, lowest bit first
        for (int i = 0; i < count; ++i) Bit((value >> i) & 1);
    }
    void Code(uint32_t code, int length) {  // a Huffman code, highest bit first
        for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1);
    }
    void ZeroBits(uint64_t count) {
        while (count > 0 && used_ != 0) {
            Bit(0);
            --count;
        }
        bytes_.append(static_cast<size_t>(count / 8), '\0');
        for (uint64_t i = 0; i < count % 8; ++i) Bit(0);
    }
    std::string Finish() {
        if (used_ != 0) bytes_.push_back(static_cast<char>(current_));
        used_ = 0;
        current_ = 0;
        return bytes_;
    }

private:
    void Bit(uint32_t bit) {
        current_ |= bit << used_;
        if (++used_ == 8) {
            bytes_.push_back(static_cast<char>(current_));
            used_ = 0;
            current_ = 0;
        }
    }
    std::string bytes_;
    uint32_t current_ = 0;
    int used_ = 0;
};

// A zlib stream of n zero bytes: one block of its own codes, in which a
// literal zero takes two bits and a copy of the 258 bytes before one takes
// two (length 258 and distance 1, a bit each).
std::string ZlibZeros(uint64_t n) {
    BitWriter w;
    w.Bits(1, 1);   // the last block
    w.Bits(2, 2);   // codes of its own
    w.Bits(29, 5);  // 286 literal and length codes
    w.Bits(0, 5);   // one distance code
    w.Bits(14, 4);  // 18 code length codes, in their order:
    // 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1: 18 has one bit, 1 and 2 two.
    const int lengths[18] = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2};
    for (int length : lengths) w.Bits(static_cast<uint32_t>(length), 3);
    // Code length codes: 18 is "0", 1 is "10", 2 is "11".
    auto zeros = [&w](int count) {  // code 18: 11 to 138 zero lengths
        w.Code(0, 1);
        w.Bits(static_cast<uint32_t>(count - 11), 7);
    };
    w.Code(3, 2);  // literal 0: two bits
    zeros(138);
    zeros(117);    // literals 1 to 255: none
    w.Code(3, 2);  // end of block: two bits
    zeros(28);     // lengths 257 to 284: none
    w.Code(2, 2);  // length 258: one bit
    w.Code(2, 2);  // distance 1: one bit
    // Literal/length codes: 285 is "0", literal 0 "10", end of block "11";
    // the distance code 1 is "0".
    w.Code(2, 2);  // the first zero
    uint64_t left = n - 1;
    w.ZeroBits((left / 258) * 2);
    for (uint64_t i = 0; i < left % 258; ++i) w.Code(2, 2);
    w.Code(3, 2);
    std::string deflated = w.Finish();
    std::string out = "\x78\x01";  // zlib, 32 KB window, no dictionary
    out += deflated;
    // Adler-32 of n zeros: a stays 1, b adds 1 for every byte.
    Big32(&out, static_cast<uint32_t>((n % 65521) << 16 | 1));
    return out;
}

// A zlib stream of the rows of an image of one byte a pixel, each row its
// filter byte and then zeros, in the fixed codes: a literal takes eight bits,
// a copy of the byte before (distance 1) thirteen for up to 258 bytes.
std::string ZlibFilteredRows(const std::vector<uint32_t>& row_bytes, uint8_t filter) {
    BitWriter w;
    w.Bits(1, 1);                                                          // the last block
    w.Bits(1, 2);                                                          // the fixed codes
    const auto literal = [&w](uint32_t byte) { w.Code(0x30 + byte, 8); };  // 0 to 143
    const auto copy = [&w](uint32_t length) {                              // 3 to 10, or 258
        if (length == 258) {
            w.Code(0xc5, 8);  // length code 285
        } else {
            w.Code(length - 2, 7);  // length codes 257 to 264
        }
        w.Code(0, 5);  // distance 1
    };
    uint64_t a = 1;
    uint64_t b = 0;
    for (const uint32_t bytes : row_bytes) {
        literal(filter);
        a = (a + filter) % 65521;
        b = (b + a) % 65521;
        uint32_t zeros = bytes;
        b = (b + uint64_t{zeros} % 65521 * a) % 65521;  // a stays as it is
        literal(0);
        --zeros;
        for (; zeros >= 258; zeros -= 258) copy(258);
        for (; zeros >= 10; zeros -= 10) copy(10);
        if (zeros >= 3) {
            copy(zeros);
        } else {
            for (; zeros > 0; --zeros) literal(0);
        }
    }
    w.Code(0, 7);  // end of block
    std::string out = "\x78\x01";
    out += w.Finish();
    Big32(&out, static_cast<uint32_t>(b << 16 | a));
    return out;
}

}  // namespace

std::string SlowDecodePng(int width, int height) {
    std::string header;
    Big32(&header, static_cast<uint32_t>(width));
    Big32(&header, static_cast<uint32_t>(height));
    header += std::string("\x08\x00\x00\x00\x01", 5);  // 8 bits, grey, interlaced
    // The seven passes of the interlace, each a picture of its own rows.
    struct Pass {
        int x0, y0, dx, dy;
    } const passes[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::vector<uint32_t> rows;
    for (const Pass& p : passes) {
        const int columns = (width - p.x0 + p.dx - 1) / p.dx;
        const int lines = (height - p.y0 + p.dy - 1) / p.dy;
        if (columns <= 0 || lines <= 0) continue;
        rows.insert(rows.end(), static_cast<size_t>(lines), static_cast<uint32_t>(columns));
    }
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) +
           Chunk("IDAT", ZlibFilteredRows(rows, 4)) + Chunk("IEND", "");
}

std::string DecodeBombPng(int width, int height) {
    std::string header;
    Big32(&header, static_cast<uint32_t>(width));
    Big32(&header, static_cast<uint32_t>(height));
    header += std::string("\x10\x06\x00\x00\x00", 5);  // 16 bits, RGBA, no interlace
    // Each row: its filter byte (0, none) and 8 bytes a pixel.
    const uint64_t decoded = static_cast<uint64_t>(height) * (1 + uint64_t{8} * width);
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) +
           Chunk("IDAT", ZlibZeros(decoded)) + Chunk("IEND", "");
}

}  // namespace vlm_media
