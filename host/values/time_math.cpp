#include "values/time_math.h"

#include <cmath>

#include "values/host_errors.h"

namespace zvh {

uint64_t Gcd(uint64_t a, uint64_t b) {
    // Times' scales and most values fit 32 bits, where a division costs a
    // fraction of a 64-bit one.
    if (((a | b) >> 32) == 0) {
        auto x = static_cast<uint32_t>(a);
        auto y = static_cast<uint32_t>(b);
        while (y != 0) {
            const uint32_t r = x % y;
            x = y;
            y = r;
        }
        return x;
    }
    while (b != 0) {
        const uint64_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

namespace {

uint64_t Magnitude(int64_t v) {
    return v < 0 ? static_cast<uint64_t>(-(v + 1)) + 1 : static_cast<uint64_t>(v);
}

}  // namespace

bool MakeTime(int64_t value, uint64_t scale, ZvTime* result) {
    if (scale == 0) return false;
    if (scale > UINT32_MAX || value > INT32_MAX || value < INT32_MIN) {
        const uint64_t g = Gcd(Magnitude(value), scale);  // g >= 1: scale is not 0
        value /= static_cast<int64_t>(g);
        scale /= g;
        if (scale > UINT32_MAX || value > INT32_MAX || value < INT32_MIN) return false;
    }
    result->value = static_cast<int32_t>(value);
    result->scale = static_cast<uint32_t>(scale);
    return true;
}

int32_t AddTimes(const ZvTime& a, const ZvTime& b, int sign, ZvTime* result) {
    const uint32_t sa = a.scale;
    const uint32_t sb = b.scale;
    // lcm < 2^64 as both scales are below 2^32; each factor (lcm / sa is
    // sb / g, lcm / sb is sa / g) is below 2^32 and each product below 2^63.
    // Two times of one scale (the usual case) need no division.
    const uint32_t g = sa == sb ? sa : static_cast<uint32_t>(Gcd(sa, sb));
    const uint32_t fa = sb / g;
    const uint32_t fb = sa / g;
    const uint64_t lcm = static_cast<uint64_t>(fb) * sb;
    const int64_t va = static_cast<int64_t>(a.value) * static_cast<int64_t>(fa);
    int64_t vb = static_cast<int64_t>(b.value) * static_cast<int64_t>(fb);
    if (sign < 0) vb = -vb;
    int64_t sum = 0;
    if (__builtin_add_overflow(va, vb, &sum)) return kHostErrTimeRange;
    return MakeTime(sum, lcm, result) ? 0 : kHostErrTimeRange;
}

int32_t CompareTimes(const ZvTime& a, const ZvTime& b) {
    // |value| < 2^31 and scale < 2^32: each cross product fits 63 bits.
    const int64_t left = static_cast<int64_t>(a.value) * static_cast<int64_t>(b.scale);
    const int64_t right = static_cast<int64_t>(b.value) * static_cast<int64_t>(a.scale);
    return left < right ? -1 : (left > right ? 1 : 0);
}

bool ScaleTime(const ZvTime& t, int32_t num, uint32_t den, ZvTime* result) {
    if (den == 0 || t.scale == 0) return false;
    // value * num < 2^62; scale * den < 2^64.
    int64_t value = static_cast<int64_t>(t.value) * num;
    uint64_t scale = static_cast<uint64_t>(t.scale) * den;
    const uint64_t g = Gcd(Magnitude(value), scale);
    if (g > 1) {
        value /= static_cast<int64_t>(g);
        scale /= g;
    }
    // Keep the time's own scale when the reduced one divides it.
    if (scale <= t.scale && t.scale % scale == 0) {
        const int64_t factor = static_cast<int64_t>(t.scale / scale);
        int64_t widened = 0;
        if (!__builtin_mul_overflow(value, factor, &widened) && widened >= INT32_MIN &&
            widened <= INT32_MAX) {
            value = widened;
            scale = t.scale;
        }
    }
    return MakeTime(value, scale, result);
}

namespace {

double Seconds(int64_t value, uint64_t scale) {
    return static_cast<double>(value) / static_cast<double>(scale);
}

}  // namespace

int32_t RoundToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483646.5) return INT32_MAX;
    if (value <= -2147483647.5) return INT32_MIN;
    const int32_t whole = static_cast<int32_t>(value);  // toward zero
    const double fraction = value - whole;              // exact: value's own low bits
    if (fraction >= 0.5) return whole + 1;
    if (fraction <= -0.5) return whole - 1;
    return whole;
}

bool KeepInstantStart(const ZvTime& start, const ZvTime& instant, const ZvRatio& from,
                      const ZvRatio& to, ZvTime* result) {
    if (start.scale == 0 || instant.scale == 0 || from.den == 0 || to.den == 0) return false;
    ZvTime before{0, 1};
    ZvTime after{0, 1};
    ZvTime kept{0, 1};
    if (ScaleTime(instant, from.num, from.den, &before) &&
        ScaleTime(instant, to.num, to.den, &after) && AddTimes(start, before, 1, &kept) == 0 &&
        AddTimes(kept, after, -1, result) == 0) {
        return true;
    }
    const double seconds = Seconds(start.value, start.scale) +
                           Seconds(instant.value, instant.scale) *
                               (Seconds(from.num, from.den) - Seconds(to.num, to.den));
    if (!std::isfinite(seconds)) return false;
    uint32_t scale = 1000000000;
    for (;;) {
        // Whatever rounds to a 32-bit value, halves away from zero.
        const double value = seconds * scale;
        if (value < 2147483647.5 && value > -2147483648.5) {
            result->value = RoundToInt32(value);
            result->scale = scale;
            return true;
        }
        if (scale == 1) return false;
        scale /= 10;
    }
}

}  // namespace zvh
