// A probe's outcome as the child process of a probe sends it back to the
// host over a pipe: a small fixed header of numbers and two short texts.
// The host reads what comes as a message first, then checks every field of
// it against its own limits before it uses any.
#pragma once

#include <string>

#include "media/media_probe.h"

namespace zvh {

// The longest texts sent back; longer ones are cut.
constexpr size_t kWireDetailMax = 2048;
constexpr size_t kWireFormatMax = 256;
// More than any answer: a child that sends more is not answering.
constexpr size_t kWireAnswerMax = 64 * 1024;

std::string EncodeProbeOutcome(const ProbeOutcome& outcome);

// The outcome in bytes, false when they are not one whole message of the
// probe (a wrong mark, texts longer than an answer holds, bytes missing or
// left over); the numbers are taken as they came, the texts filtered to
// printable ASCII.
bool DecodeProbeOutcome(const std::string& bytes, ProbeOutcome* out);

// Whether a decoded answer holds only what a probe can give: an outcome a
// probe reports, and for a file found a size within the host's limit (both
// 0 for sound alone), a positive pixel aspect, a duration of positive scale
// (0 for a still and only then), a positive frame rate when it has one.
// False with the reason in *why.
bool CheckProbeAnswer(const ProbeOutcome& answer, std::string* why);

}  // namespace zvh
