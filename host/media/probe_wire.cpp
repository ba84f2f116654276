/*
 * Packs a probe's outcome into one byte string and unpacks it again. The string is a Header, then
 * the format text, then the detail text, with no separators: the header's two lengths tell where
 * each ends. DecodeProbeOutcome establishes only that the bytes form one whole message, so
 * CheckProbeAnswer has to follow it before the numbers are used. Both directions pass the texts
 * through Printable, so the receiver does not rely on the sender having filtered them.
 */
#include "media/probe_wire.h"

#include <cstdint>
#include <cstring>

#include "values/value_checks.h"

namespace zvh {

namespace {

constexpr uint32_t kMagic = 0x5a565052;  // "ZVPR"

// The numbers, in the byte order of the machine: both ends are the same program.
struct Header {
    // Ten four-byte numbers, two flag bytes, a two-byte and a four-byte length: 48 bytes, with no
    // padding between them on the usual alignments.
    uint32_t magic;
    int32_t problem;
    int32_t width;
    int32_t height;
    int32_t aspect_num;
    uint32_t aspect_den;
    int32_t duration_value;
    uint32_t duration_scale;
    int32_t rate_num;
    uint32_t rate_den;
    uint8_t has_frame_rate;
    uint8_t still;
    uint16_t format_size;
    uint32_t detail_size;
};

// Library texts are ASCII; anything else that reaches one (a name read from
// the file) is shown as '?', so that every output stays valid UTF-8 and no
// control reaches a terminal.
std::string Printable(const std::string& text, size_t limit) {
    std::string out = text.substr(0, limit);
    for (char& c : out) {
        // Where char is signed, bytes from 0x80 up are negative and fall to the first test; where
        // it is unsigned, the second catches them.
        if (c < 0x20 || c > 0x7e) c = '?';
    }
    return out;
}

std::string Size(int64_t a, int64_t b, const char* between) {
    return std::to_string(a) + between + std::to_string(b);
}

}  // namespace

std::string EncodeProbeOutcome(const ProbeOutcome& outcome) {
    const ProbedMedia& m = outcome.media;
    const std::string detail = Printable(outcome.detail, kWireDetailMax);
    const std::string format = Printable(m.format, kWireFormatMax);
    Header h{};
    h.magic = kMagic;
    h.problem = static_cast<int32_t>(outcome.problem);
    h.width = m.width;
    h.height = m.height;
    h.aspect_num = m.pixel_aspect.num;
    h.aspect_den = m.pixel_aspect.den;
    h.duration_value = m.duration.value;
    h.duration_scale = m.duration.scale;
    h.rate_num = m.frame_rate.num;
    h.rate_den = m.frame_rate.den;
    h.has_frame_rate = m.has_frame_rate ? 1 : 0;
    h.still = m.still ? 1 : 0;
    h.format_size = static_cast<uint16_t>(format.size());
    h.detail_size = static_cast<uint32_t>(detail.size());
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    return bytes + format + detail;
}

bool DecodeProbeOutcome(const std::string& bytes, ProbeOutcome* out) {
    Header h{};
    if (bytes.size() < sizeof h) return false;
    std::memcpy(&h, bytes.data(), sizeof h);
    // The lengths are held to their limits before they are added, and the total must match
    // exactly, so the substr calls below cut inside the string.
    if (h.magic != kMagic || h.format_size > kWireFormatMax || h.detail_size > kWireDetailMax ||
        bytes.size() != sizeof h + h.format_size + h.detail_size) {
        return false;
    }
    if (h.has_frame_rate > 1 || h.still > 1) return false;
    // Filled apart from *out, which a refused message therefore leaves unchanged.
    ProbeOutcome o;
    // Any number here; CheckProbeAnswer says whether it is a probe's.
    o.problem = static_cast<MediaProblem>(h.problem);
    o.media.width = h.width;
    o.media.height = h.height;
    o.media.pixel_aspect = {h.aspect_num, h.aspect_den};
    o.media.duration = {h.duration_value, h.duration_scale};
    o.media.has_frame_rate = h.has_frame_rate == 1;
    o.media.frame_rate = {h.rate_num, h.rate_den};
    o.media.still = h.still == 1;
    o.media.format = Printable(bytes.substr(sizeof h, h.format_size), kWireFormatMax);
    o.detail = Printable(bytes.substr(sizeof h + h.format_size, h.detail_size), kWireDetailMax);
    *out = o;
    return true;
}

bool CheckProbeAnswer(const ProbeOutcome& answer, std::string* why) {
    // Writes *why and returns false in one step; an accepted answer leaves *why as it was.
    const auto fail = [why](const std::string& text) {
        *why = "the probe answered " + text + ", which no probe gives";
        return false;
    };
    switch (answer.problem) {
        case MediaProblem::kNone:
            break;
        case MediaProblem::kNotProbed:
        case MediaProblem::kRefused:
        case MediaProblem::kTimedOut:
        case MediaProblem::kMemoryLimit:
            return true;  // a reason: its numbers are not used
        default:
            return fail("with outcome " + std::to_string(static_cast<int32_t>(answer.problem)));
    }
    const ProbedMedia& m = answer.media;
    // Both sides are zero or neither: 0 x 0 passes as sound alone, 0 x 1080 is refused.
    if (m.width < 0 || m.height < 0 || (m.width == 0) != (m.height == 0))
        return fail("a picture of " + Size(m.width, m.height, " x "));
    if (!IsWithinLimit(m.width, m.height)) {
        return fail("a picture of " + Size(m.width, m.height, " x ") +
                    ", larger than the host's limit of " + std::to_string(kMaxFrameSize));
    }
    if (m.width == 0 && m.still) return fail("a still picture of no size");
    // The denominator is unsigned, so one such as 3000000000 is refused as more than a signed
    // 32-bit number holds.
    if (m.pixel_aspect.num <= 0 || m.pixel_aspect.den == 0 || m.pixel_aspect.den > INT32_MAX)
        return fail("a pixel aspect of " + Size(m.pixel_aspect.num, m.pixel_aspect.den, "/"));
    // Zero length and still must agree: 0/25 passes for a still only, 100/25 for anything but a
    // still.
    if (m.duration.scale == 0 || m.duration.value < 0 || (m.duration.value == 0) != m.still) {
        return fail("a duration of " + Size(m.duration.value, m.duration.scale, "/") +
                    (m.still ? " for a still" : ""));
    }
    if (m.has_frame_rate &&
        (m.frame_rate.num <= 0 || m.frame_rate.den == 0 || m.frame_rate.den > INT32_MAX)) {
        return fail("a frame rate of " + Size(m.frame_rate.num, m.frame_rate.den, "/"));
    }
    return true;
}

}  // namespace zvh
