// The timeline picture: zvhost import --svg, rendered to PNG by rsvg-convert
// and looked at pixel by pixel where the bars, ticks and markers must be.
#include <cmath>
#include <map>
#include <regex>

#include "media_support.h"
#include "project_builder.h"
#include "temp_files.h"
#include "zvhost_runner.h"

namespace {

using nlohmann::json;
using vlm_test::RunZvhost;

const std::string kExamples = VLM_EXAMPLES_DIR;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// A rendered picture, read back as RGB through ffmpeg.
class Raster {
public:
    bool Load(const vlm_test::TempDir& dir, const std::string& svg, int width, int height,
              std::string* error) {
        const std::string png = dir.Path("picture.png");
        const std::string rgb = dir.Path("picture.rgb");
        std::string out;
        if (vlm_test::RunShell(
                "rsvg-convert " + vlm_test::ShellQuoted(svg) + " -o " + vlm_test::ShellQuoted(png),
                &out) != 0) {
            *error = "rsvg-convert failed: " + out;
            return false;
        }
        if (!vlm_test::RunFfmpeg({"-i", png, "-f", "rawvideo", "-pix_fmt", "rgb24", rgb}, error))
            return false;
        pixels_ = vlm_test::ReadFileBytes(rgb);
        width_ = width;
        height_ = height;
        if (pixels_.size() != static_cast<size_t>(width) * height * 3) {
            *error = "the picture is not " + std::to_string(width) + " x " +
                     std::to_string(height) + " (" + std::to_string(pixels_.size()) + " bytes)";
            return false;
        }
        return true;
    }
    Rgb At(double x, double y) const {
        const int xi = std::clamp(static_cast<int>(x), 0, width_ - 1);
        const int yi = std::clamp(static_cast<int>(y), 0, height_ - 1);
        const size_t at = (static_cast<size_t>(yi) * width_ + xi) * 3;
        return {static_cast<uint8_t>(pixels_[at]), static_cast<uint8_t>(pixels_[at + 1]),
                static_cast<uint8_t>(pixels_[at + 2])};
    }

private:
    std::string pixels_;
    int width_ = 0;
    int height_ = 0;
};

bool Near(const Rgb& a, const Rgb& b, int tolerance = 40) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

std::string Text(const Rgb& c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// An SVG element's attributes.
using Attributes = std::map<std::string, std::string>;

std::vector<Attributes> Elements(const std::string& svg, const std::string& tag,
                                 const std::string& cls) {
    std::vector<Attributes> found;
    const std::regex element("<" + tag + "\\s([^>]*)/?>");
    const std::regex attribute("([a-z0-9-]+)=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element);
         it != std::sregex_iterator(); ++it) {
        Attributes a;
        const std::string body = (*it)[1];
        for (auto at = std::sregex_iterator(body.begin(), body.end(), attribute);
             at != std::sregex_iterator(); ++at) {
            a[(*at)[1]] = (*at)[2];
        }
        if (a["class"] == cls) found.push_back(a);
    }
    return found;
}

double Num(const Attributes& a, const std::string& key) { return std::stod(a.at(key)); }

double Seconds(const json& t) { return t["value"].get<double>() / t["scale"].get<double>(); }

struct Drawn {
    std::string svg;
    json doc;
    int width = 0;
    int height = 0;
};

Drawn Draw(const vlm_test::TempDir& dir, std::vector<std::string> args) {
    Drawn d;
    const std::string svg = dir.Path("timeline.svg");
    args.insert(args.begin() + 1, {"--json", "--svg", svg});
    const auto run = RunZvhost(args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    d.doc = run.json;
    d.svg = vlm_test::ReadFileBytes(svg);
    std::smatch m;
    if (std::regex_search(d.svg, m,
                          std::regex("<svg [^>]*width=\"([0-9.]+)\" height=\"([0-9.]+)\""))) {
        d.width = static_cast<int>(std::ceil(std::stod(m[1])));
        d.height = static_cast<int>(std::ceil(std::stod(m[2])));
    }
    return d;
}

#define VLM_NEED_RENDERER()                                                                 \
    do {                                                                                    \
        VLM_NEED_FFMPEG();                                                                  \
        if (!vlm_test::HaveProgram("rsvg-convert"))                                         \
            GTEST_SKIP() << "rsvg-convert is not installed (apt-get install librsvg2-bin)"; \
    } while (0)

TEST(TimelineSvg, EveryBarTickAndMarkerIsWhereItsTimeSays) {
    VLM_NEED_RENDERER();
    vlm_test::TempDir dir;
    const std::string example = kExamples + "/every-kind/";
    const Drawn d =
        Draw(dir, {"import", "--media", example + "media.json", example + "every-kind.vlj"});
    ASSERT_TRUE(d.doc.is_object());
    ASSERT_GT(d.width, 0);
    Raster raster;
    std::string error;
    ASSERT_TRUE(raster.Load(dir, dir.Path("timeline.svg"), d.width, d.height, &error)) << error;

    const std::vector<Attributes> groups = Elements(d.svg, "g", "composition");
    ASSERT_EQ(groups.size(), 1u);
    const double x0 = Num(groups[0], "data-x0");
    const double pps = Num(groups[0], "data-px-per-second");
    const auto X = [&](double t) { return x0 + t * pps; };

    // One bar per layer, in stacking order, spanning the layer's time.
    const json& layers = d.doc["compositions"][0]["layers"];
    const std::vector<Attributes> bars = Elements(d.svg, "rect", "bar");
    ASSERT_EQ(bars.size(), layers.size());
    double previous_y = -1;
    for (size_t i = 0; i < layers.size(); ++i) {
        const json& layer = layers[i];
        const Attributes& bar = bars[i];
        SCOPED_TRACE(std::to_string(i + 1) + ". " + layer["name"].get<std::string>());
        const double stretch =
            layer["stretch"]["num"].get<double>() / layer["stretch"]["den"].get<double>();
        const double a = Seconds(layer["start_time"]) + Seconds(layer["in_point"]) * stretch;
        const double b = Seconds(layer["start_time"]) + Seconds(layer["out_point"]) * stretch;
        EXPECT_NEAR(Num(bar, "x"), X(std::min(a, b)), 0.006);
        EXPECT_NEAR(Num(bar, "x") + Num(bar, "width"), X(std::max(a, b)), 0.011);
        EXPECT_GT(Num(bar, "y"), previous_y + 17);  // rows do not overlap
        previous_y = Num(bar, "y");
        EXPECT_GE(Num(bar, "height"), 16);
    }

    // Colours, a pixel under the bar's text: the blue matte in its colour,
    // footage blue, sound green, the placeholder hatched (both colours of
    // its stripes along the bar).
    const auto bar_named = [&](const std::string& name, const char* kind) -> const Attributes* {
        for (size_t i = 0; i < layers.size(); ++i) {
            if (layers[i]["name"] == name && bars[i].at("data-kind") == kind) return &bars[i];
        }
        return nullptr;
    };
    const auto low = [&](const Attributes& bar, double fraction) {
        return raster.At(Num(bar, "x") + Num(bar, "width") * fraction,
                         Num(bar, "y") + Num(bar, "height") - 1.5);
    };
    const Attributes* matte = bar_named("Blue matte", "solid");
    ASSERT_NE(matte, nullptr);
    EXPECT_TRUE(Near(low(*matte, 0.8), {0, 0, 255})) << Text(low(*matte, 0.8));
    const Attributes* music = bar_named("music.wav", "sound");
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(Near(low(*music, 0.9), {0x2e, 0x8b, 0x57})) << Text(low(*music, 0.9));
    const Attributes* beach = bar_named("beach.avi", "footage");
    ASSERT_NE(beach, nullptr);
    EXPECT_TRUE(Near(low(*beach, 0.95), {0x2f, 0x66, 0xb0})) << Text(low(*beach, 0.95));
    const Attributes* lost = bar_named("lost.avi", "placeholder");
    ASSERT_NE(lost, nullptr);
    bool stripe = false;
    bool gap = false;
    for (double f = 0.5; f < 0.99; f += 0.01) {
        const Rgb c = low(*lost, f);
        stripe = stripe || Near(c, {0xd0, 0x60, 0x5a}, 30);
        gap = gap || Near(c, {0xfb, 0xe3, 0xe3}, 20);
    }
    EXPECT_TRUE(stripe && gap) << "the placeholder's bar is not hatched";
    // Its text lies on a plain band, dark on light: no stripe across the
    // rows of the glyphs, and the text is there.
    size_t striped = 0;
    size_t inked = 0;
    for (double x = Num(*lost, "x") + 1; x < Num(*lost, "x") + Num(*lost, "width") - 1; x += 1) {
        for (double y = Num(*lost, "y") + 4; y < Num(*lost, "y") + 14; y += 1) {
            const Rgb c = raster.At(x, y);
            striped += Near(c, {0xd0, 0x60, 0x5a}, 30) ? 1 : 0;
            inked += c.r + c.g + c.b < 3 * 100 ? 1 : 0;
        }
    }
    EXPECT_EQ(striped, 0u) << "stripes under the placeholder's text";
    EXPECT_GT(inked, 30u) << "no text on the placeholder's bar";
    // The bar and its title say why the file is missing, as the report does.
    const json& missing = d.doc["report"]["placeholders"][0];
    const std::string why = "lost.avi  \xC2\xB7  no file (" + missing["reason"].get<std::string>() +
                            "): " + missing["detail"].get<std::string>();
    EXPECT_NE(d.svg.find("<title>" + why), std::string::npos) << why;
    EXPECT_NE(d.svg.find("fill=\"#111111\">" + why), std::string::npos) << why;

    // Round ticks on the axis, at their times, drawn dark.
    const std::vector<Attributes> ticks = Elements(d.svg, "line", "tick");
    ASSERT_GE(ticks.size(), 5u);
    ASSERT_LE(ticks.size(), 40u);
    const double step = Num(ticks[1], "data-seconds") - Num(ticks[0], "data-seconds");
    EXPECT_EQ(step, 2.0);  // 31 s across 1400 pixels: a tick every 2 s, 90 pixels apart
    for (const Attributes& tick : ticks) {
        const double t = Num(tick, "data-seconds");
        EXPECT_NEAR(Num(tick, "x1"), X(t), 0.006);
        const Rgb c = raster.At(X(t), Num(tick, "y2") - 3);
        EXPECT_TRUE(Near(c, {0x33, 0x33, 0x33}, 60)) << t << " s: " << Text(c);
    }

    // Markers: the clip markers on beach.avi's first layer and the timeline's
    // own markers, each an orange tick at its time.
    const std::vector<Attributes> markers = Elements(d.svg, "line", "marker");
    size_t expected_markers = 0;
    for (const json& layer : layers) expected_markers += layer["markers"].size();
    ASSERT_EQ(markers.size(), expected_markers);
    for (const Attributes& m : markers) {
        const double t = Num(m, "data-seconds");
        EXPECT_NEAR(Num(m, "x1"), X(t), 0.006);
        const Rgb c = raster.At(X(t), Num(m, "y2") - 2);
        EXPECT_TRUE(Near(c, {0xd3, 0x54, 0x00}, 50)) << t << " s: " << Text(c);
        // It reaches into its bar's edge and stops above the bar's text.
        const Attributes* bar = nullptr;
        for (const Attributes& b : bars) {
            if (Num(b, "y") < Num(m, "y2") && Num(m, "y2") < Num(b, "y") + Num(b, "height"))
                bar = &b;
        }
        ASSERT_NE(bar, nullptr) << t << " s";
        for (double y = Num(*bar, "y") + 5; y < Num(*bar, "y") + Num(*bar, "height") - 2; y += 1) {
            const Rgb under = raster.At(X(t), y);
            EXPECT_FALSE(Near(under, {0xd3, 0x54, 0x00}, 60))
                << t << " s at " << y << ": " << Text(under);
        }
    }
    // The timeline's markers also on the axis, with their texts.
    EXPECT_EQ(Elements(d.svg, "path", "comp-marker").size(), layers[0]["markers"].size());
    EXPECT_NE(d.svg.find(">3</text>"), std::string::npos);
}

// Ten minutes and three hundred layers: rows keep their height, ticks stay round.
TEST(TimelineSvg, ALongTimelineOfManyLayersStaysLegible) {
    VLM_NEED_RENDERER();
    vljw::ProjectBuilder p(5, "PWIN");
    p.Settings(30, 720, 480, 30);
    p.AddFile(1, "AVI ", 1).file_name = "C:\\Media\\long.avi";
    for (int i = 0; i < 300; ++i) {
        const int id = 100 + i;
        auto& c = p.AddClip(id, 1);
        c.in_point = 0;
        c.out_point = 600;
        c.duration = 600;
        c.source_range = true;
        p.AddBinItem(id, "clip " + std::to_string(i));
        const int start = (i * 59) % 580 * 30;
        p.Track("TRAK", 1 + i % 3).clips.push_back({id, start, start + 600, ""});
    }
    vlm_test::TempDir dir;
    const std::string project = dir.Write("long.vlj", p.Build());
    const std::string manifest = dir.WriteJson("media.json", {{"media",
                                                               {{{"path", "C:\\Media\\long.avi"},
                                                                 {"width", 720},
                                                                 {"height", 480},
                                                                 {"pixel_aspect", {1, 1}},
                                                                 {"duration", {600, 30}}}}}});
    const Drawn d = Draw(dir, {"import", "--media", manifest, project});
    ASSERT_TRUE(d.doc.is_object());
    ASSERT_EQ(d.doc["compositions"][0]["layers"].size(), 300u);
    const double duration = Seconds(d.doc["compositions"][0]["duration"]);
    EXPECT_GE(duration, 590.0);
    EXPECT_LE(duration, 600.0);

    const std::vector<Attributes> bars = Elements(d.svg, "rect", "bar");
    ASSERT_EQ(bars.size(), 300u);
    for (size_t i = 1; i < bars.size(); ++i) {
        EXPECT_GE(Num(bars[i], "y") - Num(bars[i - 1], "y"), 20.0) << i;
    }
    const std::vector<Attributes> ticks = Elements(d.svg, "line", "tick");
    ASSERT_GE(ticks.size(), 5u);
    ASSERT_LE(ticks.size(), 20u);
    const double step = Num(ticks[1], "data-seconds") - Num(ticks[0], "data-seconds");
    EXPECT_EQ(step, 60.0);
    EXPECT_NE(d.svg.find(">1:00</text>"), std::string::npos);
    EXPECT_NE(d.svg.find(">1800 f</text>"), std::string::npos);
    // Names at a legible size.
    EXPECT_NE(d.svg.find("font-size=\"12\" fill=\"#222\">1. "), std::string::npos);

    Raster raster;
    std::string error;
    EXPECT_TRUE(raster.Load(dir, dir.Path("timeline.svg"), d.width, d.height, &error)) << error;
}

// A project of a clip of each file, each on a track of its own, 0 to
// `frames` at 30 fps. Its layers are named by the files' names.
std::string ClipsOf(const std::vector<std::string>& files, int frames) {
    vljw::ProjectBuilder p(5, "PWIN");
    p.Settings(30, 720, 480, 30);
    for (size_t i = 0; i < files.size(); ++i) {
        const int id = 100 + static_cast<int>(i);
        p.AddFile(static_cast<int>(i) + 1, "AVI ", 1).file_name = files[i];
        auto& c = p.AddClip(id, static_cast<int>(i) + 1);
        c.in_point = 0;
        c.out_point = frames;
        c.duration = frames;
        c.source_range = true;
        p.AddBinItem(id, "clip " + std::to_string(i));
        p.Track("TRAK", 1 + static_cast<int>(i)).clips.push_back({id, 0, frames, ""});
    }
    return p.Build();
}

json ClipManifest(int frames) {
    return {{"media",
             {{{"path", "C:\\Media\\clip.avi"},
               {"width", 720},
               {"height", 480},
               {"pixel_aspect", {1, 1}},
               {"duration", {frames, 30}}}}}};
}

// Whether a pixel is ink of dark text on white.
bool Ink(const Rgb& c) { return c.r + c.g + c.b < 3 * 160; }

// A composition that ends on a tick: the last tick's labels end left of it,
// inside the picture.
TEST(TimelineSvg, TheLastTickKeepsItsLabelsInsideThePicture) {
    VLM_NEED_RENDERER();
    vlm_test::TempDir dir;
    const std::string project = dir.Write("ten.vlj", ClipsOf({"C:\\Media\\clip.avi"}, 300));
    const Drawn d =
        Draw(dir, {"import", "--media", dir.WriteJson("media.json", ClipManifest(300)), project});
    ASSERT_EQ(Seconds(d.doc["compositions"][0]["duration"]), 10.0);
    const std::vector<Attributes> ticks = Elements(d.svg, "line", "tick");
    ASSERT_FALSE(ticks.empty());
    const Attributes& last = ticks.back();
    ASSERT_EQ(Num(last, "data-seconds"), 10.0);
    Raster raster;
    std::string error;
    ASSERT_TRUE(raster.Load(dir, dir.Path("timeline.svg"), d.width, d.height, &error)) << error;
    const double x = Num(last, "x1");
    const double top = Num(last, "y2") - 36;  // the ruler's top
    size_t left = 0;
    size_t right = 0;
    for (double y = top + 2; y < top + 27; y += 1) {
        for (double px = x - 40; px < x - 2; px += 1) left += Ink(raster.At(px, y)) ? 1 : 0;
        for (double px = x + 2; px < d.width; px += 1) right += Ink(raster.At(px, y)) ? 1 : 0;
    }
    EXPECT_GT(left, 20u) << "no label left of the last tick";
    EXPECT_EQ(right, 0u) << "a label right of the last tick, cut at the picture's edge";
}

// Names in Japanese and Korean, in their code pages, drawn in glyphs and not
// in the boxes of a font that lacks them: at 12 pixels a character of these
// scripts leaves 30 to 40 dark pixels, an empty box with its code in tiny
// digits about 15.
TEST(TimelineSvg, JapaneseAndKoreanNamesAreDrawnInTheirOwnGlyphs) {
    VLM_NEED_RENDERER();
    struct Case {
        int codepage;
        std::string bytes;  // the name in that code page
        std::string utf8;
    };
    const std::vector<Case> cases = {
        {932, "\x93\x8c\x8b\x9e\x82\xcc\x96\xe9\x8c\x69\x82\xc5\x82\xb7",
         "\xe6\x9d\xb1\xe4\xba\xac\xe3\x81\xae\xe5\xa4\x9c\xe6\x99\xaf\xe3\x81\xa7\xe3"
         "\x81\x99"},
        {949, "\xbc\xad\xbf\xef\xc0\xc7\xb9\xe3\xc7\xcf\xb4\xc3\xc0\xd4\xb4\xcf\xb4\xd9",
         "\xec\x84\x9c\xec\x9a\xb8\xec\x9d\x98\xeb\xb0\xa4\xed\x95\x98\xeb\x8a\x98"
         "\xec\x9e\x85\xeb\x8b\x88\xeb\x8b\xa4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code page " + std::to_string(c.codepage));
        vlm_test::TempDir dir;
        // Row 1 the name, row 2 one Latin letter, each with ".avi": the
        // difference of their widths is the name's less one letter. No
        // manifest: placeholders, named by the files' names.
        const std::string project =
            dir.Write("names.vlj", ClipsOf({"C:\\x.avi", "C:\\" + c.bytes + ".avi"}, 300));
        const Drawn d = Draw(dir, {"import", "--codepage", std::to_string(c.codepage), project});
        const json& layers = d.doc["compositions"][0]["layers"];
        ASSERT_EQ(layers.size(), 2u);
        if (layers[0]["name"] != c.utf8 + ".avi")
            GTEST_SKIP() << "this host does not convert code page " << c.codepage << " yet";
        Raster raster;
        std::string error;
        ASSERT_TRUE(raster.Load(dir, dir.Path("timeline.svg"), d.width, d.height, &error)) << error;
        const std::vector<Attributes> bars = Elements(d.svg, "rect", "bar");
        ASSERT_EQ(bars.size(), 2u);
        // The ink of each row's label, left of the track.
        const auto label_ink = [&](const Attributes& bar) {
            double ink = 0;
            for (double y = Num(bar, "y"); y < Num(bar, "y") + Num(bar, "height"); y += 1) {
                for (double x = 16; x < 316; x += 1) ink += Ink(raster.At(x, y)) ? 1 : 0;
            }
            return ink;
        };
        const double characters = static_cast<double>(c.bytes.size() / 2);
        const double per_character = (label_ink(bars[0]) - label_ink(bars[1])) / characters;
        EXPECT_GE(per_character, 24.0)
            << "the name is drawn in empty boxes: is a CJK font installed (fonts-noto-cjk)?";
        EXPECT_NE(d.svg.find("Noto Sans CJK"), std::string::npos);
    }
}

TEST(TimelineSvg, AFileThatCannotBeWrittenExitsWithTwo) {
    vlm_test::TempDir dir;
    const auto run = RunZvhost(
        {"import", "--svg", dir.Path("no-such-folder/t.svg"), kExamples + "/basic/basic.vlj"});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("cannot write the timeline picture"), std::string::npos) << run.err;
}

}  // namespace
