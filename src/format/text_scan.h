// Bounded scans over the file image and the number conversions of the value
// readers. Nothing here reads at or past cursor.size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "format/stream_cursor.h"

namespace vlm {

constexpr uint8_t kCR = 0x0D;
constexpr uint8_t kLF = 0x0A;

// The longest number text that is converted; longer texts are consumed whole
// but only their first kMaxNumberText bytes take part in the conversion.
constexpr int32_t kMaxNumberText = 255;

// The readers end a value at a CR. A file that holds no CR byte anywhere
// has lines that end in LF alone (a tool rewrote its line ends): its LFs
// become CRs, so that it reads as its lines are. An image that holds a CR is
// left as it is. One scan, which for a file of CR LF lines stops at once.
inline void TakeLfAsLineEnd(uint8_t* image, int32_t size) {
    if (image == nullptr || size <= 0) return;
    if (std::memchr(image, kCR, static_cast<size_t>(size)) != nullptr) return;
    for (int32_t i = 0; i < size; ++i) {
        if (image[i] == kLF) image[i] = kCR;
    }
}

inline bool IsDigit(uint8_t byte) { return byte >= '0' && byte <= '9'; }

inline bool ByteIs(const StreamCursor& cursor, uint8_t byte) {
    return !cursor.AtEnd() && cursor.Peek() == byte;
}

// The scans below are inline: they run once or more per value of the file.

// Moves pos to the first byte equal to `stop` (or to the end of the image).
inline void ScanTo(StreamCursor& cursor, uint8_t stop) {
    if (cursor.AtEnd()) return;
    const void* found =
        std::memchr(cursor.data + cursor.pos, stop, static_cast<size_t>(cursor.size - cursor.pos));
    cursor.pos = found ? static_cast<int32_t>(static_cast<const uint8_t*>(found) - cursor.data)
                       : cursor.size;
}

// The first byte equal to `stop` at or after pos in data[0, size), or size:
// for a stop that is mostly a few bytes away (the end of an empty value or a
// short number), a short walk finds it for less than the call of memchr
// would cost.
inline int32_t FindNear(const uint8_t* data, int32_t size, int32_t pos, uint8_t stop) {
    if (pos >= size) return pos;
    const int32_t near = size - pos < 16 ? size - pos : 16;
    for (int32_t i = 0; i < near; ++i) {
        if (data[pos + i] == stop) return pos + i;
    }
    pos += near;
    if (pos >= size) return pos;
    const void* found = std::memchr(data + pos, stop, static_cast<size_t>(size - pos));
    return found ? static_cast<int32_t>(static_cast<const uint8_t*>(found) - data) : size;
}

// ScanTo for a stop that is mostly a few bytes away.
inline void ScanToNear(StreamCursor& cursor, uint8_t stop) {
    cursor.pos = FindNear(cursor.data, cursor.size, cursor.pos, stop);
}

// Moves pos to the first byte equal to one of the two (or to the end).
inline void ScanToEither(StreamCursor& cursor, uint8_t stop1, uint8_t stop2) {
    if (cursor.AtEnd()) return;
    // Locals, so that the walk keeps its place in a register.
    const uint8_t* const data = cursor.data;
    const int32_t size = cursor.size;
    int32_t pos = cursor.pos;
    while (pos < size && data[pos] != stop1 && data[pos] != stop2) ++pos;
    cursor.pos = pos;
}

// Moves pos just past the next '=' (or to the end).
inline void SkipPastNextEquals(StreamCursor& cursor) {
    ScanToNear(cursor, '=');
    if (!cursor.AtEnd()) ++cursor.pos;
}

// Moves past the rest of the line: up to CR or LF, then one CR, then one LF.
inline void SkipLineEnd(StreamCursor& cursor) {
    if (cursor.pos < 0) cursor.pos = 0;
    ScanToEither(cursor, kCR, kLF);
    if (ByteIs(cursor, kCR)) ++cursor.pos;
    if (ByteIs(cursor, kLF)) ++cursor.pos;
}

// A value's text: the bytes from pos up to the first stop byte (or the end),
// of which at most kMaxNumberText take part. The bytes stay in the image: the
// text is a view of them, valid while the image is.
struct NumberText {
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
};
// Leaves pos on the stop byte (or at the end).
inline void TakeText(StreamCursor& cursor, uint8_t stop1, uint8_t stop2, NumberText& text) {
    const int32_t start = cursor.pos;
    ScanToEither(cursor, stop1, stop2);
    int32_t length = cursor.pos - start;  // 0 when pos was at or past the end
    if (length > kMaxNumberText) length = kMaxNumberText;
    text.bytes = length > 0 ? cursor.data + start : cursor.data;
    text.length = length;
}

inline bool IsSpace(uint8_t byte) {
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n' || byte == '\v' ||
           byte == '\f';
}

// Leading white space, an optional sign, decimal digits; wraps modulo 2^32;
// no digits gives 0.
inline int32_t ConvertInteger(const uint8_t* text, int32_t length) {
    int32_t i = 0;
    while (i < length && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    uint32_t value = 0;
    for (; i < length && IsDigit(text[i]); ++i) {
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    }
    if (negative) value = 0u - value;
    int32_t result;
    std::memcpy(&result, &value, sizeof result);
    return result;
}

// The integer at pos when its text is a plain run of digits that ends at one
// of the two stop bytes (or the image's end) within the converted bound: the
// value ConvertInteger gives for that text, read straight from the image, and
// pos on the stop. False, with pos unchanged, for any other text, which the
// caller takes the long way (TakeText and ConvertInteger).
inline bool TakePlainInteger(StreamCursor& cursor, uint8_t stop1, uint8_t stop2, int32_t* value) {
    const uint8_t* const data = cursor.data;
    const int32_t start = cursor.pos;
    const int32_t limit =
        cursor.size - start < kMaxNumberText ? cursor.size : start + kMaxNumberText;
    uint32_t v = 0;
    int32_t pos = start;
    while (pos < limit && IsDigit(data[pos])) {
        v = v * 10u + static_cast<uint32_t>(data[pos] - '0');
        ++pos;
    }
    if (pos < cursor.size && data[pos] != stop1 && data[pos] != stop2) return false;
    cursor.pos = pos;
    std::memcpy(value, &v, sizeof *value);
    return true;
}

// Leading white space, an optional sign, digits with an optional fraction and
// exponent, to double and then to single precision; no number gives 0.
float ConvertFraction(const uint8_t* text, int32_t length);

// Closing a value: past the line end at a CR, else one byte forward.
inline void CloseValue(StreamCursor& cursor) {
    if (cursor.AtEnd()) return;
    if (cursor.Peek() == kCR) {
        SkipLineEnd(cursor);
    } else {
        ++cursor.pos;
    }
}

}  // namespace vlm
