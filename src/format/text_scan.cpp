#include "format/text_scan.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace vlm {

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

}  // namespace vlm
