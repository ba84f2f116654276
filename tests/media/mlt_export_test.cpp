// zvhost import --mlt: the exported timeline rendered by melt, frame by frame
// against what the host composition holds (read from zvhost's JSON document
// of the same run), on clips that carry their own clip and frame numbers.
#include <gtest/gtest-spi.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <utility>

#include "media_support.h"
#include "mlt_render.h"
#include "project_builder.h"
#include "temp_files.h"
#include "zvhost_runner.h"

namespace {

using nlohmann::json;
using vlm_mlt::Composition;
using vlm_mlt::Held;
using vlm_mlt::Seen;
using vlm_test::RunZvhost;

const std::string kExamples = VLM_EXAMPLES_DIR;

// A coded clip of a timeline project.
struct CodedClip {
    int id = 0;  // the code in its pixels
    std::string file;
    std::string rate = "25";
    int scale = 25;           // the clip's time scale in the project
    int units_per_frame = 1;  // of that scale
    int width = 160, height = 120;
    std::string sar = "1/1";
    int frames = 100;
    int tone = 0;            // hertz of its sound; 0: none
    int project_frames = 0;  // its length as the project gives it; 0: frames
};

// A clip on the timeline; times in the project's units (frames where the
// time base is the frame rate).
struct Placement {
    int clip = 0;  // CodedClip id, or 0 for the generated clips below
    int track = 1;
    int start = 0, end = 0;  // on the timeline
    int in = 0, out = 0;     // in the clip's frames
    double rate = 100;
    bool reverse = false;
    bool lock_aspect = false;
    std::string file;  // for generated and missing clips
    std::string type;  // file type code
    int kind = 1;      // file kind: 1 picture (sound off), 2 sound (picture off)
};

// A timeline: its settings and clips.
struct Timeline {
    int timebase = 25, width = 160, height = 120, frame_rate = 25;
    std::vector<CodedClip> clips;
    std::vector<Placement> places;
};

std::string TimelineProject(const Timeline& t) {
    vljw::ProjectBuilder p(5);
    p.Settings(t.timebase, t.width, t.height, t.frame_rate);
    int32_t next_file = 1;
    int32_t next_clip = 100;
    for (const Placement& place : t.places) {
        const int32_t file_id = next_file++;
        const int32_t clip_id = next_clip++;
        const CodedClip* coded = nullptr;
        for (const CodedClip& c : t.clips) {
            if (c.id == place.clip) coded = &c;
        }
        vljw::FileSpec& f = p.AddFile(file_id, coded ? "AVI " : place.type, place.kind);
        f.file_name = coded ? "C:\\Media\\" + coded->file : place.file;
        f.frame = {0, 0, coded ? coded->width : 160, coded ? coded->height : 120};
        if (place.type == "COLR") {
            f.title = "Red matte";
            f.type_data = {255, 0, 0, 255};  // red, green, blue, alpha
            f.colour_limit = 8;
            f.frame = {0, 0, 80, 60};
        }
        vljw::ClipSpec& c = p.AddClip(clip_id, file_id);
        c.rate = place.rate;
        c.direction = place.reverse ? 1 : 0;
        c.aspect_lock = place.lock_aspect ? 1 : 0;
        if (coded != nullptr || place.type == "AVI ") {
            const int upf = coded ? coded->units_per_frame : 1;
            c.scale = coded ? coded->scale : 25;
            c.in_point = place.in * upf;
            c.out_point = place.out * upf;
            c.duration =
                (coded ? (coded->project_frames > 0 ? coded->project_frames : coded->frames)
                       : 100) *
                upf;
            c.source_range = true;
        }
        p.AddBinItem(clip_id, coded ? coded->file : place.file);
        p.Track("TRAK", place.track).clips.push_back({clip_id, place.start, place.end, ""});
    }
    return p.Build();
}

// How far the source frame melt shows may lie from the host's, as the
// README's table of what cannot come out exactly says: exact at normal speed
// (forward or reversed) from a clip at the timeline's rate; within one source
// frame while that step, speed x source rate / timeline rate, is below 1.5;
// from there on half a step forward, and a step less one reversed (melt's
// frames lie whole steps from the source's first, and the one past its end is
// white).
int Tolerance(double stretch, double clip_fps, double comp_fps) {
    const double speed = 1.0 / std::fabs(stretch);
    if (std::fabs(speed - 1.0) < 1e-9 && std::fabs(clip_fps - comp_fps) < 1e-9) return 0;
    const double step = speed * clip_fps / comp_fps;
    if (step < 1.5) return 1;
    return static_cast<int>(stretch < 0 ? std::ceil(step - 1e-9) - 1 : std::ceil(step / 2 - 1e-9));
}

double RateOf(const std::string& rate) {
    const size_t slash = rate.find('/');
    return std::stod(rate.substr(0, slash)) /
           (slash == std::string::npos ? 1.0 : std::stod(rate.substr(slash + 1)));
}

// A timeline's clips made, its project exported by zvhost with the JSON
// document of the same run, and melt's render of the export.
struct Rendered {
    Timeline timeline;
    vlm_test::TempDir dir;
    std::string mlt;
    vlm_test::ZvhostRun run;
    std::unique_ptr<Composition> comp;
    vlm_mlt::Render render;
    std::string error;  // empty when all of it worked

    // Makes all of it; the background is 0, 51, 128 unless args say other.
    void Make(const Timeline& t, std::vector<std::string> args = {}, bool draw = true) {
        timeline = t;
        const std::string media = dir.path() + "/media";
        if (vlm_test::RunShell("mkdir -p " + vlm_test::ShellQuoted(media), &error) != 0) return;
        error.clear();
        for (const CodedClip& c : t.clips) {
            if (!vlm_mlt::MakeCodedClip(media + "/" + c.file, c.id, c.width, c.height, c.rate,
                                        c.frames, c.sar, &error, c.tone))
                return;
        }
        Export(dir.Write("timeline.vlj", TimelineProject(t)), args, draw);
    }

    // Exports a project over the media folder made, and renders it.
    void Export(const std::string& project, const std::vector<std::string>& args, bool draw) {
        const std::string media = dir.path() + "/media";
        mlt = dir.Path("timeline.mlt");
        std::vector<std::string> all = {"import",      "--json", "--background",
                                        "1,0,0.2,0.5", "--map",  "C:\\Media=" + media,
                                        "--mlt",       mlt};
        all.insert(all.end(), args.begin(), args.end());
        all.push_back(project);
        run = RunZvhost(all);
        if (run.exit_code != 0 || !run.json.is_object()) {
            error = "zvhost: " + run.err;
            return;
        }
        comp = std::make_unique<Composition>(run.json);
        const json& c = run.json["compositions"][0];
        if (draw) render.Run(mlt, dir.path(), c["width"], c["height"], &error);
    }

    // Whether the report's export lists the layer under that list.
    bool Listed(const char* list, const json& layer) const {
        for (const json& note : run.json["report"]["export"][list]) {
            if (note["made"] == layer["made"]) return true;
        }
        return false;
    }

    // The coded clip a layer shows, by its source's path.
    const CodedClip* ClipOf(const json& item) const {
        for (const CodedClip& c : timeline.clips) {
            if (item.value("path", "") == "C:\\Media\\" + c.file) return &c;
        }
        return nullptr;
    }

    // The box where the host draws a layer's source, in output pixels: the
    // source's size, its pixel aspect (the report's, for a file found) over
    // the composition's, the layer's scale, centred on its position.
    std::array<double, 4> Box(const json& layer, const json& item) const {
        const json& doc = run.json;
        const json& c = doc["compositions"][0];
        const auto aspect = [](const json& r, double otherwise) {
            return r["den"].get<double>() == 0 ? otherwise : vlm_mlt::RatioValue(r);
        };
        const double pc = aspect(c["pixel_aspect"], 1.0);
        double ps = pc;
        for (const json& found : doc["report"]["found"]) {
            if (found["item"] == item["id"]) ps = aspect(found["pixel_aspect"], pc);
        }
        const double w =
            item["width"].get<double>() * ps / pc * layer["scale"][0].get<double>() / 100;
        const double h = item["height"].get<double>() * layer["scale"][1].get<double>() / 100;
        return {layer["position"][0].get<double>() - w / 2,
                layer["position"][1].get<double>() - h / 2, w, h};
    }

    // Every frame of [from, to) shows what the host holds there: the clip and
    // the source frame of the top layer (within Tolerance), the colour of a
    // solid, magenta for a placeholder, or the background. Returns the
    // frames that differ.
    int ExpectFrames(int from, int to) const {
        int wrong = 0;
        std::map<int, int> late;  // frames a shortened layer began late, by layer
        EXPECT_LE(to, render.frames());
        to = std::min(to, render.frames());
        for (int f = from; f < to; ++f) {
            const Held held = comp->At(f);
            if (held.layer == nullptr) {
                const Seen seen = render.Read(f);
                const bool ok = seen.clip == 0 && std::abs(seen.colour.r - 0) <= 2 &&
                                std::abs(seen.colour.g - 51) <= 2 &&
                                std::abs(seen.colour.b - 128) <= 2;
                EXPECT_TRUE(ok) << "frame " << f << ": not the background but clip " << seen.clip
                                << " frame " << seen.frame << ", colour " << seen.colour.r << ","
                                << seen.colour.g << "," << seen.colour.b;
                wrong += ok ? 0 : 1;
                continue;
            }
            const std::string name = (*held.layer)["name"].get<std::string>();
            const std::string kind = (*held.item)["kind"].get<std::string>();
            const auto box = Box(*held.layer, *held.item);
            const Seen seen = render.Read(f, box[0], box[1], box[2], box[3]);
            if (kind == "solid" || kind == "placeholder") {
                // A solid in its colour, a placeholder in magenta.
                int r = 255, g = 0, b = 255;
                if (kind == "solid") {
                    const json& c = (*held.item)["color"];
                    r = static_cast<int>(c[1].get<double>() * 255 + 0.5);
                    g = static_cast<int>(c[2].get<double>() * 255 + 0.5);
                    b = static_cast<int>(c[3].get<double>() * 255 + 0.5);
                }
                const bool ok = std::abs(seen.colour.r - r) <= 2 &&
                                std::abs(seen.colour.g - g) <= 2 &&
                                std::abs(seen.colour.b - b) <= 2;
                EXPECT_TRUE(ok) << "frame " << f << " (" << name << "): colour " << seen.colour.r
                                << "," << seen.colour.g << "," << seen.colour.b << " for " << r
                                << "," << g << "," << b;
                wrong += ok ? 0 : 1;
                continue;
            }
            const CodedClip* clip = ClipOf(*held.item);
            EXPECT_NE(clip, nullptr) << "frame " << f << " holds no coded clip";
            if (clip == nullptr) return wrong + 1;
            const double stretch = vlm_mlt::RatioValue((*held.layer)["stretch"]);
            const double step = RateOf(clip->rate) / comp->fps() / std::fabs(stretch);
            const int off = Tolerance(stretch, RateOf(clip->rate), comp->fps());
            // A layer listed as shortened may begin a few frames late, where
            // melt's first frames of a reversed slow motion would be white.
            if (seen.clip != clip->id && Listed("shortened", *held.layer) &&
                ++late[(*held.layer)["made"].get<int>()] <= std::ceil(0.5 / step) + 1)
                continue;
            const bool ok =
                seen.clip == clip->id && std::abs(seen.frame - held.source_frame) <= off;
            EXPECT_TRUE(ok) << "frame " << f << " of " << name << " (stretch " << stretch
                            << "): shows clip " << seen.clip << " frame " << seen.frame
                            << ", the host holds clip " << clip->id << " frame "
                            << held.source_frame << " (within " << off << ")";
            wrong += ok ? 0 : 1;
        }
        return wrong;
    }
};

// The timeline of the suite below, 160 x 120 at 25 fps.
Timeline SuiteTimeline() {
    Timeline t;
    t.clips = {
        {1, "cut_a.mkv"},
        {2, "cut_b.mkv"},
        {3, "cover.mkv"},
        {4, "fast.mkv"},
        {5, "slow.mkv"},
        {6, "back.mkv"},
        {7, "back_fast.mkv"},
        {8, "back_slow.mkv"},
        {9, "ntsc.mkv", "30000/1001", 30000, 1001},
        {10, "film.mkv", "24", 24, 1},
        {11, "narrow.mkv", "25", 25, 1, 80, 60, "8/9"},
        {12, "under.mkv"},
    };
    t.places = {
        {1, 1, 0, 20, 10, 30},               // a cut: a then b
        {2, 1, 20, 40, 0, 20},               // then a gap to 50
        {3, 2, 30, 45, 5, 20},               // covers b, into the gap
        {4, 1, 50, 70, 0, 40, 200},          // speed 2
        {5, 1, 70, 90, 0, 10, 50},           // speed 0.5
        {6, 1, 90, 110, 20, 40, 100, true},  // reversed
        {7, 1, 110, 130, 0, 40, 200, true},  // reversed at speed 2
        {8, 1, 130, 150, 10, 20, 50, true},  // reversed at speed 0.5
        {9, 1, 150, 170, 0, 20},             // 29.97 in a 25 timeline
        {10, 1, 170, 190, 0, 20},            // 24 in a 25 timeline
        {0, 1, 190, 200, 0, 10, 100, false, false, "C:\\Media\\gone.mkv", "AVI "},
        {11, 1, 200, 220, 0, 20, 100, false, true},  // fitted, aspect kept
        {12, 1, 220, 250, 0, 30},                    // under the mattes
        {0, 2, 225, 235, 0, 0, 100, false, false, "Color Matte", "COLR"},
        {0, 2, 240, 245, 0, 0, 100, false, false, "Black Video", "BLAK"},
    };
    return t;
}

// One import of the timeline project out to MLT, rendered once for all the
// tests of the suite.
class MltTimeline : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!vlm_test::HaveProgram("melt") || !vlm_test::HaveProgram("ffmpeg") ||
            !vlm_media::ZvhostCanProbe())
            return;
        state_ = new Rendered;
        state_->Make(SuiteTimeline());
    }
    static void TearDownTestSuite() {
        delete state_;
        state_ = nullptr;
    }
    void SetUp() override {
        VLM_NEED_MELT();
        VLM_NEED_FFMPEG();
        VLM_NEED_PROBING();
        ASSERT_NE(state_, nullptr);
        ASSERT_EQ(state_->error, "");
    }
    static Rendered* state_;

    const Composition& comp() const { return *state_->comp; }
    const vlm_mlt::Render& render() const { return state_->render; }
    void ExpectFrames(int from, int to) const { state_->ExpectFrames(from, to); }
    // The span of the only layer of that name.
    std::pair<int, int> SpanOf(const std::string& name) const {
        const auto layers = comp().Named(name);
        EXPECT_EQ(layers.size(), 1u) << name;
        return layers.empty() ? std::pair<int, int>{0, 0} : comp().Span(*layers[0]);
    }
};

Rendered* MltTimeline::state_ = nullptr;

// Same rate, normal speed: every frame exact, at the cut, under the track
// that covers another and through the gap, where the background shows.
TEST_F(MltTimeline, CutsGapsAndCoveringTracksAreExact) {
    const auto a = SpanOf("cut_a.mkv");
    const auto b = SpanOf("cut_b.mkv");
    const auto cover = SpanOf("cover.mkv");
    ASSERT_EQ(a.second, b.first) << "no cut between the first two clips";
    ASSERT_LT(cover.first, b.second) << "the covering clip does not overlap the one below";
    ASSERT_GT(cover.second, b.second) << "the covering clip does not reach into the gap";
    ExpectFrames(0, SpanOf("fast.mkv").first);
    EXPECT_EQ(render().Read(a.second - 1).clip, 1);
    EXPECT_EQ(render().Read(b.first).clip, 2);
    EXPECT_EQ(render().Read(cover.first).clip, 3);
    EXPECT_EQ(render().Read(cover.second).clip, 0) << "the gap after the covering clip";
}

// Speed 2 and 0.5, and reversed at several speeds: the clip shown at every
// frame (the stacking of the layers that overlap kept), its frame within one
// source frame of the host's, exact where nothing is resampled.
TEST_F(MltTimeline, SpeedsAndReversedClipsFollowTheHostWithinASourceFrame) {
    for (const char* name :
         {"fast.mkv", "slow.mkv", "back.mkv", "back_fast.mkv", "back_slow.mkv"}) {
        SCOPED_TRACE(name);
        const auto span = SpanOf(name);
        ASSERT_LT(span.first, span.second);
        ExpectFrames(span.first, span.second);
    }
}

// Clips at 30000/1001 and 24 fps in a 25 fps timeline: melt picks the nearest
// source frame.
TEST_F(MltTimeline, ClipsAtAnotherRateShowTheNearestSourceFrame) {
    for (const char* name : {"ntsc.mkv", "film.mkv"}) {
        SCOPED_TRACE(name);
        const auto span = SpanOf(name);
        ExpectFrames(span.first, span.second);
    }
}

// A placeholder in the missing colour, a fitted 8:9 clip in its box with the
// background beside it, a colour matte and a black solid above a clip.
TEST_F(MltTimeline, PlaceholderFitAndSolidsLandWhereTheHostPutsThem) {
    const auto gone = SpanOf("gone.mkv");
    ExpectFrames(gone.first, gone.second);
    const auto narrow = SpanOf("narrow.mkv");
    const auto box =
        state_->Box(*comp().Named("narrow.mkv")[0],
                    comp().Item((*comp().Named("narrow.mkv")[0])["source"].get<int>()));
    EXPECT_NEAR(box[2], 80 * 8.0 / 9 * 2, 0.01) << "8:9 pixels, fitted with their aspect kept";
    ExpectFrames(narrow.first, narrow.second);
    const vlm_mlt::Rgb beside = render().At(narrow.first, 2, 60);
    EXPECT_TRUE(beside.r < 3 && std::abs(beside.g - 51) < 3 && std::abs(beside.b - 128) < 3)
        << "the fitted clip keeps its aspect: the background shows beside it";
    const auto under = SpanOf("under.mkv");
    ExpectFrames(under.first, under.second);
    const auto matte = SpanOf("Red matte");
    EXPECT_EQ(render().At((matte.first + matte.second) / 2, 80, 60).r, 255);
}

// The whole render: as long as the composition, every frame as the host
// holds it; the report says what was not carried exactly.
TEST_F(MltTimeline, TheWholeRenderIsTheComposition) {
    EXPECT_EQ(render().frames(), comp().frames());
    ExpectFrames(0, std::min(render().frames(), comp().frames()));
    const json& e = state_->run.json["report"]["export"];
    EXPECT_EQ(e["format"], "mlt");
    EXPECT_EQ(e["file"], state_->mlt);
    EXPECT_GE(e["video_tracks"].get<int>(), 2);
    EXPECT_TRUE(e["effects_not_carried"].empty());
    // 29.97 and 24 fps clips end between two frames of the timeline.
    bool rounded_ntsc = false;
    for (const json& r : e["rounded"]) rounded_ntsc = rounded_ntsc || r["layer"] == "ntsc.mkv";
    EXPECT_TRUE(rounded_ntsc) << e.dump();
}

// A lookup past the render (a timeline longer than melt made it) fails the
// test that asked, never reads beyond the frames.
TEST_F(MltTimeline, AFramePastTheRenderFailsTheLookup) {
    const int past = render().frames() + 100000;
    vlm_mlt::Seen seen;
    EXPECT_NONFATAL_FAILURE(seen = render().Read(past), "is past the render");
    EXPECT_EQ(seen.clip, -1);
    vlm_mlt::Rgb colour;
    EXPECT_NONFATAL_FAILURE(colour = render().At(-1, 0, 0), "is past the render");
    EXPECT_EQ(colour.r, -1);
}

// Small timelines where melt once showed other frames than the host: each is
// exported, rendered, and every frame of it held against the JSON document of
// the same run (exact where the README says exact).
TEST(MltFrames, EveryFrameIsTheHostsWhereMeltOnceDiffered) {
    VLM_NEED_MELT();
    VLM_NEED_FFMPEG();
    VLM_NEED_PROBING();
    struct Case {
        const char* what;
        Timeline timeline;
        std::function<void(const Rendered&)> also;
    };
    const auto clip = [](int id, const std::string& file, const std::string& rate, int frames) {
        CodedClip c{id, file};
        c.rate = rate;
        c.frames = frames;
        if (rate == "30000/1001") {
            c.scale = 30000;
            c.units_per_frame = 1001;
        } else {
            c.scale = std::stoi(rate);
        }
        return c;
    };
    std::vector<Case> cases;
    {
        // Reversed at 200 and 400 %, from clips at the timeline's rate and at
        // 29.97 and 24; forward at 400 % beside them.
        Timeline t;
        t.clips = {clip(1, "r25.mkv", "25", 100), clip(2, "r2997.mkv", "30000/1001", 120),
                   clip(3, "r24.mkv", "24", 100)};
        t.places = {{1, 1, 0, 20, 0, 40, 200, true},    {1, 1, 20, 45, 0, 100, 400, true},
                    {1, 1, 45, 70, 0, 100, 400},        {2, 1, 70, 90, 6, 54, 200, true},
                    {3, 1, 90, 115, 0, 100, 400, true}, {3, 1, 115, 135, 1, 41, 200, true}};
        cases.push_back({"reversed 200 and 400 %, at and across rates", t, nullptr});
    }
    {
        // The same in a 50 fps timeline: a 25 fps clip reversed at 200 %.
        Timeline t;
        t.timebase = t.frame_rate = 50;
        t.clips = {clip(1, "f25.mkv", "25", 100)};
        t.places = {{1, 1, 0, 50, 0, 50, 200, true}, {1, 1, 50, 90, 0, 80, 400, true}};
        cases.push_back({"reversed across rates in 50 fps", t, nullptr});
    }
    {
        // 252 frames at 24 fps are 262.5 frames at 25: the host shows frame 262
        // (it starts before the end), melt's producer holds 262. The next clip
        // starts on time.
        Timeline t;
        t.clips = {clip(1, "half.mkv", "24", 252), clip(2, "next.mkv", "25", 40)};
        t.places = {{1, 1, 0, 263, 0, 252}, {2, 1, 263, 283, 0, 20}};
        cases.push_back({"a half-frame length followed by another clip", t, [](const Rendered& r) {
                             EXPECT_EQ(r.render.Read(262).clip, 1);
                             EXPECT_EQ(r.render.Read(263).clip, 2);
                             EXPECT_EQ(r.render.Read(263).frame, 0);
                         }});
    }
    {
        // Reversed layers that begin at their source's end, where melt's first
        // warped frame can fall past the source: 25 % at 25 and in 50 fps.
        Timeline t;
        t.clips = {clip(1, "end25.mkv", "25", 25), clip(2, "end24.mkv", "24", 24)};
        t.places = {{1, 1, 0, 100, 0, 25, 25, true}, {2, 1, 100, 150, 0, 24, 50, true}};
        cases.push_back({"reversed from the source's end", t, nullptr});
        t.timebase = t.frame_rate = 50;
        t.places = {{1, 1, 0, 200, 0, 25, 25, true}, {2, 1, 200, 300, 0, 24, 50, true}};
        cases.push_back({"reversed from the source's end in 50 fps", t, nullptr});
    }
    {
        // Fitted without the aspect kept: the host fills the frame with a
        // source of another shape; melt must not letter- or pillarbox it.
        Timeline t;
        t.clips = {clip(1, "wide.mkv", "25", 40)};
        t.clips[0].width = 192;
        t.clips[0].height = 108;
        t.places = {{1, 1, 0, 20, 0, 20}};
        cases.push_back({"16:9 in 4:3", t, [](const Rendered& r) {
                             const vlm_mlt::Rgb edge = r.render.At(5, 80, 2);
                             EXPECT_GT(edge.r + edge.g + edge.b, 0) << "letterboxed";
                             EXPECT_NE(edge.b, 128) << "letterboxed";
                         }});
        t.width = 192;
        t.height = 108;
        t.clips[0].file = "narrow.mkv";
        t.clips[0].width = 160;
        t.clips[0].height = 120;
        cases.push_back({"4:3 in 16:9", t, [](const Rendered& r) {
                             const vlm_mlt::Rgb edge = r.render.At(5, 2, 54);
                             EXPECT_NE(edge.b, 128) << "pillarboxed";
                         }});
    }
    {
        // A clip from 10.5 to 40.5 frames (a time base of 50 in a 25 fps
        // timeline): the host has nothing at frame 10 and shows frame 40.
        Timeline t;
        t.timebase = 50;
        CodedClip c = clip(1, "between.mkv", "25", 60);
        t.clips = {c};
        t.places = {{1, 1, 21, 81, 0, 30}};
        cases.push_back({"between frames", t, [](const Rendered& r) {
                             EXPECT_EQ(r.render.Read(10).clip, 0);
                             EXPECT_EQ(r.render.Read(11).clip, 1);
                             EXPECT_EQ(r.render.Read(40).clip, 1);
                             EXPECT_EQ(r.render.Read(41).clip, 0);
                         }});
    }
    {
        // One file on two tracks at once.
        Timeline t;
        t.clips = {clip(1, "shared.mkv", "25", 100)};
        t.places = {{1, 1, 0, 40, 0, 40}, {1, 2, 10, 30, 50, 70}};
        cases.push_back({"one file on two tracks", t, nullptr});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rendered r;
        r.Make(c.timeline);
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.render.frames(), r.comp->frames());
        EXPECT_EQ(r.ExpectFrames(0, r.comp->frames()), 0)
            << vlm_test::ReadFileBytes(r.mlt) << r.run.json["compositions"][0]["layers"].dump();
        if (c.also) c.also(r);
    }
}

// The every-kind example with a beach.avi of 3 s where the project thinks it
// 10 s: its reversed copy runs from 4 s down to 1 s of the file, so the host
// shows nothing of it (the background) first, then the file's frames from its
// last, aligned as the host has them; the layer is listed as shortened.
TEST(MltFrames, AReversedClipOverAShortFileIsAlignedAsTheHostHasIt) {
    VLM_NEED_MELT();
    VLM_NEED_FFMPEG();
    VLM_NEED_PROBING();
    Rendered r;
    const std::string media = r.dir.Path("media");
    std::string error;
    ASSERT_TRUE(vlm_test::MakeEveryKindMedia(kExamples, media, &error)) << error;
    CodedClip beach{1, "beach.avi", "30", 30, 1, 720, 480, "9/10", 90};
    r.timeline.clips = {beach};
    ASSERT_EQ(vlm_test::RunShell("rm " + vlm_test::ShellQuoted(media + "/beach.avi"), &error), 0);
    ASSERT_TRUE(vlm_mlt::MakeCodedClip(media + "/beach.avi", beach.id, beach.width, beach.height,
                                       beach.rate, beach.frames, beach.sar, &error))
        << error;
    r.Export(kExamples + "/every-kind/every-kind.vlj", {}, true);
    ASSERT_EQ(r.error, "");
    const json* reversed = nullptr;
    for (const json& layer : r.run.json["compositions"][0]["layers"]) {
        if (layer["made"] == 5) reversed = &layer;
    }
    ASSERT_NE(reversed, nullptr);
    ASSERT_LT(vlm_mlt::RatioValue((*reversed)["stretch"]), 0);
    EXPECT_TRUE(r.Listed("shortened", *reversed)) << r.run.json["report"]["export"].dump();
    const auto span = r.comp->Span(*reversed);
    int blank = 0;
    for (int f = span.first; f < span.second; ++f) blank += r.comp->At(f).layer == nullptr;
    EXPECT_GT(blank, 30) << "the host shows the background where the file has nothing";
    EXPECT_EQ(r.ExpectFrames(span.first, span.second), 0);
}

// A file that melt cannot open (only a manifest names it) on two tracks:
// each track has its producer of it, and melt renders every frame.
TEST(MltFrames, AMissingFileOnTwoTracksRenders) {
    VLM_NEED_MELT();
    vlm_test::TempDir dir;
    Timeline t;
    t.places = {{0, 1, 0, 40, 0, 40, 100, false, false, "C:\\Media\\away.avi", "AVI "},
                {0, 2, 10, 30, 0, 20, 100, false, false, "C:\\Media\\away.avi", "AVI "}};
    const std::string project = dir.Write("away.vlj", TimelineProject(t));
    const std::string manifest =
        dir.WriteJson("media.json", {{"media", json::array({{{"path", "C:\\Media\\away.avi"},
                                                             {"width", 160},
                                                             {"height", 120},
                                                             {"pixel_aspect", {1, 1}},
                                                             {"duration", {100, 25}},
                                                             {"flags", 0}}})}});
    const std::string mlt = dir.Path("away.mlt");
    const vlm_test::ZvhostRun run =
        RunZvhost({"import", "--json", "--media", manifest, "--mlt", mlt, project});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string xml = vlm_test::ReadFileBytes(mlt);
    const std::string resource = "<property name=\"resource\">C:\\Media\\away.avi</property>";
    size_t producers = 0;
    for (size_t at = xml.find(resource); at != std::string::npos; at = xml.find(resource, at + 1))
        ++producers;
    EXPECT_EQ(producers, 2u) << "a producer of the file per track: " << xml;
    vlm_mlt::Render render;
    std::string error;
    ASSERT_TRUE(render.Run(mlt, dir.path(), 160, 120, &error)) << error;
    EXPECT_EQ(render.frames(), Composition(run.json).frames());
}

// Three sound tracks and a picture whose sound is off, each with its own
// tone: the render's sound holds every tone that the host has on at that
// time, each at its level, and none that it has off.
TEST(MltFrames, TheSoundOfEveryTrackIsMixed) {
    VLM_NEED_MELT();
    VLM_NEED_FFMPEG();
    VLM_NEED_PROBING();
    Timeline t;
    const auto tone = [](int id, const std::string& file, int hz) {
        CodedClip c{id, file};
        c.tone = hz;
        return c;
    };
    t.clips = {tone(1, "low.mkv", 440), tone(2, "mid.mkv", 880), tone(3, "high.mkv", 1000),
               tone(4, "picture.mkv", 1500)};
    Placement low{1, 1, 0, 75, 0, 75};
    low.kind = 2;
    Placement mid{2, 2, 0, 75, 0, 75};
    mid.kind = 2;
    Placement high{3, 3, 25, 75, 0, 50};
    high.kind = 2;
    const Placement picture{4, 4, 0, 75, 0, 75};  // a picture: its sound is off
    t.places = {low, mid, high, picture};
    Rendered r;
    r.Make(t, {}, false);
    ASSERT_EQ(r.error, "");
    std::vector<int16_t> sound;
    std::string error;
    ASSERT_TRUE(vlm_mlt::Render::Sound(r.mlt, r.dir.path(), &sound, &error)) << error;
    ASSERT_GE(sound.size(), 48000u * 3 - 4800);
    // A sine at an eighth of full scale is 4096 high; tones summed keep their
    // levels. Before 1 s the high tone has not begun.
    const struct {
        double hz;
        double early, late;
    } want[] = {{440, 4096, 4096}, {880, 4096, 4096}, {1000, 0, 4096}, {1500, 0, 0}};
    for (const auto& w : want) {
        SCOPED_TRACE(w.hz);
        EXPECT_NEAR(vlm_mlt::ToneLevel(sound, 4800, 43200, w.hz), w.early, 200);
        EXPECT_NEAR(vlm_mlt::ToneLevel(sound, 72000, 134400, w.hz), w.late, 200);
    }
}

}  // namespace

namespace {

// The texts of one property name in an MLT document, references resolved.
std::vector<std::string> PropertyTexts(const std::string& xml, const std::string& name) {
    std::vector<std::string> texts;
    const std::regex property("<property name=\"" + name + "\">([^<]*)</property>");
    for (std::sregex_iterator it(xml.begin(), xml.end(), property), end; it != end; ++it) {
        std::string text = (*it)[1];
        std::string plain;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '&') {
                plain += text[i];
                continue;
            }
            const size_t semi = text.find(';', i);
            const std::string ref = text.substr(i + 1, semi - i - 1);
            plain += ref == "amp"    ? "&"
                     : ref == "lt"   ? "<"
                     : ref == "gt"   ? ">"
                     : ref == "quot" ? "\""
                     : ref == "apos" ? "'"
                                     : "?";
            i = semi;
        }
        texts.push_back(plain);
    }
    return texts;
}

// A project naming one file under a name full of markup and code-page letters,
// listed in a manifest (no probing: the Windows build runs it too).
struct NamedProject {
    vlm_test::TempDir dir;
    std::string project;
    std::string manifest;
    explicit NamedProject(const std::string& file_name, bool listed = true) {
        vljw::ProjectBuilder p(5);
        p.Settings(25, 160, 120, 25);
        vljw::FileSpec& f = p.AddFile(1, "AVI ", 1);
        f.file_name = file_name;
        f.frame = {0, 0, 160, 120};
        vljw::ClipSpec& c = p.AddClip(100, 1);
        c.scale = 25;
        c.in_point = 0;
        c.out_point = 10;
        c.duration = 50;
        c.source_range = true;
        p.AddBinItem(100, "clip");
        p.Track("TRAK", 1).clips.push_back({100, 0, 10, ""});
        project = dir.Write("named.vlj", p.Build());
        if (!listed) return;
        manifest = dir.WriteJson("media.json", {{"media", json::array({{{"path", file_name},
                                                                        {"width", 160},
                                                                        {"height", 120},
                                                                        {"pixel_aspect", {1, 1}},
                                                                        {"duration", {50, 25}},
                                                                        {"flags", 0}}})}});
    }
};

// Names and paths come out as well-formed UTF-8 with XML escaping: markup
// characters, a Windows-1252 letter and Japanese under code page 932 read
// back as the JSON document gives them, and melt plays the file.
TEST(MltExport, TextsAreEscapedUtf8AsTheDocumentGivesThem) {
    struct Case {
        const char* what;
        std::string path;
        const char* codepage;
    };
    const Case cases[] = {
        {"markup", "C:\\Media\\a&b <c> \"d\" 'e'.avi", "1252"},
        {"markup, a placeholder", "C:\\Media\\a&b <c> \"d\" 'e'.avi", "1252"},
        {"Windows-1252", "C:\\Media\\caf\xE9.avi", "1252"},
        {"code page 932", "C:\\Media\\\x93\xFA\x96\x7B.avi", "932"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A manifest holds UTF-8 paths only: a code-page name is a placeholder.
        const bool listed = std::string(c.what) == "markup";
        NamedProject named(c.path, listed);
        const std::string mlt = named.dir.Path("named.mlt");
        std::vector<std::string> args = {"import", "--json", "--codepage", c.codepage,
                                         "--mlt",  mlt,      named.project};
        if (listed) args.insert(args.begin() + 1, {"--media", named.manifest});
        const vlm_test::ZvhostRun run = RunZvhost(args);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const std::string xml = vlm_test::ReadFileBytes(mlt);
        const json& layer = run.json["compositions"][0]["layers"][0];
        EXPECT_EQ(PropertyTexts(xml, "zvhost:layer"), std::vector<std::string>{layer["name"]});
        // A file's resource is the path (with only a manifest), a
        // placeholder keeps the whole path the project names, as the report
        // gives it, in zvhost:path.
        const std::vector<std::string> paths =
            PropertyTexts(xml, listed ? "resource" : "zvhost:path");
        const json& named_paths = run.json["report"][listed ? "found" : "placeholders"];
        ASSERT_FALSE(named_paths.empty());
        for (const json& entry : named_paths) {
            EXPECT_EQ(entry["path"].get<std::string>().rfind("C:\\Media\\", 0), 0u) << entry;
            EXPECT_NE(std::find(paths.begin(), paths.end(), entry["path"].get<std::string>()),
                      paths.end())
                << xml;
        }
        // Nothing but references between the markup.
        EXPECT_EQ(xml.find("a&b"), std::string::npos);
        EXPECT_EQ(xml.find("<c>"), std::string::npos);
        if (vlm_test::HaveProgram("melt")) {
            vlm_mlt::Render render;
            std::string error;
            EXPECT_TRUE(render.Run(mlt, named.dir.path(), 160, 120, &error)) << error;
            EXPECT_EQ(render.frames(), Composition(run.json).frames());
        }
    }
}

// The profile is the composition's own: its size, its frame rate as its own
// fraction (never a rounded decimal), its pixel aspect and the display aspect
// that follows, all as the JSON document of the same run gives them.
TEST(MltExport, TheProfileIsTheCompositionsExactRateSizeAndAspect) {
    struct Case {
        int timebase, width, height, frame_rate;
    };
    const Case cases[] = {{25, 160, 120, 25},
                          {2997, 720, 480, 2997},
                          {30, 720, 480, 30},
                          {24, 1920, 1080, 24},
                          {2997, 720, 486, 2997}};
    const auto reduced = [](int64_t num, int64_t den) {
        int64_t a = num, b = den;
        while (b != 0) a = std::exchange(b, a % b);
        return std::pair<int64_t, int64_t>{num / a, den / a};
    };
    const auto attribute = [](const std::string& tag, const std::string& name) {
        const std::regex value(" " + name + "=\"(-?[0-9]+)\"");
        std::smatch m;
        return std::regex_search(tag, m, value) ? std::stoll(m[1].str()) : -1LL;
    };
    vlm_test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " rate " +
                     std::to_string(c.frame_rate));
        vljw::ProjectBuilder p(5);
        p.Settings(c.timebase, c.width, c.height, c.frame_rate);
        const std::string project = dir.Write("profile.vlj", p.Build());
        const std::string mlt = dir.Path("profile.mlt");
        const vlm_test::ZvhostRun run = RunZvhost({"import", "--json", "--mlt", mlt, project});
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const json& comp = run.json["compositions"][0];
        const std::string xml = vlm_test::ReadFileBytes(mlt);
        const size_t open = xml.find("<profile ");
        ASSERT_NE(open, std::string::npos) << xml;
        const std::string tag = xml.substr(open, xml.find("/>", open) - open);
        const auto rate = reduced(comp["frame_rate"]["num"], comp["frame_rate"]["den"]);
        const auto sar = reduced(comp["pixel_aspect"]["num"], comp["pixel_aspect"]["den"]);
        const auto dar = reduced(c.width * sar.first, c.height * sar.second);
        EXPECT_EQ(attribute(tag, "width"), c.width);
        EXPECT_EQ(attribute(tag, "height"), c.height);
        EXPECT_EQ(attribute(tag, "frame_rate_num"), rate.first) << tag;
        EXPECT_EQ(attribute(tag, "frame_rate_den"), rate.second) << tag;
        EXPECT_EQ(attribute(tag, "sample_aspect_num"), sar.first) << tag;
        EXPECT_EQ(attribute(tag, "sample_aspect_den"), sar.second) << tag;
        EXPECT_EQ(attribute(tag, "display_aspect_num"), dar.first) << tag;
        EXPECT_EQ(attribute(tag, "display_aspect_den"), dar.second) << tag;
        EXPECT_EQ(attribute(tag, "progressive"), 1) << tag;
        EXPECT_NE(xml.find("<mlt LC_NUMERIC=\"C\""), std::string::npos);
    }
}

// --mlt beside --svg and --json in one run; verify takes no --mlt; a folder
// that does not exist and a path that cannot be written end with 2, one
// line, and nothing under the name or a temporary one.
TEST(MltExport, OutputsTogetherAndBadPaths) {
    NamedProject named("C:\\Media\\clip.avi");
    const std::string mlt = named.dir.Path("out.mlt");
    const std::string svg = named.dir.Path("out.svg");
    const vlm_test::ZvhostRun all = RunZvhost(
        {"import", "--json", "--svg", svg, "--mlt", mlt, "--media", named.manifest, named.project});
    ASSERT_EQ(all.exit_code, 0) << all.err;
    EXPECT_TRUE(all.json["report"].contains("export"));
    EXPECT_NE(vlm_test::ReadFileBytes(svg).find("<svg"), std::string::npos);
    EXPECT_NE(vlm_test::ReadFileBytes(mlt).find("</tractor>\n</mlt>"), std::string::npos);
    const vlm_test::ZvhostRun readable =
        RunZvhost({"import", "--mlt", mlt, "--media", named.manifest, named.project});
    EXPECT_NE(readable.out.find("exported composition [2] to MLT " + mlt), std::string::npos)
        << readable.out;

    const vlm_test::ZvhostRun verify = RunZvhost({"verify", "--mlt", mlt, named.project});
    EXPECT_EQ(verify.exit_code, 2);
    EXPECT_NE(verify.err.find("--mlt is for import"), std::string::npos) << verify.err;

    // A file that is no project makes no composition: nothing to export.
    const std::string nothing = named.dir.Path("nothing.mlt");
    const vlm_test::ZvhostRun none =
        RunZvhost({"import", "--mlt", nothing, named.dir.Write("not-a-project.vlj", "plain text")});
    EXPECT_EQ(none.exit_code, 2);
    EXPECT_NE(none.err.find("holds no composition"), std::string::npos) << none.err;
    EXPECT_EQ(vlm_test::ReadFileBytes(nothing), "");

    const std::string missing_folder = named.dir.Path("no-such-folder/out.mlt");
    const std::string a_folder = named.dir.Path("taken");
    ASSERT_EQ(vlm_test::RunShell("mkdir " + vlm_test::ShellQuoted(a_folder), nullptr), 0);
    for (const std::string& bad : {missing_folder, a_folder}) {
        SCOPED_TRACE(bad);
        const vlm_test::ZvhostRun run =
            RunZvhost({"import", "--mlt", bad, "--media", named.manifest, named.project});
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_NE(run.err.find(bad), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        std::string listing;
        vlm_test::RunShell("ls -a " + vlm_test::ShellQuoted(named.dir.path()) + " " +
                               vlm_test::ShellQuoted(a_folder),
                           &listing);
        EXPECT_EQ(listing.find(".tmp"), std::string::npos) << listing;
    }
}

// Layers with fifteen thousand markers each (about as many as a small file
// may give): their entries are megabytes, so the text lies in pages of its
// own, taken over from the few bytes written before its room was known.
// Every marker is there once, in order, within its own layer's entry, and
// the document is whole.
TEST(MltExport, EntriesOfMegabytesAreWrittenWhole) {
    vlm_test::TempDir dir;
    vljw::ProjectBuilder p(5);
    p.Settings(25, 160, 120, 25);
    constexpr int kMarkers = 15000;
    std::vector<int32_t> times;
    for (int i = 0; i < kMarkers; ++i) times.push_back(i * 200 / kMarkers);
    for (int32_t id = 1; id <= 3; ++id) {
        vljw::FileSpec& f = p.AddFile(id, "AVI ", 1);
        f.file_name = "C:\\Media\\many" + std::to_string(id) + ".avi";
        f.frame = {0, 0, 160, 120};
        vljw::ClipSpec& clip = p.AddClip(100 + id, id);
        clip.scale = 25;
        clip.in_point = 0;
        clip.out_point = 200;
        clip.duration = 200;
        clip.source_range = true;
        clip.extra_marker_count = kMarkers;
        p.AddClipMarkers(100 + id, times);
        p.AddBinItem(100 + id, "many");
        p.Track("TRAK", 1).clips.push_back({100 + id, 200 * (id - 1), 200 * id, ""});
    }
    const std::string project = dir.Write("many.vlj", p.Build());
    const std::string mlt = dir.Path("many.mlt");
    const vlm_test::ZvhostRun run = RunZvhost({"import", "--json", "--mlt", mlt, project});
    ASSERT_EQ(run.exit_code, 0) << run.err << run.json["messages"];
    for (const json& layer : run.json["compositions"][0]["layers"])
        ASSERT_EQ(layer["markers"].size(), size_t{kMarkers}) << layer["name"];
    const std::string xml = vlm_test::ReadFileBytes(mlt);
    ASSERT_GT(xml.size(), size_t{2} << 20);
    EXPECT_EQ(xml.compare(xml.size() - 18, 18, "</tractor>\n</mlt>\n"), 0);
    size_t at = 0;
    for (int32_t id = 1; id <= 3; ++id) {
        SCOPED_TRACE(id);
        at = xml.find(">many" + std::to_string(id) + ".avi</property>", at);
        ASSERT_NE(at, std::string::npos);
        const size_t end = xml.find("</entry>", at);
        for (int k = 0; k < kMarkers; ++k) {
            const std::string name = "\"zvhost:marker." + std::to_string(k) + ".frame\">";
            const size_t found = xml.find(name, at);
            ASSERT_LT(found, end) << k;
            at = found + name.size();
        }
        EXPECT_EQ(xml.substr(at, end - at).find("zvhost:marker."), std::string::npos);
    }
}

// Two thousand timeline markers whose four texts are all markup: escaped,
// each marker takes some 2.5 KB where the export foresees 64 bytes, so the
// text outgrows its room while the markers' entry is written and is moved
// into a larger one. Every text comes out whole.
TEST(MltExport, TextsBeyondTheRoomForeseenGrowItWhole) {
    vlm_test::TempDir dir;
    vljw::ProjectBuilder p(6);
    p.Settings(25, 160, 120, 25);
    vljw::FileSpec& f = p.AddFile(1, "AVI ", 1);
    f.file_name = "C:\\Media\\markup.avi";
    f.frame = {0, 0, 160, 120};
    vljw::ClipSpec& clip = p.AddClip(101, 1);
    clip.scale = 25;
    clip.in_point = 0;
    clip.out_point = 300;
    clip.duration = 300;
    clip.source_range = true;
    p.AddBinItem(101, "markup");
    p.Track("TRAK", 1).clips.push_back({101, 0, 300, ""});
    constexpr int kMarkers = 2000;
    const std::string markup(127, '&');
    for (int i = 0; i < kMarkers; ++i)
        p.AddTimelineMarker(i % 300).texts = {markup, markup, markup, markup};
    const std::string project = dir.Write("markup.vlj", p.Build());
    const std::string mlt = dir.Path("markup.mlt");
    const vlm_test::ZvhostRun run = RunZvhost({"import", "--json", "--mlt", mlt, project});
    ASSERT_EQ(run.exit_code, 0) << run.err << run.json["messages"];
    const std::string xml = vlm_test::ReadFileBytes(mlt);
    EXPECT_EQ(xml.compare(xml.size() - 18, 18, "</tractor>\n</mlt>\n"), 0);
    // Each text escaped and whole, as the JSON document gives it.
    const char* const kinds[4] = {"name", "chapter", "url", "target"};
    std::vector<std::string> given[4];
    for (const json& layer : run.json["compositions"][0]["layers"]) {
        for (const json& marker : layer["markers"]) {
            for (size_t k = 0; k < 4; ++k) given[k].push_back(marker["texts"][k]);
        }
    }
    ASSERT_GE(given[0].size(), size_t{kMarkers});
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(kinds[k]);
        EXPECT_EQ(given[k].front().find_first_not_of('&'), std::string::npos);
        EXPECT_EQ(PropertyTexts(xml, std::string("zvhost:marker\\.[0-9]+\\.") + kinds[k]),
                  given[k]);
    }
}

// Fifteen hundred clips of random lengths and gaps over eleven tracks (the
// plug-in makes layers of about half), many overlapping across the tracks:
// enough to take the packing's paths for large timelines. Every layer has its
// entry, and each lies on the lowest track above every track that holds a
// layer below it that it overlaps.
TEST(MltExport, ManyOverlappingLayersKeepTheirStacking) {
    vlm_test::TempDir dir;
    vljw::ProjectBuilder p(5);
    p.Settings(25, 160, 120, 25);
    constexpr int kClips = 1500;
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int32_t>((seed >> 8) % below);
    };
    json media = json::array();
    std::array<int32_t, 11> track_end{};
    for (int32_t id = 1; id <= kClips; ++id) {
        const std::string name = "C:\\Media\\c" + std::to_string(id) + ".avi";
        vljw::FileSpec& f = p.AddFile(id, "AVI ", 1);
        f.file_name = name;
        f.frame = {0, 0, 160, 120};
        vljw::ClipSpec& clip = p.AddClip(1000 + id, id);
        clip.scale = 25;
        clip.in_point = 0;
        clip.out_point = 400;
        clip.duration = 400;
        clip.source_range = true;
        p.AddBinItem(1000 + id, "c");
        const auto track = static_cast<size_t>(next(11));
        const int32_t start = track_end[track] + next(40);
        track_end[track] = start + 1 + next(300);
        p.Track("TRAK", 1 + static_cast<int32_t>(track))
            .clips.push_back({1000 + id, start, track_end[track], ""});
        media.push_back({{"path", name},
                         {"width", 160},
                         {"height", 120},
                         {"pixel_aspect", {1, 1}},
                         {"duration", {400, 25}},
                         {"flags", 0}});
    }
    const std::string manifest = dir.WriteJson("media.json", {{"media", media}});
    const std::string project = dir.Write("many.vlj", p.Build());
    const std::string mlt = dir.Path("many.mlt");
    const vlm_test::ZvhostRun run =
        RunZvhost({"import", "--json", "--media", manifest, "--mlt", mlt, project});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string xml = vlm_test::ReadFileBytes(mlt);
    // Each layer's frames and track, from the playlists.
    struct Span {
        int64_t begin = -1, end = -1;
        int track = -1;
    };
    std::map<std::string, Span> spans;
    const std::regex playlist("<playlist id=\"v([0-9]+)\">(.*?)</playlist>");
    const std::regex piece(
        "<blank length=\"([0-9]+)\"/>|<entry producer=\"[^\"]+\" in=\"([0-9]+)\" "
        "out=\"([0-9]+)\">(.*?)</entry>");
    const std::regex layer_name("<property name=\"zvhost:layer\">([^<]*)</property>");
    for (std::sregex_iterator t(xml.begin(), xml.end(), playlist), end; t != end; ++t) {
        const int track = std::stoi((*t)[1]);
        const std::string body = (*t)[2];
        int64_t at = 0;
        for (std::sregex_iterator e(body.begin(), body.end(), piece); e != end; ++e) {
            if ((*e)[1].matched) {
                at += std::stoll((*e)[1]);
                continue;
            }
            const int64_t length = std::stoll((*e)[3]) - std::stoll((*e)[2]) + 1;
            std::smatch name;
            const std::string entry = (*e)[4];
            ASSERT_TRUE(std::regex_search(entry, name, layer_name)) << entry;
            ASSERT_EQ(spans.count(name[1]), 0u) << name[1];
            spans[name[1]] = Span{at, at + length, track};
            at += length;
        }
    }
    const json& layers = run.json["compositions"][0]["layers"];  // top first
    ASSERT_GT(layers.size(), 600u);
    ASSERT_EQ(spans.size(), layers.size());
    // Each layer on the lowest track above all that it overlaps below it.
    int overlapping = 0;
    for (size_t upper = 0; upper < layers.size(); ++upper) {
        const Span& u = spans[layers[upper]["name"].get<std::string>()];
        int highest_below = 0;
        for (size_t lower = upper + 1; lower < layers.size(); ++lower) {
            const Span& l = spans[layers[lower]["name"].get<std::string>()];
            if (u.end <= l.begin || l.end <= u.begin) continue;
            ++overlapping;
            highest_below = std::max(highest_below, l.track);
        }
        ASSERT_EQ(u.track, highest_below + 1) << layers[upper]["name"];
    }
    EXPECT_GT(overlapping, 2 * static_cast<int>(layers.size()));
}

// Extreme speeds, times and lengths (a manifest's longest duration, rates of
// a few hundredths of a percent and of a million percent, forward and
// reversed, clips far out on the timeline): the export is written whole,
// every entry's in and out are frames of its producer, in before out, and
// nothing overflows (the sanitizer build runs this too).
TEST(MltExport, ExtremeTimesAndSpeedsAreWrittenWhole) {
    vlm_test::TempDir dir;
    vljw::ProjectBuilder p(5);
    p.Settings(25, 160, 120, 25);
    const struct {
        double rate;
        bool reverse;
        int start, end, in, out;
    } clips[] = {{0.05, false, 0, 100, 0, 1},
                 {0.05, true, 100, 200, 0, 1},
                 {1e6, false, 200, 300, 0, 2000000000},
                 {1e6, true, 300, 400, 0, 2000000000},
                 {100, false, 2000000000, 2100000000, 0, 100000000},
                 {33.3, true, 400, 500, 7, 40}};
    int32_t id = 1;
    for (const auto& c : clips) {
        vljw::FileSpec& f = p.AddFile(id, "AVI ", 1);
        f.file_name = "C:\\Media\\far" + std::to_string(id) + ".avi";
        f.frame = {0, 0, 160, 120};
        vljw::ClipSpec& clip = p.AddClip(100 + id, id);
        clip.rate = c.rate;
        clip.direction = c.reverse ? 1 : 0;
        clip.scale = 25;
        clip.in_point = c.in;
        clip.out_point = c.out;
        clip.duration = 1000000000;
        clip.source_range = true;
        p.AddBinItem(100 + id, "far");
        p.Track("TRAK", id).clips.push_back({100 + id, c.start, c.end, ""});
        ++id;
    }
    json media = json::array();
    for (int32_t k = 1; k < id; ++k) {
        media.push_back({{"path", "C:\\Media\\far" + std::to_string(k) + ".avi"},
                         {"width", 160},
                         {"height", 120},
                         {"pixel_aspect", {1, 1}},
                         {"duration", {1000000000, 25}},
                         {"flags", 0}});
    }
    const std::string manifest = dir.WriteJson("media.json", {{"media", media}});
    const std::string project = dir.Write("far.vlj", p.Build());
    const std::string mlt = dir.Path("far.mlt");
    const vlm_test::ZvhostRun run =
        RunZvhost({"import", "--json", "--media", manifest, "--mlt", mlt, project});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string xml = vlm_test::ReadFileBytes(mlt);
    ASSERT_NE(xml.find("</tractor>\n</mlt>\n"), std::string::npos) << xml;
    const std::regex entry("<entry producer=\"([^\"]+)\" in=\"(-?[0-9]+)\" out=\"(-?[0-9]+)\"");
    int entries = 0;
    for (std::sregex_iterator it(xml.begin(), xml.end(), entry), end; it != end; ++it) {
        ++entries;
        const long long in = std::stoll((*it)[2]);
        const long long out = std::stoll((*it)[3]);
        EXPECT_GE(in, 0) << (*it)[0];
        EXPECT_LE(in, out) << (*it)[0];
        EXPECT_NE(xml.find("<producer id=\"" + (*it)[1].str() + "\""), std::string::npos)
            << (*it)[1];
    }
    // The layers' entries and the background's.
    EXPECT_EQ(entries, run.json["report"]["export"]["entries"].get<int>() + 1);
}

// The walk-through of the README: the every-kind example with its media
// folder, out to MLT and played by melt. Its hidden solids (title, bars,
// leader) never show, the still lies in its fitted box, the placeholder shows
// the missing colour, and every layer's name survives in the file.
TEST(MltExport, EveryKindWalkThroughPlaysInMelt) {
    VLM_NEED_MELT();
    VLM_NEED_FFMPEG();
    VLM_NEED_PROBING();
    vlm_test::TempDir dir;
    std::string error;
    ASSERT_TRUE(vlm_test::MakeEveryKindMedia(kExamples, dir.Path("media"), &error)) << error;
    const std::string mlt = dir.Path("every-kind.mlt");
    const vlm_test::ZvhostRun run =
        RunZvhost({"import", "--json", "--map", "C:\\Media=" + dir.Path("media"), "--mlt", mlt,
                   kExamples + "/every-kind/every-kind.vlj"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string xml = vlm_test::ReadFileBytes(mlt);
    const json& layers = run.json["compositions"][0]["layers"];
    EXPECT_EQ(PropertyTexts(xml, "zvhost:layer").size(), layers.size());
    // Timeline markers kept on their layer's entry.
    EXPECT_EQ(PropertyTexts(xml, "zvhost:marker.2.name").size(), 2u) << xml;
    // The frames where the still is on top (melt renders frames 0 to 299).
    Composition comp(run.json);
    vlm_mlt::Render render;
    ASSERT_TRUE(render.Run(mlt, dir.path(), 720, 480, &error, 299)) << error;
    EXPECT_EQ(render.frames(), 300);
    const auto poster = comp.Span(*comp.Named("poster.png")[0]);
    int shown = 0;
    for (int f = poster.first; f < poster.second; ++f) {
        if (comp.At(f).layer == nullptr || (*comp.At(f).layer)["name"] != "poster.png") continue;
        ++shown;
        // Fitted to 720 x 432: black above and below it, the picture inside;
        // the leader and bars (hidden solids) never cover it.
        const vlm_mlt::Rgb above = render.At(f, 360, 10);
        EXPECT_LT(above.r + above.g + above.b, 10) << "frame " << f;
        const vlm_mlt::Rgb inside = render.At(f, 100, 240);
        EXPECT_GT(inside.r + inside.g + inside.b, 60) << "frame " << f;
    }
    EXPECT_GT(shown, 30);
}

}  // namespace
