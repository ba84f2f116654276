/*
 * Converts one parameter slot of the "ZVSD" record into a keyframe holding doubles. The loader
 * passes each slot with its entry's time. That time is scaled by the clip's rate, the host type
 * comes from the slot's head, and the type code selects how the value area behind the head is
 * decoded. The finiteness test is a separate step, so an infinite float still converts and the
 * loader only marks the filter unreadable.
 */
#include "effects/param_keyframes.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "effects/param_types.h"
#include "format/records6.h"
#include "services/suite_set.h"
#include "services/user_messages.h"
#include "services/verification.h"

namespace vlm {

namespace {

// Copying bytes avoids any demand on the alignment of p + offset.
int32_t Int32At(const uint8_t* p, int32_t offset) {
    int32_t v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

void PutDoubles(ParamKeyframe* out, const double* values, int count) {
    std::memcpy(out->value, values, sizeof(double) * static_cast<size_t>(count));
}

}  // namespace

int32_t ScaleByRate(int32_t value, float rate) {
    const double scaled = static_cast<double>(value) * (static_cast<double>(rate) / 100.0);
    // Tested first because a NaN fails both range comparisons below and would reach the cast,
    // which is undefined for it.
    if (std::isnan(scaled)) return 0;
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    constexpr double kMin = std::numeric_limits<int32_t>::min();
    // Saturation must precede the cast, since converting an out-of-range double is undefined.
    // Within range, value 7 at rate 50 gives 3.5 and returns 3.
    if (scaled >= kMax) return std::numeric_limits<int32_t>::max();
    if (scaled <= kMin) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(scaled);  // truncates toward zero
}

ZvErr GenerateParamKeyframes(const SuiteSet& suites, const uint8_t* param, const ClipRec6* clip,
                             int32_t type, int32_t time, int32_t position, ParamKeyframe* out,
                             int32_t timebase) {
    constexpr const char* kContext = "Vlm_Importer6::GenerateParamKeyframes";
    if (!clip || !param || !out) {
        VLM_REPORT_INVALID("Velmora Import:GenerateParamKeyframes: invalid parameters.");
        return kZvErrBadParameter;
    }
    // Filled locally and copied to *out at the end, so a failing call leaves the caller's keyframe
    // unchanged.
    ParamKeyframe key;
    // The loader's position also counts skipped parameters, so the index still matches the
    // descriptor's order.
    key.host_param_index = position + 1;
    key.time_value = ScaleByRate(time, clip->rate);
    key.time_scale = ClipTimeScale(clip->time_scale, clip->duration, timebase);
    if (key.time_scale == 0) {
        ShowUserMessage(suites, kContext, kMsgErrorReadingProject);
        return kZvErrAlreadyReported;
    }
    key.host_param_type = Int32At(param, kZvsdParamHostTypeOffset);

    const uint8_t* value = param + kZvsdParamHeadSize;
    switch (type) {
        case kParamTypeInteger:
        case kParamTypeBoolean:
        case kParamTypePopup: {
            const double v = Int32At(value, 0);
            PutDoubles(&key, &v, 1);
            break;
        }
        case kParamTypeFixed:
        case kParamTypeAngle: {
            // The integer carries 16 fraction bits: 98304 / 65536.0 gives 1.5.
            const double v = Int32At(value, 0) / 65536.0;
            PutDoubles(&key, &v, 1);
            break;
        }
        case kParamTypeColor: {
            const double v[4] = {value[0] / 255.0, value[1] / 255.0, value[2] / 255.0,
                                 value[3] / 255.0};
            PutDoubles(&key, v, 4);
            break;
        }
        case kParamTypePoint: {
            const double v[2] = {Int32At(value, 0) / 65536.0, Int32At(value, 4) / 65536.0};
            PutDoubles(&key, v, 2);
            break;
        }
        case kParamTypeDouble: {
            float f;
            std::memcpy(&f, value, sizeof f);
            const double v = f;
            PutDoubles(&key, &v, 1);
            break;
        }
        case kParamTypeHandle:
            // The four bytes are kept raw, not converted to a double, which is why
            // ParamKeyframeIsFinite exempts this type.
            std::memcpy(key.value, value, 4);
            break;
        default:
            ShowUserMessage(suites, kContext, kMsgInternalError);
            return kZvErrAlreadyReported;
    }
    *out = key;
    return kZvErrNone;
}

bool ParamKeyframeIsFinite(const ParamKeyframe& key, int32_t type) {
    if (type == kParamTypeHandle) return true;  // an identifier, not a number
    double v[4];
    // All four doubles are tested even for one-value types, so the slots PutDoubles leaves alone
    // must already hold finite numbers.
    std::memcpy(v, key.value, sizeof v);
    for (double d : v) {
        if (!std::isfinite(d)) return false;
    }
    return true;
}

}  // namespace vlm
