#include "format/text_scan.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "format/vlm_parser.h"

namespace vlm {

void ScanTo(StreamCursor& cursor, uint8_t stop) {
    if (cursor.AtEnd()) return;
    const void* found =
        std::memchr(cursor.data + cursor.pos, stop, static_cast<size_t>(cursor.size - cursor.pos));
    cursor.pos = found ? static_cast<int32_t>(static_cast<const uint8_t*>(found) - cursor.data)
                       : cursor.size;
}

void ScanToEither(StreamCursor& cursor, uint8_t stop1, uint8_t stop2) {
    while (!cursor.AtEnd()) {
        const uint8_t byte = cursor.Peek();
        if (byte == stop1 || byte == stop2) return;
        ++cursor.pos;
    }
}

void SkipPastNextEquals(StreamCursor& cursor) {
    ScanTo(cursor, '=');
    if (!cursor.AtEnd()) ++cursor.pos;
}

void TakeText(StreamCursor& cursor, uint8_t stop1, uint8_t stop2, NumberText& text) {
    const int32_t start = cursor.pos;
    ScanToEither(cursor, stop1, stop2);
    int32_t length = cursor.pos - start;
    if (length > kMaxNumberText) length = kMaxNumberText;
    std::memcpy(text.bytes, cursor.data + start, static_cast<size_t>(length));
    text.length = length;
}

namespace {

bool IsSpace(uint8_t byte) {
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n' || byte == '\v' ||
           byte == '\f';
}

}  // namespace

int32_t ConvertInteger(const uint8_t* text, int32_t length) {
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

float ConvertFraction(const uint8_t* text, int32_t length) {
    int32_t i = 0;
    while (i < length && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const int32_t start = i;
    int32_t mantissa_digits = 0;
    // Rough decimal magnitude, only to tell overflow from underflow.
    int64_t magnitude = 0;
    bool seen_nonzero = false;
    for (; i < length && IsDigit(text[i]); ++i) {
        ++mantissa_digits;
        if (seen_nonzero || text[i] != '0') {
            seen_nonzero = true;
            ++magnitude;
        }
    }
    if (i < length && text[i] == '.') {
        ++i;
        for (; i < length && IsDigit(text[i]); ++i) {
            ++mantissa_digits;
            if (!seen_nonzero) {
                if (text[i] != '0')
                    seen_nonzero = true;
                else
                    --magnitude;
            }
        }
    }
    if (mantissa_digits == 0) return 0.0f;
    int32_t end = i;
    if (i < length && (text[i] == 'e' || text[i] == 'E')) {
        int32_t j = i + 1;
        bool exp_negative = false;
        if (j < length && (text[j] == '+' || text[j] == '-')) {
            exp_negative = text[j] == '-';
            ++j;
        }
        if (j < length && IsDigit(text[j])) {
            int64_t exponent = 0;
            for (; j < length && IsDigit(text[j]); ++j) {
                if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');
            }
            magnitude += exp_negative ? -exponent : exponent;
            end = j;
        }
    }
    // The matched text has no sign and no '+' in its exponent's place that
    // from_chars would refuse (it takes "e+5").
    double value = 0.0;
    const char* first = reinterpret_cast<const char*>(text + start);
    const char* last = reinterpret_cast<const char*>(text + end);
    const std::from_chars_result r = std::from_chars(first, last, value);
    if (r.ec == std::errc::result_out_of_range) {
        value = (seen_nonzero && magnitude > 0) ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (r.ec != std::errc()) {
        value = 0.0;
    }
    if (negative) value = -value;
    // Beyond the single-precision range the value becomes an infinity, as
    // IEEE rounding gives it, without an out-of-range conversion.
    // 2^128 - 2^103: the largest float plus half its last place.
    constexpr double kRoundsToInfinity = 3.4028235677973366e38;
    if (value >= kRoundsToInfinity) return std::numeric_limits<float>::infinity();
    if (value <= -kRoundsToInfinity) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

void CloseValue(StreamCursor& cursor) {
    if (cursor.AtEnd()) return;
    if (cursor.Peek() == kCR) {
        SkipToNextLine(cursor);
    } else {
        ++cursor.pos;
    }
}

}  // namespace vlm
