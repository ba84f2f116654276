// The timeline picture: zvhost import --svg, rendered to PNG by rsvg-convert
// and looked at pixel by pixel where the bars, ticks and markers must be.
#include <cmath>
#include <map>
#include <regex>
#include <set>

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

    // One bar per layer (data-layer its place in the stack, top first),
    // spanning the layer's time; rows are the tracks the MLT export packs the
    // layers into: no two bars of a row overlap in time, and of two layers
    // that overlap, the upper lies on a row above the lower's.
    const json& layers = d.doc["compositions"][0]["layers"];
    const std::vector<Attributes> drawn = Elements(d.svg, "rect", "bar");
    ASSERT_EQ(drawn.size(), layers.size());
    std::vector<Attributes> bars(layers.size());
    for (const Attributes& bar : drawn) {
        const size_t at = static_cast<size_t>(std::stoi(bar.at("data-layer"))) - 1;
        ASSERT_LT(at, layers.size());
        bars[at] = bar;
    }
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
        EXPECT_GE(Num(bar, "height"), 16);
        for (size_t j = i + 1; j < layers.size(); ++j) {
            const Attributes& below = bars[j];
            const bool overlap = Num(bar, "x") < Num(below, "x") + Num(below, "width") - 0.01 &&
                                 Num(below, "x") < Num(bar, "x") + Num(bar, "width") - 0.01;
            if (bar.at("data-row") == below.at("data-row")) {
                EXPECT_FALSE(overlap) << "overlaps layer " << j + 1 << " on its row";
            } else if (overlap && bar.at("data-shown") == "yes" &&
                       below.at("data-shown") == "yes") {
                EXPECT_LT(Num(bar, "y"), Num(below, "y")) << "below layer " << j + 1;
            }
        }
    }
    // As many rows as the export makes tracks: 2 video, 2 of solids whose
    // video is off, 1 of sound.
    std::set<std::string> rows;
    for (const Attributes& bar : drawn) rows.insert(bar.at("data-row"));
    EXPECT_EQ(rows.size(), 5u);
    EXPECT_NE(d.svg.find("13 layers on 5 rows"), std::string::npos);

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
    // Its title says why the file is missing, as the report does; its bar
    // its name.
    const json& missing = d.doc["report"]["placeholders"][0];
    const std::string why = "lost.avi  \xC2\xB7  no file (" + missing["reason"].get<std::string>() +
                            "): " + missing["detail"].get<std::string>();
    EXPECT_NE(d.svg.find("<title>" + why), std::string::npos) << why;
    EXPECT_NE(d.svg.find("fill=\"#111111\" class=\"label\">lost.avi</text>"), std::string::npos);

    // Video off and hidden layers are drawn faint: the bars, title and leader
    // stand-ins and the markers' solid are no black like the Black solid.
    const Attributes* black = bar_named("Black", "solid");
    const Attributes* bars_solid = bar_named("Bars", "solid");
    ASSERT_NE(black, nullptr);
    ASSERT_NE(bars_solid, nullptr);
    EXPECT_EQ(black->at("data-shown"), "yes");
    EXPECT_EQ(bars_solid->at("data-shown"), "no");
    EXPECT_TRUE(Near(low(*black, 0.9), {0, 0, 0}, 20)) << Text(low(*black, 0.9));
    EXPECT_FALSE(Near(low(*bars_solid, 0.9), {0, 0, 0}, 80)) << Text(low(*bars_solid, 0.9));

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
    std::map<int, double> row_y;  // each row's bars on one line, rows 20 pixels apart at least
    for (const Attributes& bar : bars) {
        const auto at = row_y.emplace(std::stoi(bar.at("data-row")), Num(bar, "y"));
        EXPECT_EQ(at.first->second, Num(bar, "y"));
    }
    for (auto it = std::next(row_y.begin()); it != row_y.end(); ++it)
        EXPECT_GE(it->second - std::prev(it)->second, 20.0) << it->first;
    const std::vector<Attributes> ticks = Elements(d.svg, "line", "tick");
    ASSERT_GE(ticks.size(), 5u);
    ASSERT_LE(ticks.size(), 20u);
    const double step = Num(ticks[1], "data-seconds") - Num(ticks[0], "data-seconds");
    EXPECT_EQ(step, 60.0);
    EXPECT_NE(d.svg.find(">1:00</text>"), std::string::npos);
    EXPECT_NE(d.svg.find(">1800 f</text>"), std::string::npos);
    // Rows named at a legible size.
    EXPECT_NE(d.svg.find("font-size=\"12\" fill=\"#222\">video 1  ("), std::string::npos);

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
        std::vector<Attributes> bars = Elements(d.svg, "rect", "bar");
        ASSERT_EQ(bars.size(), 2u);
        if (bars[0].at("data-layer") != "1") std::swap(bars[0], bars[1]);
        // The ink of each bar's label, on the plain band under it.
        const auto label_ink = [&](const Attributes& bar) {
            double ink = 0;
            for (double y = Num(bar, "y") + 4; y < Num(bar, "y") + 14; y += 1) {
                for (double x = Num(bar, "x") + 2; x < Num(bar, "x") + 300; x += 1)
                    ink += Ink(raster.At(x, y)) ? 1 : 0;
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

// 20,000 clips on four tracks: a picture of four rows that rsvg-convert
// renders (one row a layer made it 500,000 pixels high, past what it draws).
TEST(TimelineSvg, TwentyThousandClipsOnFourTracksAreAPictureOfFourRows) {
    VLM_NEED_RENDERER();
    constexpr int kClips = 20000;
    vljw::ProjectBuilder p(5, "PWIN");
    p.Settings(30, 720, 480, 30);
    p.AddFile(1, "AVI ", 1).file_name = "C:\\Media\\clip.avi";
    for (int i = 0; i < kClips; ++i) {
        const int id = 100 + i;
        auto& c = p.AddClip(id, 1);
        c.in_point = 0;
        c.out_point = 30;
        c.duration = 30;
        c.source_range = true;
        p.AddBinItem(id, "clip " + std::to_string(i));
        const int start = (i / 4) * 30;
        p.Track("TRAK", 1 + i % 4).clips.push_back({id, start, start + 30, ""});
    }
    vlm_test::TempDir dir;
    const std::string project = dir.Write("many.vlj", p.Build());
    const Drawn d =
        Draw(dir, {"import", "--media", dir.WriteJson("media.json", ClipManifest(30)), project});
    ASSERT_TRUE(d.doc.is_object());
    ASSERT_EQ(d.doc["compositions"][0]["layers"].size(), static_cast<size_t>(kClips));
    const std::vector<Attributes> bars = Elements(d.svg, "rect", "bar");
    ASSERT_EQ(bars.size(), static_cast<size_t>(kClips));
    std::set<std::string> rows;
    for (const Attributes& bar : bars) rows.insert(bar.at("data-row"));
    EXPECT_EQ(rows.size(), 4u);
    EXPECT_LT(d.height, 400);
    EXPECT_EQ(d.svg.find("left out"), std::string::npos);
    Raster raster;
    std::string error;
    EXPECT_TRUE(raster.Load(dir, dir.Path("timeline.svg"), d.width, d.height, &error)) << error;
}

// Past its bound of rows the picture stops and says how many layers it left
// out; what it shows still renders.
TEST(TimelineSvg, APictureOfTooManyRowsSaysWhatItLeftOut) {
    VLM_NEED_RENDERER();
    // 450 clips over one another (a project may hold that on one track): 450 rows.
    vljw::ProjectBuilder p(5, "PWIN");
    p.Settings(30, 720, 480, 30);
    p.AddFile(1, "AVI ", 1).file_name = "C:\\Media\\clip.avi";
    for (int i = 0; i < 450; ++i) {
        const int id = 100 + i;
        auto& c = p.AddClip(id, 1);
        c.in_point = 0;
        c.out_point = 300;
        c.duration = 300;
        c.source_range = true;
        p.AddBinItem(id, "clip " + std::to_string(i));
        p.Track("TRAK", 1).clips.push_back({id, i, i + 300, ""});
    }
    vlm_test::TempDir dir;
    const std::string project = dir.Write("deep.vlj", p.Build());
    const Drawn d =
        Draw(dir, {"import", "--media", dir.WriteJson("media.json", ClipManifest(300)), project});
    ASSERT_EQ(d.doc["compositions"][0]["layers"].size(), 450u);
    EXPECT_EQ(Elements(d.svg, "rect", "bar").size(), 400u);
    EXPECT_NE(d.svg.find("450 layers on 450 rows"), std::string::npos);
    EXPECT_NE(d.svg.find(">50 layers on 50 more rows left out: the picture shows the first 400 "
                         "rows; the readable view and --json list every layer</text>"),
              std::string::npos);
    EXPECT_LT(d.height, 32000);
    Raster raster;
    std::string error;
    EXPECT_TRUE(raster.Load(dir, dir.Path("timeline.svg"), d.width, d.height, &error)) << error;
}

// A bar's label is its name, then its speed and direction, as far as it fits:
// cut with an ellipsis where the bar is short, left out where not even a
// letter fits, and whole in the bar's tooltip. A timeline of a second has
// its first tick at "0.00 s" and one layer is "1 layer".
TEST(TimelineSvg, LabelsFitTheirBarsAndTheTooltipKeepsTheWholeText) {
    VLM_NEED_RENDERER();
    vljw::ProjectBuilder p(5, "PWIN");
    p.Settings(30, 720, 480, 30);
    const std::string long_name = "long name of a 3 s clip.avi";   // names keep 31 bytes
    const std::string capitals = "MWMWMWMWMWMWMWMWMWMWMWMWM.AVI";  // the widest letters
    struct Clip {
        std::string file;
        int start, end;
        double rate;
        int track;
    };
    const std::vector<Clip> clips = {
        {"C:\\Media\\wide.avi", 0, 660, -50, 1},        // 22 s, reversed at half speed
        {"C:\\Media\\tiny.avi", 660, 662, 100, 1},      // 2 frames: no room for a letter
        {"C:\\Media\\" + long_name, 662, 752, 100, 1},  // 3 s, at the end of the track
        {"C:\\Media\\" + capitals, 0, 90, 100, 2},      // 3 s, nothing after it
    };
    for (size_t i = 0; i < clips.size(); ++i) {
        const int id = 100 + static_cast<int>(i);
        p.AddFile(static_cast<int>(i) + 1, "AVI ", 1).file_name = clips[i].file;
        auto& c = p.AddClip(id, static_cast<int>(i) + 1);
        c.rate = std::fabs(clips[i].rate);
        c.in_point = 0;  // as much of the file as the track's time takes at that rate
        c.out_point = static_cast<int>((clips[i].end - clips[i].start) * c.rate / 100);
        c.duration = 900;
        c.direction = clips[i].rate < 0 ? 1 : 0;
        c.source_range = true;
        p.AddBinItem(id, "clip " + std::to_string(i));
        p.Track("TRAK", clips[i].track).clips.push_back({id, clips[i].start, clips[i].end, ""});
    }
    vlm_test::TempDir dir;
    const std::string project = dir.Write("labels.vlj", p.Build());
    const Drawn d = Draw(dir, {"import", project});
    ASSERT_TRUE(d.doc.is_object());
    const std::vector<Attributes> bars = Elements(d.svg, "rect", "bar");
    ASSERT_EQ(bars.size(), 4u);
    // The labels as drawn, by the bar they start in.
    const std::regex label_re("<text x=\"([0-9.]+)\"[^>]*class=\"label\">([^<]*)</text>");
    std::map<int, std::string> labels;
    for (auto it = std::sregex_iterator(d.svg.begin(), d.svg.end(), label_re);
         it != std::sregex_iterator(); ++it) {
        const double x = std::stod((*it)[1]);
        for (const Attributes& bar : bars) {
            if (x >= Num(bar, "x") && x < Num(bar, "x") + Num(bar, "width"))
                labels[std::stoi(bar.at("data-layer"))] = (*it)[2];
        }
    }
    const json& layers = d.doc["compositions"][0]["layers"];
    std::map<std::string, int> by_name;
    for (size_t i = 0; i < layers.size(); ++i) by_name[layers[i]["name"]] = static_cast<int>(i) + 1;
    const int cut = by_name.at(long_name);
    const int wide = by_name.at("wide.avi");
    const int tiny = by_name.at("tiny.avi");
    ASSERT_TRUE(labels.count(cut));
    EXPECT_EQ(labels[cut].rfind(long_name.substr(0, 8), 0), 0u) << labels[cut];
    EXPECT_EQ(labels[cut].substr(labels[cut].size() - 3), "\xE2\x80\xA6") << labels[cut];
    EXPECT_LT(labels[cut].size(), long_name.size());
    EXPECT_EQ(labels[wide], "wide.avi  \xC2\xB7  50 %, reversed");
    EXPECT_EQ(labels.count(tiny), 0u);
    EXPECT_NE(d.svg.find("<title>" + long_name + "  \xC2\xB7  no file"), std::string::npos);
    EXPECT_NE(d.svg.find("<title>tiny.avi  \xC2\xB7  "), std::string::npos);

    // In the rendered picture no label's ink runs past the end of its bar.
    Raster raster;
    std::string error;
    ASSERT_TRUE(raster.Load(dir, dir.Path("timeline.svg"), d.width, d.height, &error)) << error;
    for (const Attributes& b : bars) {
        const int layer = std::stoi(b.at("data-layer"));
        if (layer != cut && layer != by_name.at(capitals)) continue;
        SCOPED_TRACE(layers[static_cast<size_t>(layer - 1)]["name"].get<std::string>());
        const double end = Num(b, "x") + Num(b, "width");
        for (double x = end + 1; x < end + 40; x += 1) {
            for (double y = Num(b, "y") + 3; y < Num(b, "y") + Num(b, "height") - 3; y += 1)
                EXPECT_FALSE(Ink(raster.At(x, y))) << "ink past the bar's end at " << x << "," << y;
        }
    }

    vlm_test::TempDir one;
    const Drawn single =
        Draw(one, {"import", "--media", one.WriteJson("media.json", ClipManifest(30)),
                   one.Write("one.vlj", ClipsOf({"C:\\Media\\clip.avi"}, 30))});
    const std::vector<Attributes> ticks = Elements(single.svg, "line", "tick");
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks[0].at("data-seconds"), "0");
    EXPECT_EQ(single.svg.find("-0.00 s"), std::string::npos);
    EXPECT_NE(single.svg.find(">0.00 s</text>"), std::string::npos);
    EXPECT_NE(single.svg.find(", 1 layer on 1 row</text>"), std::string::npos);
}

TEST(TimelineSvg, AFileThatCannotBeWrittenExitsWithTwo) {
    vlm_test::TempDir dir;
    const auto run = RunZvhost(
        {"import", "--svg", dir.Path("no-such-folder/t.svg"), kExamples + "/basic/basic.vlj"});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("cannot write the timeline picture"), std::string::npos) << run.err;
}

}  // namespace
