/*
 * Makes test clips whose pixels spell out their own clip and frame number, has melt render an
 * exported file to raw bytes, and reads those bytes back as pixels, codes or sound samples. A
 * Render must have been filled by Run before its pixels are read; Sound needs no such state.
 * Composition works out separately, from the JSON document, which layer and source frame belong at
 * a composition frame, so that a test can compare the two.
 */
#include "mlt_render.h"

#include <algorithm>
#include <cmath>

#include "temp_files.h"

namespace vlm_mlt {

using nlohmann::json;

bool MakeCodedClip(const std::string& path, int clip, int width, int height,
                   const std::string& rate, int frames, const std::string& sar, std::string* error,
                   int tone) {
    // The block under (X, Y) and its bit: of the frame number N below 11, of
    // the clip above.
    const std::string bit = "(floor(Y*4/H)*4+floor(X*4/W))";
    // Block b is white where bit b of the number is set: frame 5 (binary 101) lights blocks 0 and
    // 2, and clip 3 lights blocks 11 and 12. With 11 bits for the frame, frame 2048 would look
    // like frame 0.
    const std::string lum = "255*mod(floor(if(lt(" + bit + ",11),N/pow(2," + bit + ")," +
                            std::to_string(clip) + "/pow(2," + bit + "-11))),2)";
    const std::string source =
        "color=c=black:s=" + std::to_string(width) + "x" + std::to_string(height) + ":r=" + rate;
    std::vector<std::string> args = {"-f", "lavfi", "-i", source};
    if (tone > 0) {
        // A sine at an eighth of full scale, as long as the picture.
        args.insert(args.end(), {"-f", "lavfi", "-i",
                                 "sine=frequency=" + std::to_string(tone) + ":sample_rate=48000",
                                 "-c:a", "pcm_s16le", "-shortest"});
    }
    // The colour source has no end of its own: -frames:v stops the picture, and -shortest then
    // stops the sine with it.
    args.insert(args.end(),
                {"-frames:v", std::to_string(frames), "-vf",
                 "format=gray,geq=lum='" + lum + "',setsar=" + sar, "-c:v", "ffv1", path});
    return vlm_test::RunFfmpeg(args, error);
}

namespace {

// melt under a time limit, tried twice when it renders nothing or hangs;
// false with what it said.
bool RunMelt(const std::string& arguments, const std::string& log, std::string* error) {
    constexpr int kTries = 2;
    std::string out;
    int status = 0;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        out.clear();
        status = vlm_test::RunShell(
            // Without a display: melt's Qt module then stays out of the way
            // (with DISPLAY set but empty, as under the Windows stage, it
            // aborts melt).
            "(env -u DISPLAY timeout -k 5 120 melt " + arguments + " 2> " +
                vlm_test::ShellQuoted(log) + " || cat " + vlm_test::ShellQuoted(log) + ")",
            &out);
        // After a failed melt the status is that of cat, usually 0, so it is the log text in out
        // that marks the failure. The callers still check the rendered bytes themselves.
        if (status == 0 && out.empty()) return true;
    }
    *error = "melt exited with " + std::to_string(status) + " twice: " + out;
    return false;
}

}  // namespace

// The size is not passed to melt. It only tells how to cut the byte stream into frames, so it must
// be positive and equal to the size the MLT file renders at.
bool Render::Run(const std::string& mlt, const std::string& work_dir, int width, int height,
                 std::string* error, int last) {
    const std::string raw = work_dir + "/render.rgb";
    width_ = width;
    height_ = height;
    const size_t frame_bytes = static_cast<size_t>(width) * height * 3;
    // The arguments end in a redirection, so the picture goes to the raw file and never into the
    // output that RunMelt tests for emptiness. With real_time=0 melt drops no frames to keep pace.
    const std::string arguments =
        vlm_test::ShellQuoted(mlt) +
        (last >= 0 ? " in=0 out=" + std::to_string(last) : std::string()) +
        " -consumer avformat:pipe:1 f=rawvideo vcodec=rawvideo pix_fmt=rgb24 an=1 "
        "real_time=0 > " +
        vlm_test::ShellQuoted(raw);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!RunMelt(arguments, raw + ".log", error)) return false;
        pixels_ = vlm_test::ReadFileBytes(raw);
        frames_ = static_cast<int>(pixels_.size() / frame_bytes);
        // A remainder means a frame was cut short: at 160 x 120 a frame takes 57600 bytes, so
        // 576000 bytes are 10 frames and 576100 bring another try. A render short by whole frames
        // passes here and shows up in Has.
        if (pixels_.size() % frame_bytes == 0 && frames_ > 0) return true;
    }
    *error = "melt rendered " + std::to_string(pixels_.size()) +
             " bytes, twice: " + vlm_test::ReadFileBytes(raw + ".log");
    return false;
}

bool Render::Sound(const std::string& mlt, const std::string& work_dir,
                   std::vector<int16_t>* samples, std::string* error) {
    const std::string raw = work_dir + "/render.pcm";
    const std::string arguments = vlm_test::ShellQuoted(mlt) +
                                  " -consumer avformat:pipe:1 f=s16le acodec=pcm_s16le ar=48000 "
                                  "ac=1 vn=1 real_time=0 > " +
                                  vlm_test::ShellQuoted(raw);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!RunMelt(arguments, raw + ".log", error)) return false;
        const std::string bytes = vlm_test::ReadFileBytes(raw);
        samples->assign(bytes.size() / 2, 0);
        // Samples are little-endian. The bytes go through uint8_t so that a low byte of 0x80 or
        // more does not spread its sign over the high one.
        for (size_t i = 0; i < samples->size(); ++i) {
            (*samples)[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                                 (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
        }
        if (!samples->empty()) return true;
    }
    *error = "melt rendered no sound, twice: " + vlm_test::ReadFileBytes(raw + ".log");
    return false;
}

// Correlates the samples with a cosine and a sine, so the phase of the tone does not matter. A
// tone of amplitude A sums to about A * n / 2, hence the factor 2. The result is exact over whole
// periods, such as 4800 samples at 1000 Hz (100 periods).
double ToneLevel(const std::vector<int16_t>& samples, size_t from, size_t to, double hz) {
    double re = 0, im = 0;
    to = std::min(to, samples.size());
    if (to <= from) return 0;
    const double w = 2 * M_PI * hz / 48000;
    for (size_t i = from; i < to; ++i) {
        re += samples[i] * std::cos(w * static_cast<double>(i));
        im += samples[i] * std::sin(w * static_cast<double>(i));
    }
    return 2 * std::hypot(re, im) / static_cast<double>(to - from);
}

// ADD_FAILURE does not end the test, so callers must still return a value of their own.
bool Render::Has(int frame) const {
    if (frame >= 0 && frame < frames_) return true;
    ADD_FAILURE() << "frame " << frame << " is past the render, which has " << frames_ << " frames";
    return false;
}

Rgb Render::At(int frame, int x, int y) const {
    if (!Has(frame)) return {-1, -1, -1};
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    // Frames, rows and pixels lie end to end without padding: at 160 x 120, pixel (2, 3) of frame
    // 1 starts at ((120 + 3) * 160 + 2) * 3 = 59046.
    const size_t at =
        ((static_cast<size_t>(frame) * height_ + static_cast<size_t>(y)) * width_ + x) * 3;
    return {static_cast<uint8_t>(pixels_[at]), static_cast<uint8_t>(pixels_[at + 1]),
            static_cast<uint8_t>(pixels_[at + 2])};
}

Seen Render::Read(int frame, double x, double y, double w, double h) const {
    Seen seen;
    if (!Has(frame)) {
        seen.clip = -1;
        return seen;
    }
    seen.colour = At(frame, static_cast<int>(x + w / 2), static_cast<int>(y + h / 2));
    int code = 0;
    for (int b = 0; b < 16; ++b) {
        // Samples the middle of each block, away from edges that scaling blurs: in a box 160 wide
        // at x 0, block 5 is read at 1.5 * 40 = 60.
        const Rgb c = At(frame, static_cast<int>(x + (b % 4 + 0.5) * w / 4),
                         static_cast<int>(y + (b / 4 + 0.5) * h / 4));
        const bool white = c.r > 200 && c.g > 200 && c.b > 200;
        const bool black = c.r < 55 && c.g < 55 && c.b < 55;
        if (!white && !black) return seen;  // no code here
        if (white) code |= 1 << b;
    }
    // Code 6149 is 3 * 2048 + 5, clip 3 at frame 5. An all-black box gives clip 0 and frame 0,
    // while a box without a code keeps frame -1.
    seen.clip = code >> 11;
    seen.frame = code & 2047;
    return seen;
}

double Seconds(const json& time) {
    return time["value"].get<double>() / time["scale"].get<double>();
}

double RatioValue(const json& ratio) {
    return ratio["num"].get<double>() / ratio["den"].get<double>();
}

namespace {

// The host's whole frames from instants computed in doubles.
double Slack(double v) { return 1e-9 * std::max(1.0, std::fabs(v)); }
// Without the slack, an instant meant as 10 but computed as 10.000000001 would round up to 11.
int FrameAtOrAfter(double frames) { return static_cast<int>(std::ceil(frames - Slack(frames))); }

}  // namespace

// Keeps references into doc, and the pointers handed out by At and Named lead there too, so doc
// must outlive them all.
Composition::Composition(const json& doc) : doc_(doc), comp_(doc["compositions"][0]) {
    fps_ = RatioValue(comp_["frame_rate"]);
    frames_ = FrameAtOrAfter(Seconds(comp_["duration"]) * fps_);
}

// Ids count from 1 and are taken as positions in the list, so id 1 is items[0].
const json& Composition::Item(int id) const { return doc_["items"][static_cast<size_t>(id - 1)]; }

double Composition::SourceRate(const json& item) const {
    for (const json& found : doc_["report"]["found"]) {
        if (found["item"] == item["id"] && found.contains("frame_rate") &&
            found["frame_rate"].is_object())
            return RatioValue(found["frame_rate"]);
    }
    return fps_;
}

// A negative stretch puts the out point first, hence min and max: start 4 s, in 0, out 2 s,
// stretch -1 at 25 fps covers frames 50 up to, not including, 100.
std::pair<int, int> Composition::Span(const json& layer) const {
    const double stretch = RatioValue(layer["stretch"]);
    const double start = Seconds(layer["start_time"]);
    const double a = start + Seconds(layer["in_point"]) * stretch;
    const double b = start + Seconds(layer["out_point"]) * stretch;
    return {FrameAtOrAfter(std::min(a, b) * fps_), FrameAtOrAfter(std::max(a, b) * fps_)};
}

std::vector<const json*> Composition::Named(const std::string& name) const {
    std::vector<const json*> found;
    for (const json& layer : comp_["layers"]) {
        if (layer["name"] == name) found.push_back(&layer);
    }
    return found;
}

Held Composition::At(int frame) const {
    Held held;
    for (const json& layer : comp_["layers"]) {  // top first
        const json& item = Item(layer["source"].get<int>());
        if ((layer["flags"].get<int>() & 1) == 0 || item.value("width", 0) == 0) continue;
        const auto span = Span(layer);
        if (frame < span.first || frame >= span.second) continue;
        const double stretch = RatioValue(layer["stretch"]);
        const double start = Seconds(layer["start_time"]);
        const double x = (frame / fps_ - start) / stretch;
        if (item["kind"] == "footage" && item.contains("duration") &&
            item["duration"]["value"].get<double>() > 0) {
            const double rate = SourceRate(item);
            const double at = x * rate;
            // At 25 fps, source time 1.6 s gives at = 40: forward shows frame 40, backward frame
            // 39. The slack is added or subtracted so that a rounding error around 40 changes
            // neither.
            const int shown = stretch < 0 ? static_cast<int>(std::ceil(at - Slack(at))) - 1
                                          : static_cast<int>(std::floor(at + Slack(at)));
            const double count = std::nearbyint(Seconds(item["duration"]) * rate);
            // A layer whose source has run out lets the next layer below show through.
            if (shown < 0 || shown >= count) continue;  // nothing of it here
            held.source_frame = shown;
            held.source_rate = rate;
        }
        held.layer = &layer;
        held.item = &item;
        held.source_seconds = x;
        return held;
    }
    return held;
}

}  // namespace vlm_mlt
