#include "mlt_render.h"

#include <algorithm>
#include <cmath>

#include "temp_files.h"

namespace vlm_mlt {

using nlohmann::json;

bool MakeCodedClip(const std::string& path, int clip, int width, int height,
                   const std::string& rate, int frames, const std::string& sar,
                   std::string* error) {
    // The block under (X, Y) and its bit: of the frame number N below 11, of
    // the clip above.
    const std::string bit = "(floor(Y*4/H)*4+floor(X*4/W))";
    const std::string lum = "255*mod(floor(if(lt(" + bit + ",11),N/pow(2," + bit + ")," +
                            std::to_string(clip) + "/pow(2," + bit + "-11))),2)";
    const std::string source =
        "color=c=black:s=" + std::to_string(width) + "x" + std::to_string(height) + ":r=" + rate;
    return vlm_test::RunFfmpeg(
        {"-f", "lavfi", "-i", source, "-frames:v", std::to_string(frames), "-vf",
         "format=gray,geq=lum='" + lum + "',setsar=" + sar, "-c:v", "ffv1", path},
        error);
}

bool Render::Run(const std::string& mlt, const std::string& work_dir, int width, int height,
                 std::string* error, int last) {
    const std::string raw = work_dir + "/render.rgb";
    std::string out;
    const int status = vlm_test::RunShell(
        // Without a display: melt's Qt module then stays out of the way (with
        // DISPLAY set but empty, as under the Windows stage, it aborts melt).
        "(env -u DISPLAY melt " + vlm_test::ShellQuoted(mlt) +
            (last >= 0 ? " in=0 out=" + std::to_string(last) : std::string()) +
            " -consumer avformat:pipe:1 f=rawvideo vcodec=rawvideo pix_fmt=rgb24 an=1 "
            "real_time=0 > " +
            vlm_test::ShellQuoted(raw) + " 2> " + vlm_test::ShellQuoted(raw + ".log") + " || cat " +
            vlm_test::ShellQuoted(raw + ".log") + ")",
        &out);
    pixels_ = vlm_test::ReadFileBytes(raw);
    width_ = width;
    height_ = height;
    const size_t frame_bytes = static_cast<size_t>(width) * height * 3;
    frames_ = static_cast<int>(pixels_.size() / frame_bytes);
    if (status != 0 || pixels_.size() % frame_bytes != 0 || frames_ == 0) {
        *error = "melt exited with " + std::to_string(status) + ", " +
                 std::to_string(pixels_.size()) + " bytes: " + out;
        return false;
    }
    return true;
}

bool Render::Has(int frame) const {
    if (frame >= 0 && frame < frames_) return true;
    ADD_FAILURE() << "frame " << frame << " is past the render, which has " << frames_ << " frames";
    return false;
}

Rgb Render::At(int frame, int x, int y) const {
    if (!Has(frame)) return {-1, -1, -1};
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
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
        const Rgb c = At(frame, static_cast<int>(x + (b % 4 + 0.5) * w / 4),
                         static_cast<int>(y + (b / 4 + 0.5) * h / 4));
        const bool white = c.r > 200 && c.g > 200 && c.b > 200;
        const bool black = c.r < 55 && c.g < 55 && c.b < 55;
        if (!white && !black) return seen;  // no code here
        if (white) code |= 1 << b;
    }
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

Composition::Composition(const json& doc) : doc_(doc), comp_(doc["compositions"][0]) {
    fps_ = RatioValue(comp_["frame_rate"]);
    frames_ = static_cast<int>(std::floor(Seconds(comp_["duration"]) * fps_ + 0.5));
}

const json& Composition::Item(int id) const { return doc_["items"][static_cast<size_t>(id - 1)]; }

std::pair<int, int> Composition::Span(const json& layer) const {
    const double stretch = RatioValue(layer["stretch"]);
    const double start = Seconds(layer["start_time"]);
    const double a = start + Seconds(layer["in_point"]) * stretch;
    const double b = start + Seconds(layer["out_point"]) * stretch;
    return {static_cast<int>(std::floor(std::min(a, b) * fps_ + 0.5)),
            static_cast<int>(std::floor(std::max(a, b) * fps_ + 0.5))};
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
        held.layer = &layer;
        held.item = &item;
        const double stretch = RatioValue(layer["stretch"]);
        const double start = Seconds(layer["start_time"]);
        // The middle of the output frame, in the layer's own time.
        const double t = (frame + 0.5) / fps_;
        held.source_seconds = (t - start) / stretch;
        return held;
    }
    return held;
}

}  // namespace vlm_mlt
