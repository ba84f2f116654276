// Bounded scans over the file image and the number conversions of the value
// readers. Nothing here reads at or past cursor.size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/stream_cursor.h"

namespace vlm {

constexpr uint8_t kCR = 0x0D;
constexpr uint8_t kLF = 0x0A;

// The longest number text that is converted; longer texts are consumed whole
// but only their first kMaxNumberText bytes take part in the conversion.
constexpr int32_t kMaxNumberText = 255;

inline bool IsDigit(uint8_t byte) { return byte >= '0' && byte <= '9'; }

inline bool ByteIs(const StreamCursor& cursor, uint8_t byte) {
    return !cursor.AtEnd() && cursor.Peek() == byte;
}

// Moves pos to the first byte equal to `stop` (or to the end of the image).
void ScanTo(StreamCursor& cursor, uint8_t stop);
// Moves pos to the first byte equal to one of the two (or to the end).
void ScanToEither(StreamCursor& cursor, uint8_t stop1, uint8_t stop2);
// Moves pos just past the next '=' (or to the end).
void SkipPastNextEquals(StreamCursor& cursor);

// A value's text: the bytes from pos up to the first stop byte (or the end),
// of which at most kMaxNumberText are kept. Leaves pos on the stop byte.
struct NumberText {
    uint8_t bytes[kMaxNumberText] = {};
    int32_t length = 0;
};
void TakeText(StreamCursor& cursor, uint8_t stop1, uint8_t stop2, NumberText& text);

// Leading white space, an optional sign, decimal digits; wraps modulo 2^32;
// no digits gives 0.
int32_t ConvertInteger(const uint8_t* text, int32_t length);
// Leading white space, an optional sign, digits with an optional fraction and
// exponent, to double and then to single precision; no number gives 0.
float ConvertFraction(const uint8_t* text, int32_t length);

// Closing a value: past the line end at a CR, else one byte forward.
void CloseValue(StreamCursor& cursor);

}  // namespace vlm
