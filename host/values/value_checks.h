// Checks of the plain values that the plug-in hands to the host.
#pragma once

#include <cmath>
#include <string>

#include "zelvane/zv_types.h"

namespace zvh {

constexpr int32_t kMaxFrameSize = 30000;

inline bool IsValidTime(const ZvTime& t) { return t.scale != 0; }
inline bool IsValidRatio(const ZvRatio& r) { return r.den != 0 && r.num > 0; }
// A size that is not positive is a fault of the caller; one past the host's
// limit is a well-formed request that the host refuses (no violation).
inline bool IsPositiveSize(int32_t width, int32_t height) { return width >= 1 && height >= 1; }
inline bool IsWithinLimit(int32_t width, int32_t height) {
    return width <= kMaxFrameSize && height <= kMaxFrameSize;
}
// A value set through a suite must be a number: an infinity or a NaN is a
// fault of the caller, and the document has no way to show one.
inline bool AreFinite(const double* values, int count) {
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) return false;
    }
    return true;
}
inline bool IsUnit(double v) { return std::isfinite(v) && v >= 0.0 && v <= 1.0; }
inline bool IsValidColor(const ZvColor& c) {
    return IsUnit(c.alpha) && IsUnit(c.red) && IsUnit(c.green) && IsUnit(c.blue);
}
inline std::string TimeText(const ZvTime& t) {
    return std::to_string(t.value) + "/" + std::to_string(t.scale);
}

}  // namespace zvh
