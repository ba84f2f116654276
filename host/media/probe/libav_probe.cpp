// The media probing module: reads a file that the host opened with
// libavformat and libavcodec and tells the host its size, pixel aspect,
// duration and frame rate, or why it cannot be read. Loaded by the host the
// first time it probes a file, and run only in the child process of a probe
// (media_probe.cpp), which the host stops at the probe's deadline.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
}

#include "media/media_probe.h"
#include "media/probe/descriptor_io.h"
#include "media/probe/format_rules.h"
#include "values/exact_host_time.h"
#include "values/value_checks.h"

namespace zvh {

namespace {

// The library's own messages of a probe, the last error kept as the reason;
// every other message of the library is dropped (it would go to stderr).
std::string* g_library_error = nullptr;

void LibraryLog(void* context, int level, const char* format, va_list args) {
    if (g_library_error == nullptr || level > AV_LOG_ERROR) return;
    char line[512];
    int print_prefix = 0;
    av_log_format_line2(context, level, format, args, line, sizeof line, &print_prefix);
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    if (!text.empty()) *g_library_error = text;
}

// What a format asked to open besides the file itself: refused, and named.
struct NestedOpens {
    std::string first;
};

int RefuseNestedOpen(AVFormatContext* ctx, AVIOContext** pb, const char* url, int, AVDictionary**) {
    *pb = nullptr;
    auto* nested = static_cast<NestedOpens*>(ctx->opaque);
    if (nested != nullptr && nested->first.empty()) nested->first = url != nullptr ? url : "";
    return AVERROR(EPERM);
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

ProbeOutcome TimedOut(int32_t timeout_ms) {
    return Problem(MediaProblem::kTimedOut,
                   "the probe did not finish within " + std::to_string(timeout_ms) + " ms");
}

ProbeOutcome OverMemory() {
    return Problem(MediaProblem::kMemoryLimit,
                   "reading the file needs more than the probe's limit of " +
                       std::to_string(kProbeMemoryLimitMb) + " MB of memory");
}

// The outcome of a library call that failed with code.
ProbeOutcome Failure(int code, const std::string& library_error, DescriptorReader* reader,
                     int32_t timeout_ms) {
    if (reader->DeadlinePassed() || code == AVERROR_EXIT) return TimedOut(timeout_ms);
    if (code == AVERROR(ENOMEM)) return OverMemory();
    std::string text = LibraryMessage(code);
    if (!library_error.empty() && library_error != text) text += " (" + library_error + ")";
    return Problem(MediaProblem::kNotProbed, text);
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

// The bytes of one frame of w x h in a pixel format; past what the library
// can hold, more than any limit.
int64_t FrameBytes(AVPixelFormat pixels, int w, int h) {
    const int bytes = av_image_get_buffer_size(pixels, w, h, 1);
    return bytes < 0 ? std::numeric_limits<int64_t>::max() : bytes;
}

// The most that one frame of w x h can take in any pixel format that the
// decoder of codec gives (every format the library knows when the decoder
// does not list its own, or there is none), formats of hardware and of bits
// not held in memory aside.
int64_t WidestFrameBytes(AVCodecID codec, int w, int h) {
    int64_t widest = 0;
    const auto consider = [&](AVPixelFormat pixels) {
        const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(pixels);
        if (d == nullptr || (d->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)) != 0)
            return;
        widest = std::max(widest, FrameBytes(pixels, w, h));
    };
    const AVCodec* decoder = avcodec_find_decoder(codec);
    if (decoder != nullptr && decoder->pix_fmts != nullptr) {
        for (const AVPixelFormat* p = decoder->pix_fmts; *p != AV_PIX_FMT_NONE; ++p) consider(*p);
        return widest;
    }
    for (const AVPixFmtDescriptor* d = av_pix_fmt_desc_next(nullptr); d != nullptr;
         d = av_pix_fmt_desc_next(d)) {
        consider(av_pix_fmt_desc_get_id(d));
    }
    return widest;
}

bool IsStillFormat(const AVInputFormat* format) {
    const std::string name = format != nullptr && format->name != nullptr ? format->name : "";
    const std::string pipe = "_pipe";
    return name == "image2pipe" ||
           (name.size() > pipe.size() &&
            name.compare(name.size() - pipe.size(), pipe.size(), pipe) == 0);
}

// The packets of one stream to the end of the file or the deadline: how many
// there are and the sum of their durations (-1 when one has none).
struct PacketCount {
    int64_t packets = 0;
    int64_t duration = 0;
    int error = 0;  // 0, or the library's code of what stopped the count
};

PacketCount CountPackets(AVFormatContext* ctx, int index, DescriptorReader* reader) {
    PacketCount count;
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr) {
        count.error = AVERROR(ENOMEM);
        return count;
    }
    for (;;) {
        const int err = av_read_frame(ctx, packet);
        if (err == AVERROR_EOF) break;
        if (reader->DeadlinePassed()) {
            count.error = AVERROR_EXIT;
            break;
        }
        if (err < 0) {
            count.error = err;
            break;
        }
        if (packet->stream_index == index) {
            ++count.packets;
            if (count.duration >= 0) {
                count.duration =
                    packet->duration > 0 && packet->duration <= INT64_MAX - count.duration
                        ? count.duration + packet->duration
                        : -1;
            }
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return count;
}

// The numbers of an opened file, checked against what a host time and the
// host's frame sizes can hold. A file that does not say how long it is (a
// raw picture or sound stream) is read to its end, its frames counted.
ProbeOutcome Describe(AVFormatContext* ctx, DescriptorReader* reader,
                      const std::string& library_error, int32_t timeout_ms) {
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
    int64_t value = 0;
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
        // The library keeps the numbers of a header whose picture it could
        // not decode within the limit: a picture that needs more memory than
        // a probe may use is refused for it, not taken as found. One whose
        // frames gave no pixel format is held to the widest that its decoder
        // could give.
        const auto pixels = static_cast<AVPixelFormat>(st->codecpar->format);
        const int64_t frame_bytes = pixels == AV_PIX_FMT_NONE
                                        ? WidestFrameBytes(st->codecpar->codec_id, w, h)
                                        : FrameBytes(pixels, w, h);
        const int64_t limit = int64_t{kProbeMemoryLimitMb} * 1024 * 1024;
        if (frame_bytes > limit) {
            const char* pixel_name = av_get_pix_fmt_name(pixels);
            const std::string size =
                "a picture of " + std::to_string(w) + " x " + std::to_string(h);
            const std::string over = " more than the probe's limit of " +
                                     std::to_string(kProbeMemoryLimitMb) + " MB of memory a frame";
            if (pixels == AV_PIX_FMT_NONE) {
                return Problem(
                    MediaProblem::kMemoryLimit,
                    size + " whose pixel format the library could not tell may need" + over);
            }
            return Problem(
                MediaProblem::kMemoryLimit,
                size + " (" + (pixel_name != nullptr ? pixel_name : "?") + ") needs" + over);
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
        // A refused duration replaces the whole outcome with its reason.
        if (frames > 0 && ValidRate(rate) && Multiply(frames, rate.den, &value)) {
            DurationFits(value, rate.num, &m.duration, &out);
        } else if (st->duration != AV_NOPTS_VALUE && st->duration > 0 && ValidRate(tb) &&
                   Multiply(st->duration, tb.num, &value)) {
            DurationFits(value, tb.den, &m.duration, &out);
        } else if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0) {
            DurationFits(ctx->duration, AV_TIME_BASE, &m.duration, &out);
        } else {
            // No duration given: the frames are counted, never a moving
            // picture of no length.
            const PacketCount count = CountPackets(ctx, video, reader);
            if (count.error != 0) return Failure(count.error, library_error, reader, timeout_ms);
            if (count.packets <= 0 || !ValidRate(rate)) {
                return Problem(MediaProblem::kNotProbed,
                               "the file gives no duration, and its frames cannot be counted at "
                               "a known frame rate");
            }
            if (Multiply(count.packets, rate.den, &value))
                DurationFits(value, rate.num, &m.duration, &out);
        }
        return out;
    }
    // Sound alone: no picture, the length of the sound.
    AVStream* st = ctx->streams[audio];
    const AVRational tb = st->time_base;
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0 && ValidRate(tb) &&
        Multiply(st->duration, tb.num, &value)) {
        DurationFits(value, tb.den, &m.duration, &out);
    } else if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0) {
        DurationFits(ctx->duration, AV_TIME_BASE, &m.duration, &out);
    } else {
        const PacketCount count = CountPackets(ctx, audio, reader);
        if (count.error != 0) return Failure(count.error, library_error, reader, timeout_ms);
        if (count.packets <= 0 || count.duration <= 0 || !ValidRate(tb) ||
            !Multiply(count.duration, tb.num, &value)) {
            return Problem(MediaProblem::kNotProbed,
                           "the file gives no duration, and the length of its sound cannot be "
                           "measured");
        }
        DurationFits(value, tb.den, &m.duration, &out);
    }
    return out;
}

ProbeOutcome ProbeNow(int fd, int64_t size, const std::string& name, int32_t timeout_ms) {
    av_log_set_callback(LibraryLog);
    // One allocation past the limit fails in the library itself, whatever
    // the address-space limit of the process allows.
    av_max_alloc(static_cast<size_t>(kProbeMemoryLimitMb) * 1024 * 1024);
    std::string library_error;
    g_library_error = &library_error;
    struct Restore {
        ~Restore() { g_library_error = nullptr; }
    } restore;

    DescriptorReader reader(
        fd, size, std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms));
    AVIOContext* io = reader.Open();
    if (io == nullptr) return OverMemory();
    constexpr int kProbeSize = 8000000;
    std::string refusal;
    int err = 0;
    const AVInputFormat* format = ChooseFormat(io, name, &refusal, &err);
    if (format == nullptr) {
        if (!refusal.empty()) return Problem(MediaProblem::kRefused, refusal);
        return Failure(err, library_error, &reader, timeout_ms);
    }
    AVFormatContext* ctx = avformat_alloc_context();
    if (ctx == nullptr) return OverMemory();
    NestedOpens nested;
    ctx->pb = io;
    ctx->opaque = &nested;
    ctx->io_open = RefuseNestedOpen;
    AVDictionary* options = nullptr;
    // No protocol at all: the file is read through io alone, and a name that
    // a format would open by itself finds nothing to open it with.
    av_dict_set(&options, "protocol_whitelist", "none", 0);
    av_dict_set(&options, "probesize", std::to_string(kProbeSize).c_str(), 0);
    av_dict_set(&options, "analyzeduration", "5000000", 0);
    av_dict_set(&options, "enable_drefs", "0", 0);
    err = avformat_open_input(&ctx, name.c_str(), format, &options);
    av_dict_free(&options);
    if (err >= 0) err = avformat_find_stream_info(ctx, nullptr);
    ProbeOutcome out;
    if (err < 0) {
        out = Failure(err, library_error, &reader, timeout_ms);
    } else {
        out = Describe(ctx, &reader, library_error, timeout_ms);
    }
    // A file read only in part, for the deadline, is no answer about the
    // file: what the library made of the part (a picture of no size, say)
    // is the deadline's doing.
    if (reader.CutShort() &&
        (out.problem == MediaProblem::kNone || out.problem == MediaProblem::kNotProbed)) {
        out = TimedOut(timeout_ms);
    }
    if (!nested.first.empty()) {
        // Whatever the format made of the refusal, the file is not whole
        // without what it names.
        out = Problem(MediaProblem::kRefused, "the file names another resource (" +
                                                  nested.first.substr(0, 200) +
                                                  "), and the host opens only the file itself");
    }
    avformat_close_input(&ctx);
    return out;
}

}  // namespace

}  // namespace zvh

extern "C" __attribute__((visibility("default"))) void ZvProbe_Run(int fd, int64_t size,
                                                                   const char* name,
                                                                   int32_t timeout_ms,
                                                                   zvh::ProbeOutcome* out) {
    // Nothing thrown crosses back into the host's library.
    try {
        *out = zvh::ProbeNow(fd, size, name, timeout_ms);
    } catch (const std::bad_alloc&) {
        *out = zvh::ProbeOutcome{};
        out->problem = zvh::MediaProblem::kMemoryLimit;
        out->detail = "reading the file needs more memory than the probe may use";
    } catch (...) {
        *out = zvh::ProbeOutcome{};
        out->problem = zvh::MediaProblem::kNotProbed;
        out->detail = "the probe failed";
    }
}

// The media libraries' versions, as the loaded libraries give them (which may
// be newer than the headers this module was built with).
extern "C" __attribute__((visibility("default"))) const char* ZvProbe_LibraryVersion() {
    static const std::string text = [] {
        auto part = [](const char* name, unsigned v) {
            return std::string(name) + " " + std::to_string(AV_VERSION_MAJOR(v)) + "." +
                   std::to_string(AV_VERSION_MINOR(v)) + "." + std::to_string(AV_VERSION_MICRO(v));
        };
        return part("libavformat", avformat_version()) + ", " +
               part("libavcodec", avcodec_version()) + ", " + part("libavutil", avutil_version());
    }();
    return text.c_str();
}
