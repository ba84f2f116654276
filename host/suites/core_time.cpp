// Host-time functions of the core library and M_RoundDouble.
#include <cfloat>
#include <cmath>

#include "state/host_state.h"
#include "values/time_math.h"
#include "values/value_checks.h"
#include "zelvane/zelvcore1.h"

using namespace zvh;

// The host rounds what the plug-in computed in double precision, in double
// precision too: the 32-bit build computes in SSE2 registers, not on the x87
// unit (cmake/toolchain-mingw-i686.cmake).
static_assert(FLT_EVAL_METHOD == 0,
              "floating point must be evaluated in the precision of its type");

namespace {

ZvErr AddOrSub(CallId call, const ZvTime* a, const ZvTime* b, int sign, ZvTime* result) {
    HostState& h = Host();
    if (h.Enter(call)) return kHostErrInjected;
    if (a == nullptr || b == nullptr || result == nullptr)
        return h.Violation(call, "null time or result address");
    if (!IsValidTime(*a) || !IsValidTime(*b)) {
        return h.Violation(call, "time of scale 0 (" + TimeText(*a) + ", " + TimeText(*b) + ")");
    }
    ZvTime out{0, 1};
    const int32_t err = AddTimes(*a, *b, sign, &out);
    if (err != 0) return err;
    *result = out;
    return kZvErrNone;
}

}  // namespace

ZVCORE_API ZvErr ZVCALL T_AddTime(const ZvTime* a, const ZvTime* b, ZvTime* result) {
    return AddOrSub(kAddTime, a, b, 1, result);
}

ZVCORE_API ZvErr ZVCALL T_SubTime(const ZvTime* a, const ZvTime* b, ZvTime* result) {
    return AddOrSub(kSubTime, a, b, -1, result);
}

ZVCORE_API ZvErr ZVCALL T_CompareTime(const ZvTime* a, const ZvTime* b, int32_t* out_comparison) {
    HostState& h = Host();
    if (h.Enter(kCompareTime)) return kHostErrInjected;
    if (a == nullptr || b == nullptr || out_comparison == nullptr) {
        return h.Violation(kCompareTime, "null time or result address");
    }
    if (!IsValidTime(*a) || !IsValidTime(*b)) {
        return h.Violation(kCompareTime,
                           "time of scale 0 (" + TimeText(*a) + ", " + TimeText(*b) + ")");
    }
    *out_comparison = CompareTimes(*a, *b);
    return kZvErrNone;
}

// Halves go away from zero; values past the 32-bit range give its nearest end,
// and NaN gives 0. Rounded by the host's own rule rather than by std::round:
// the 32-bit runtime's round works on the x87 unit and, under a process that
// runs it at single precision, gives 1000000000 for 999999985.1.
ZVCORE_API int32_t ZVCALL M_RoundDouble(double value) { return RoundToInt32(value); }
