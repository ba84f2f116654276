/*
 * Fits a 64-bit fraction into a signed 32-bit value and an unsigned 32-bit scale without rounding,
 * leaving *out untouched on failure.
 */
#include "values/exact_host_time.h"

#include <cstdint>
#include <limits>
#include <numeric>

namespace zvh {

bool ExactHostTime(int64_t value, int64_t scale, ZvTime* out) {
    if (value < 0 || scale <= 0) return false;
    constexpr int64_t kMaxValue = std::numeric_limits<int32_t>::max();
    constexpr int64_t kMaxScale = std::numeric_limits<uint32_t>::max();
    if (value > kMaxValue || scale > kMaxScale) {
        // Only a fraction too large is reduced: 3000000000/3000 becomes 1000000/1, and zero
        // becomes 0/1.
        const int64_t divisor = value == 0 ? scale : std::gcd(value, scale);
        value /= divisor;
        scale /= divisor;
        if (value > kMaxValue || scale > kMaxScale) return false;
    }
    out->value = static_cast<int32_t>(value);
    out->scale = static_cast<uint32_t>(scale);
    return true;
}

}  // namespace zvh
