// Turns one parameter of one keyframe entry of a host-effect filter into a
// host keyframe: its time, the host parameter it belongs to, the type that
// parameter must have and the value in the form of a stream value.
#pragma once

#include <cstdint>

#include "zelvane/zv_types.h"
#include "model/importer_types.h"

namespace vlm {

class SuiteSet;
struct ClipRec6;

// `param` is the parameter's 148 bytes in the native "ZVSD" record (its head,
// then its value area); `time` the entry's keyframe time in the clip's units;
// `position` the parameter's place in its entry, from 0; `timebase` the
// project's, the scale of a clip without footage duration whose own time scale
// is not positive. Results: 0; 1 (message 4 shown) for a type without a value;
// 1 (message 3 shown) for a clip whose times have no positive scale; 3
// (verification report) without a clip. A value that is no finite number (a
// float beyond the single-precision range) is kept as it is: the caller
// checks `ParamKeyframeIsFinite` before it hands it on.
ZvErr GenerateParamKeyframes(const SuiteSet& suites, const uint8_t* param, const ClipRec6* clip,
                             int32_t type, int32_t time, int32_t position, ParamKeyframe* out,
                             int32_t timebase);

// False when a double of the keyframe's value is an infinity or not a number.
bool ParamKeyframeIsFinite(const ParamKeyframe& key, int32_t type);

// value x (rate / 100), in double precision, truncated toward zero; values
// beyond the signed 32-bit range saturate and a rate that is not a number
// gives 0.
int32_t ScaleByRate(int32_t value, float rate);

}  // namespace vlm
