#include "media/probe/format_rules.h"

#include <cstring>

namespace zvh {

namespace {

struct RefusedFormat {
    const char* name;
    const char* what;
};

// Formats whose files name other files, other places or programs to run.
constexpr RefusedFormat kRefused[] = {
    {"hls", "an HLS playlist"},
    {"dash", "a DASH manifest"},
    {"webm_dash_manifest", "a WebM DASH manifest"},
    {"concat", "a concatenation list"},
    {"imf", "an IMF composition"},
    {"vobsub", "a VobSub index"},
    {"sdp", "a session description"},
    {"rtp", "an RTP session"},
    {"rtsp", "an RTSP session"},
    {"sap", "a SAP announcement"},
    {"avisynth", "an AviSynth script"},
    {"vapoursynth", "a VapourSynth script"},
    {"lavfi", "a filter graph"},
};

// Whether the comma-separated names of a format hold name.
bool Names(const char* names, const char* name) {
    const size_t length = std::strlen(name);
    for (const char* at = names; at != nullptr && *at != '\0';) {
        const char* comma = std::strchr(at, ',');
        const size_t n = comma == nullptr ? std::strlen(at) : static_cast<size_t>(comma - at);
        if (n == length && std::strncmp(at, name, n) == 0) return true;
        at = comma == nullptr ? nullptr : comma + 1;
    }
    return false;
}

}  // namespace

const AVInputFormat* ChooseFormat(AVIOContext* io, const std::string& name, std::string* refusal,
                                  int* error) {
    const AVInputFormat* format = nullptr;
    const int score = av_probe_input_buffer2(io, &format, name.c_str(), nullptr, 0, 0);
    if (score < 0 || format == nullptr) {
        *error = score < 0 ? score : AVERROR_INVALIDDATA;
        return nullptr;
    }
    // The sequence demuxer opens each picture by its name (and by a
    // pattern); the pipe demuxer reads the one picture from io.
    if (Names(format->name, "image2")) {
        format = av_find_input_format("image2pipe");
        if (format == nullptr) {
            *error = AVERROR_DEMUXER_NOT_FOUND;
            return nullptr;
        }
    }
    for (const RefusedFormat& refused : kRefused) {
        if (Names(format->name, refused.name)) {
            *refusal = std::string("the file is ") + refused.what +
                       ", which names other files or places; the host opens only the file itself";
            return nullptr;
        }
    }
    return format;
}

}  // namespace zvh
