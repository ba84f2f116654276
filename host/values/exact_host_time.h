// Exact host times of a media file's numbers; shared by the host and its
// media probing module.
#pragma once

#include <cstdint>

#include "zelvane/zv_types.h"

namespace zvh {

// Exact seconds value/scale (both 64-bit, scale > 0) as a host time: the
// same fraction when it fits, else reduced by the common divisor; false when
// no exact host time holds it.
bool ExactHostTime(int64_t value, int64_t scale, ZvTime* out);

}  // namespace zvh
