// The media probing module: opens a file with libavformat and libavcodec and
// tells the host its size, pixel aspect, duration and frame rate, or why it
// cannot be opened. Loaded by the host the first time it probes a file.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <mutex>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

#include "media_probe.h"
#include "value_checks.h"

namespace zvh {

namespace {

// The library's own messages of a probe, the last error kept as the reason;
// every other message of the library is dropped (it would go to stderr).
thread_local std::string* t_library_error = nullptr;

void LibraryLog(void* context, int level, const char* format, va_list args) {
    if (t_library_error == nullptr || level > AV_LOG_ERROR) return;
    char line[512];
    int print_prefix = 0;
    av_log_format_line2(context, level, format, args, line, sizeof line, &print_prefix);
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    if (!text.empty()) *t_library_error = text;
}

struct Deadline {
    std::chrono::steady_clock::time_point end;
    bool passed = false;
};

int Interrupt(void* opaque) {
    auto* deadline = static_cast<Deadline*>(opaque);
    if (std::chrono::steady_clock::now() >= deadline->end) deadline->passed = true;
    return deadline->passed ? 1 : 0;
}

std::string LibraryMessage(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

ProbeOutcome Problem(MediaProblem problem, const std::string& detail) {
    ProbeOutcome out;
    out.problem = problem;
    out.detail = detail;
    return out;
}

bool ValidRate(AVRational r) { return r.num > 0 && r.den > 0; }

// a * b, false on overflow of 64 bits; both not negative.
bool Multiply(int64_t a, int64_t b, int64_t* out) {
    if (a != 0 && b > std::numeric_limits<int64_t>::max() / a) return false;
    *out = a * b;
    return true;
}

std::string SecondsText(int64_t value, int64_t scale) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f",
                  static_cast<double>(value) / static_cast<double>(scale));
    return text;
}

// A duration of value/scale seconds, exact, or the reason it is refused.
bool DurationFits(int64_t value, int64_t scale, ZvTime* out, ProbeOutcome* refusal) {
    if (value < 0 || scale <= 0) {
        *refusal = Problem(MediaProblem::kRefused, "the file claims a negative duration");
        return false;
    }
    if (ExactHostTime(value, scale, out)) return true;
    *refusal = Problem(MediaProblem::kRefused, "the file claims a duration of " +
                                                   SecondsText(value, scale) +
                                                   " s, which no host time holds exactly");
    return false;
}

bool IsStillFormat(const AVInputFormat* format) {
    const std::string name = format != nullptr && format->name != nullptr ? format->name : "";
    const std::string pipe = "_pipe";
    return name == "image2" || (name.size() > pipe.size() &&
                                name.compare(name.size() - pipe.size(), pipe.size(), pipe) == 0);
}

// The numbers of an opened file, checked against what a host time and the
// host's frame sizes can hold.
ProbeOutcome Describe(AVFormatContext* ctx) {
    ProbeOutcome out;
    ProbedMedia& m = out.media;
    m.format = ctx->iformat != nullptr && ctx->iformat->name != nullptr ? ctx->iformat->name : "";
    int video = -1;
    int audio = -1;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        if (st->codecpar == nullptr) continue;
        const bool cover = (st->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !cover && video < 0) {
            video = static_cast<int>(i);
        }
        if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && audio < 0)
            audio = static_cast<int>(i);
    }
    if (video < 0 && audio < 0) {
        return Problem(MediaProblem::kNotProbed, "the file has neither picture nor sound");
    }
    if (video >= 0) {
        AVStream* st = ctx->streams[video];
        const int w = st->codecpar->width;
        const int h = st->codecpar->height;
        if (w <= 0 || h <= 0) {
            return Problem(MediaProblem::kNotProbed, "the picture has no size");
        }
        if (!IsWithinLimit(w, h)) {
            return Problem(MediaProblem::kRefused, "a picture of " + std::to_string(w) + " x " +
                                                       std::to_string(h) +
                                                       " is larger than the host's limit of " +
                                                       std::to_string(kMaxFrameSize));
        }
        m.width = w;
        m.height = h;
        AVRational sar = av_guess_sample_aspect_ratio(ctx, st, nullptr);
        if (ValidRate(sar)) {
            av_reduce(&sar.num, &sar.den, sar.num, sar.den, std::numeric_limits<int>::max());
            m.pixel_aspect = {sar.num, static_cast<uint32_t>(sar.den)};
        }
        m.still = IsStillFormat(ctx->iformat);
        if (m.still) {
            m.duration = {0, 1};
            return out;
        }
        AVRational rate = ValidRate(st->avg_frame_rate) ? st->avg_frame_rate : st->r_frame_rate;
        if (ValidRate(rate)) {
            m.has_frame_rate = true;
            m.frame_rate = {rate.num, static_cast<uint32_t>(rate.den)};
        }
        // Whole frames at the frame rate where the file counts them: exact
        // for any rate, 30000/1001 included.
        int64_t frames = st->nb_frames > 0 ? st->nb_frames : -1;
        const AVRational tb = st->time_base;
        if (frames < 0 && st->duration != AV_NOPTS_VALUE && st->duration > 0 && ValidRate(rate) &&
            ValidRate(tb)) {
            // duration * tb.num * rate.num / (tb.den * rate.den), when whole.
            int64_t top = 0;
            int64_t bottom = 0;
            if (Multiply(st->duration, int64_t{tb.num} * rate.num, &top) &&
                Multiply(int64_t{tb.den}, rate.den, &bottom) && bottom > 0 && top % bottom == 0) {
                frames = top / bottom;
            }
        }
        int64_t value = 0;
        // A refused duration replaces the whole outcome with its reason.
        if (frames > 0 && ValidRate(rate) && Multiply(frames, rate.den, &value)) {
            DurationFits(value, rate.num, &m.duration, &out);
        } else if (st->duration != AV_NOPTS_VALUE && st->duration > 0 && ValidRate(tb) &&
                   Multiply(st->duration, tb.num, &value)) {
            DurationFits(value, tb.den, &m.duration, &out);
        } else if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0) {
            DurationFits(ctx->duration, AV_TIME_BASE, &m.duration, &out);
        }
        return out;
    }
    // Sound alone: no picture, the length of the sound.
    AVStream* st = ctx->streams[audio];
    const AVRational tb = st->time_base;
    int64_t value = 0;
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0 && ValidRate(tb) &&
        Multiply(st->duration, tb.num, &value)) {
        DurationFits(value, tb.den, &m.duration, &out);
    } else if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0) {
        DurationFits(ctx->duration, AV_TIME_BASE, &m.duration, &out);
    }
    return out;
}

ProbeOutcome ProbeNow(const std::string& path, int32_t timeout_ms) {
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_callback(LibraryLog); });
    std::string library_error;
    t_library_error = &library_error;
    struct Restore {
        ~Restore() { t_library_error = nullptr; }
    } restore;

    Deadline deadline;
    deadline.end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    AVFormatContext* ctx = avformat_alloc_context();
    if (ctx == nullptr) return Problem(MediaProblem::kNotProbed, "out of memory");
    ctx->interrupt_callback.callback = Interrupt;
    ctx->interrupt_callback.opaque = &deadline;
    AVDictionary* options = nullptr;
    // Local files only: a playlist or reference file must not reach the
    // network, and a file name with '%' is a name, not a pattern.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "pattern_type", "none", 0);
    av_dict_set(&options, "probesize", "8000000", 0);
    av_dict_set(&options, "analyzeduration", "5000000", 0);
    // "file:" keeps a ':' in the name from being read as a protocol.
    int err = avformat_open_input(&ctx, ("file:" + path).c_str(), nullptr, &options);
    av_dict_free(&options);
    if (err >= 0 && !deadline.passed) err = avformat_find_stream_info(ctx, nullptr);
    ProbeOutcome out;
    if (deadline.passed) {
        out = Problem(MediaProblem::kTimedOut,
                      "the probe did not finish within " + std::to_string(timeout_ms) + " ms");
    } else if (err < 0) {
        std::string text = LibraryMessage(err);
        if (!library_error.empty() && library_error != text) text += " (" + library_error + ")";
        out = Problem(MediaProblem::kNotProbed, text);
    } else {
        out = Describe(ctx);
    }
    avformat_close_input(&ctx);
    return out;
}

}  // namespace

}  // namespace zvh

extern "C" __attribute__((visibility("default"))) void ZvProbe_Run(const char* path,
                                                                   int32_t timeout_ms,
                                                                   zvh::ProbeOutcome* out) {
    // Nothing thrown crosses back into the host's library.
    try {
        *out = zvh::ProbeNow(path, timeout_ms);
    } catch (...) {
        *out = zvh::ProbeOutcome{};
        out->problem = zvh::MediaProblem::kNotProbed;
        out->detail = "out of memory";
    }
}
