/*
 * Turns the host's fractions, flags and colours into seconds and short display texts. SecondsOf
 * and RatioOf do the divisions and give a fallback for a zero denominator; layer spans and marker
 * positions are both built on them with the same mapping, start plus time times stretch.
 * FramesPerSecond gives 0 for an unusable rate, which Timecode answers with an empty text.
 */
#include "outputs/editor_words.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace zvh {

double SecondsOf(const ZvTime& t) {
    const double scale = static_cast<double>(t.scale);
    return scale == 0 ? 0.0 : static_cast<double>(t.value) / scale;
}

double RatioOf(const ZvRatio& r, double otherwise) {
    const double den = static_cast<double>(r.den);
    return den == 0 ? otherwise : static_cast<double>(r.num) / den;
}

double FramesPerSecond(const Composition& comp) {
    const double fps = RatioOf(comp.frame_rate, 0.0);
    return std::isfinite(fps) && fps > 0 ? fps : 0.0;
}

CompSpan LayerCompSpan(const Layer& layer) {
    const double stretch = RatioOf(layer.stretch, 1.0);
    const double start = SecondsOf(layer.start_time);
    const double a = start + SecondsOf(layer.in_point) * stretch;
    const double b = start + SecondsOf(layer.out_point) * stretch;
    // A negative stretch runs backwards: start 10, in 2, out 5 and stretch -1 give a = 8 and b =
    // 5, returned as 5 to 8.
    return {std::min(a, b), std::max(a, b)};
}

double MarkerCompSeconds(const Layer& layer, const Marker& marker) {
    return SecondsOf(layer.start_time) + SecondsOf(marker.time) * RatioOf(layer.stretch, 1.0);
}

std::string Timecode(double seconds, double fps) {
    if (!(fps > 0) || !std::isfinite(seconds)) return "";
    const double frames = std::round(seconds * fps);
    // Past a century of frames at any rate the count means nothing to anyone.
    if (std::fabs(frames) > 1e12) return "";
    long long n = static_cast<long long>(std::fabs(frames));
    const long long nominal = std::max(1LL, std::llround(fps));
    // 30000/1001 and 2997/100 are both 29.97; 60000/1001 and 5994/100 both 59.94.
    const bool drop =
        std::fabs(fps - 30000.0 / 1001.0) < 0.01 || std::fabs(fps - 60000.0 / 1001.0) < 0.01;
    if (drop) {
        // Frame numbers 0 and 1 (0 to 3 at 59.94) are skipped at the start of
        // every minute but each tenth, so that the count keeps to the clock.
        const long long dropped = nominal / 15;
        // At 29.97 this is 1798 frames in a shortened minute and 17982 in ten minutes, whose first
        // minute keeps all 1800.
        const long long per_minute = 60 * nominal - dropped;
        const long long per_ten = 10 * per_minute + dropped;
        const long long tens = n / per_ten;
        const long long rest = n % per_ten;
        // Adds back the skipped numbers: at 29.97, 18 for each full ten minutes, then 2 for each
        // shortened minute begun. Frame 1799 stays 1799 (00:00:59;29), 1800 becomes 1802
        // (00:01:00;02) and 17982 becomes 18000 (00:10:00;00).
        n += 9 * dropped * tens + (rest > dropped ? dropped * ((rest - dropped) / per_minute) : 0);
    }
    const long long ff = n % nominal;
    const long long total_seconds = n / nominal;
    char text[64];
    // The sign comes from the rounded count, so a time that rounds to frame 0 carries none.
    std::snprintf(text, sizeof text, "%s%02lld:%02lld:%02lld%c%02lld", frames < 0 ? "-" : "",
                  total_seconds / 3600, (total_seconds / 60) % 60, total_seconds % 60,
                  drop ? ';' : ':', ff);
    return text;
}

namespace {

// Numbers through to_chars: the digits printf gives in the "C" locale,
// whatever the locale of the process.
std::string Fixed(double v, int decimals) {
    char text[400];
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? std::string(text, r.ptr) : std::string("?");
}

}  // namespace

std::string SecondsText(double seconds) {
    std::string out = Fixed(seconds, 3);
    // A small negative such as -0.0004 rounds to this text.
    if (out == "-0.000") out = "0.000";
    return out + " s";
}

std::string SpeedText(const ZvRatio& stretch) {
    if (stretch.num == 0 || stretch.den == 0) return "";
    // Speed is the inverse of stretch: 2/1 gives 50, 1/2 gives 200. The sign is dropped here;
    // Reversed tells the direction.
    const double speed =
        100.0 * static_cast<double>(stretch.den) / std::fabs(static_cast<double>(stretch.num));
    if (std::fabs(speed - 100.0) < 1e-9) return "";
    // Two decimals put a point in the text, which stops the trimming of zeros: "200.00" becomes
    // "200." and then "200", not "2".
    std::string out = Fixed(speed, 2);
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out + " %";
}

std::string SwitchesText(const Layer& layer, const Item* source) {
    std::string text;
    const auto add = [&text](const char* word) {
        if (!text.empty()) text += ", ";
        text += word;
    };
    if ((layer.flags & kLayerVideo) == 0) add("video off");
    const bool can_sound = source == nullptr ||
                           (source->kind != ItemKind::kSolid && source->kind != ItemKind::kFolder);
    if ((layer.flags & kLayerSound) != 0 && can_sound) add("sound");
    if ((layer.flags & kLayerHidden) != 0) add("hidden");
    return text;
}

std::string HexColour(const ZvColor& c) {
    const auto byte = [](double v) {
        // NaN fails this test too and becomes 0. What reaches lround lies between 0 and 1: 0.5
        // gives 127.5, rounded to 128, hex 80.
        if (!(v > 0)) return 0;
        if (v >= 1) return 255;
        return static_cast<int>(std::lround(v * 255));
    };
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(c.red), byte(c.green), byte(c.blue));
    return text;
}

std::string ColourText(const ZvColor& c) {
    char alpha[48];
    const std::to_chars_result r =
        std::to_chars(alpha, alpha + sizeof alpha, c.alpha, std::chars_format::general, 4);
    return HexColour(c) + ", alpha " + std::string(alpha, r.ptr);
}

const Item* SourceOf(const HostState& s, const Layer& layer) {
    if (layer.source < 1 || static_cast<size_t>(layer.source) > s.items.size()) return nullptr;
    // Item numbers start at 1. The pointer goes into s.items and does not outlast a reallocation
    // of that vector.
    return &s.items[static_cast<size_t>(layer.source - 1)];
}

}  // namespace zvh
