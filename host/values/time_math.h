// Exact host-time arithmetic. Two times of different scales are brought to the
// least common multiple of the scales; the result keeps that scale when its
// value fits 32 bits, is reduced by the common divisor of value and scale when
// it does not, and is refused (kHostErrTimeRange) when no exact 32-bit time
// holds it. Nothing is rounded but the start time of KeepInstantStart, and
// that only where no exact 32-bit time holds it.
#pragma once

#include <cstdint>

#include "zelvane/zv_types.h"

namespace zvh {

// a + sign * b; 0 or kHostErrTimeRange. Both scales must be non-zero.
int32_t AddTimes(const ZvTime& a, const ZvTime& b, int sign, ZvTime* result);
// Below 0, 0, above 0 as a is earlier than, equal to or later than b.
int32_t CompareTimes(const ZvTime& a, const ZvTime& b);
// value / scale as an exact time, reduced only when it must be; false when no
// 32-bit time holds it.
bool MakeTime(int64_t value, uint64_t scale, ZvTime* result);
// t * num / den, exactly; false when no 32-bit time holds it.
bool ScaleTime(const ZvTime& t, int32_t num, uint32_t den, ZvTime* result);
uint64_t Gcd(uint64_t a, uint64_t b);
// The nearest whole number, halves away from zero, in double precision
// whatever the x87 control word (the runtime's round is not used: under the
// 32-bit runtime it works on the x87 unit); past the 32-bit range its nearest
// end, NaN 0. What M_RoundDouble gives.
int32_t RoundToInt32(double value);

// The start time that keeps `instant` (a layer time) at the composition time
// it had when the layer's stretch changes from `from` to `to`:
// start + instant x from - instant x to. Exact when the steps above hold it.
// Otherwise it is worked out in double precision and rounded (halves away
// from zero) to the finest scale among 10^9, 10^8, ..., 1 at which its value
// fits 32 bits: within 2.4e-9 of its own size, and within half a nanosecond
// below 2.1 s. False only when not even whole seconds hold it.
bool KeepInstantStart(const ZvTime& start, const ZvTime& instant, const ZvRatio& from,
                      const ZvRatio& to, ZvTime* result);

}  // namespace zvh
