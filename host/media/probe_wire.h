// A probe's outcome as the child process of a probe sends it back to the
// host over a pipe: a small fixed header of numbers and two short texts.
// The host checks every field of what it reads before it uses it.
#pragma once

#include <string>

#include "media/media_probe.h"

namespace zvh {

// The longest texts sent back; longer ones are cut.
constexpr size_t kWireDetailMax = 2048;
constexpr size_t kWireFormatMax = 256;

std::string EncodeProbeOutcome(const ProbeOutcome& outcome);

// The outcome in bytes, false when they are not one whole, well-formed message.
bool DecodeProbeOutcome(const std::string& bytes, ProbeOutcome* out);

}  // namespace zvh
