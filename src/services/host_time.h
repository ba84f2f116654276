// Small helpers shared by the build steps: exact host-time checks and the
// plug-in identity that the stream calls take.
#pragma once

#include <cstdint>
#include <limits>

#include "zelvane/zv_types.h"
#include "services/module_state.h"

namespace vlm {

inline ZvPluginId PluginId() { return Module().plugin_id; }

// A time scale taken from the project file: the file stores it as a signed
// 32-bit value, so a scale of 0 or one above the signed range (a negative
// value seen as unsigned) cannot be a time base.
constexpr bool IsFileScale(uint32_t scale) {
    return scale != 0 && scale <= static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
}

constexpr uint64_t Gcd(uint64_t a, uint64_t b) {
    while (b != 0) {
        uint64_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// Stores value / scale as a host time. When the value does not fit a signed
// 32-bit value, both are divided by their greatest common divisor, which keeps
// the instant exact; false when even that does not fit or the scale is 0.
inline bool MakeExactTime(int64_t value, uint64_t scale, ZvTime* out) {
    if (scale == 0) return false;
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    if (value < kMin || value > kMax || scale > std::numeric_limits<uint32_t>::max()) {
        uint64_t magnitude =
            value < 0 ? static_cast<uint64_t>(-(value + 1)) + 1u : static_cast<uint64_t>(value);
        uint64_t g = Gcd(magnitude, scale);
        value /= static_cast<int64_t>(g);
        scale /= g;
        if (value < kMin || value > kMax || scale > std::numeric_limits<uint32_t>::max()) {
            return false;
        }
    }
    out->value = static_cast<int32_t>(value);
    out->scale = static_cast<uint32_t>(scale);
    return true;
}

// a < b for two host times, exactly: each value times the other's scale fits
// 64 bits (|value| <= 2^31, scale < 2^32). Both scales must be non-zero.
inline bool TimeIsEarlier(const ZvTime& a, const ZvTime& b) {
    return static_cast<int64_t>(a.value) * static_cast<int64_t>(b.scale) <
           static_cast<int64_t>(b.value) * static_cast<int64_t>(a.scale);
}

}  // namespace vlm
