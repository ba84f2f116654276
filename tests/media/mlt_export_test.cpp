// zvhost import --mlt: the exported timeline rendered by melt, frame by frame
// against what the host composition holds (read from zvhost's JSON document
// of the same run), on clips that carry their own clip and frame numbers.
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <regex>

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

// A coded clip of the timeline project.
struct CodedClip {
    int id = 0;  // the code in its pixels
    std::string file;
    std::string rate = "25";
    int scale = 25;          // the clip's time scale in the project
    int units_per_frame = 1;  // of that scale
    int width = 160, height = 120;
    std::string sar = "1/1";
    int frames = 100;
};

// The timeline of every case, 160 x 120 at 25 fps; times in frames.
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
};

const std::vector<CodedClip>& Clips() {
    static const std::vector<CodedClip> clips = {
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
    return clips;
}

const std::vector<Placement>& Timeline() {
    static const std::vector<Placement> timeline = {
        {1, 1, 0, 20, 10, 30},                                    // a cut: a then b
        {2, 1, 20, 40, 0, 20},                                    // then a gap to 50
        {3, 2, 30, 45, 5, 20},                                    // covers b, into the gap
        {4, 1, 50, 70, 0, 40, 200},                               // speed 2
        {5, 1, 70, 90, 0, 10, 50},                                // speed 0.5
        {6, 1, 90, 110, 20, 40, 100, true},                       // reversed
        {7, 1, 110, 130, 0, 40, 200, true},                       // reversed at speed 2
        {8, 1, 130, 150, 10, 20, 50, true},                       // reversed at speed 0.5
        {9, 1, 150, 170, 0, 20},                                  // 29.97 in a 25 timeline
        {10, 1, 170, 190, 0, 20},                                 // 24 in a 25 timeline
        {0, 1, 190, 200, 0, 10, 100, false, false, "C:\\Media\\gone.mkv", "AVI "},
        {11, 1, 200, 220, 0, 20, 100, false, true},               // fitted, aspect kept
        {12, 1, 220, 250, 0, 30},                                 // under the mattes
        {0, 2, 225, 235, 0, 0, 100, false, false, "Color Matte", "COLR"},
        {0, 2, 240, 245, 0, 0, 100, false, false, "Black Video", "BLAK"},
    };
    return timeline;
}

std::string TimelineProject() {
    vljw::ProjectBuilder p(5);
    p.Settings(25, 160, 120, 25);
    int32_t next_file = 1;
    int32_t next_clip = 100;
    for (const Placement& place : Timeline()) {
        const int32_t file_id = next_file++;
        const int32_t clip_id = next_clip++;
        const CodedClip* coded = place.clip != 0 ? &Clips()[static_cast<size_t>(place.clip - 1)]
                                                 : nullptr;
        vljw::FileSpec& f = p.AddFile(file_id, coded ? "AVI " : place.type, 1);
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
            c.duration = (coded ? coded->frames : 100) * upf;
            c.source_range = true;
        }
        p.AddBinItem(clip_id, coded ? coded->file : place.file);
        p.Track("TRAK", place.track).clips.push_back({clip_id, place.start, place.end, ""});
    }
    return p.Build();
}

// One import of the timeline project out to MLT, rendered once for all the
// tests of the suite.
class MltTimeline : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!vlm_test::HaveProgram("melt") || !vlm_test::HaveProgram("ffmpeg") ||
            !vlm_media::ZvhostCanProbe())
            return;
        state_ = new State;
        std::string error;
        const std::string media = state_->dir.path() + "/media";
        if (vlm_test::RunShell("mkdir -p " + vlm_test::ShellQuoted(media), &error) != 0) {
            state_->error = error;
            return;
        }
        for (const CodedClip& c : Clips()) {
            if (!vlm_mlt::MakeCodedClip(media + "/" + c.file, c.id, c.width, c.height, c.rate,
                                        c.frames, c.sar, &error)) {
                state_->error = error;
                return;
            }
        }
        const std::string project = state_->dir.Write("timeline.vlj", TimelineProject());
        state_->mlt = state_->dir.Path("timeline.mlt");
        state_->run = RunZvhost({"import", "--json", "--background", "1,0,0.2,0.5", "--map", "C:\\Media=" + media, "--mlt",
                                 state_->mlt, project});
        if (state_->run.exit_code != 0 || !state_->run.json.is_object()) {
            state_->error = "zvhost: " + state_->run.err;
            return;
        }
        state_->comp = std::make_unique<Composition>(state_->run.json);
        if (!state_->render.Run(state_->mlt, state_->dir.path(), 160, 120, &error))
            state_->error = error;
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

    struct State {
        vlm_test::TempDir dir;
        std::string mlt;
        vlm_test::ZvhostRun run;
        std::unique_ptr<Composition> comp;
        vlm_mlt::Render render;
        std::string error;
    };
    static State* state_;

    const Composition& comp() const { return *state_->comp; }
    const vlm_mlt::Render& render() const { return state_->render; }

    // The coded clip a layer shows, by its source's path.
    static const CodedClip* ClipOf(const json& item) {
        for (const CodedClip& c : Clips()) {
            if (item.value("path", "") == "C:\\Media\\" + c.file) return &c;
        }
        return nullptr;
    }

    // The box where the host draws a layer's source, in output pixels.
    static std::array<double, 4> Box(const json& layer, const json& item, const json& comp) {
        const auto aspect = [](const json& r, double otherwise) {
            return r["den"].get<double>() == 0 ? otherwise : vlm_mlt::RatioValue(r);
        };
        const double pc = aspect(comp["pixel_aspect"], 1.0);
        const double ps = item.contains("pixel_aspect") ? aspect(item["pixel_aspect"], pc) : pc;
        const double w = item["width"].get<double>() * ps / pc * layer["scale"][0].get<double>() / 100;
        const double h = item["height"].get<double>() * layer["scale"][1].get<double>() / 100;
        return {layer["position"][0].get<double>() - w / 2, layer["position"][1].get<double>() - h / 2,
                w, h};
    }

    // Every frame of [from, to) shows what the host holds there: the clip and
    // the source frame of the top layer (exactly at normal speed, forward or
    // reversed, from a clip at the timeline's rate; else within one source
    // frame, where melt resamples), the colour of a solid, magenta for a
    // placeholder, or the background.
    void ExpectFrames(int from, int to) const {
        const json& doc = state_->run.json;
        ASSERT_LE(to, render().frames());
        for (int f = from; f < to; ++f) {
            const Held held = comp().At(f);
            if (held.layer == nullptr) {
                const Seen seen = render().Read(f);
                EXPECT_EQ(seen.clip, 0) << "frame " << f << ": the background is covered";
                EXPECT_NEAR(seen.colour.r, 0, 2) << "frame " << f << ": not the background";
                EXPECT_NEAR(seen.colour.g, 51, 2) << "frame " << f << ": not the background";
                EXPECT_NEAR(seen.colour.b, 128, 2) << "frame " << f << ": not the background";
                continue;
            }
            const std::string name = (*held.layer)["name"].get<std::string>();
            const std::string kind = (*held.item)["kind"].get<std::string>();
            const auto box = Box(*held.layer, *held.item, doc["compositions"][0]);
            const Seen seen = render().Read(f, box[0], box[1], box[2], box[3]);
            if (kind == "solid" || kind == "placeholder") {
                const json& c = (*held.item)["color"];
                const int r = kind == "solid" ? static_cast<int>(c[1].get<double>() * 255 + 0.5) : 255;
                const int g = kind == "solid" ? static_cast<int>(c[2].get<double>() * 255 + 0.5) : 0;
                const int b = kind == "solid" ? static_cast<int>(c[3].get<double>() * 255 + 0.5) : 255;
                EXPECT_TRUE(std::abs(seen.colour.r - r) <= 2 && std::abs(seen.colour.g - g) <= 2 &&
                            std::abs(seen.colour.b - b) <= 2)
                    << "frame " << f << " (" << name << "): colour " << seen.colour.r << ","
                    << seen.colour.g << "," << seen.colour.b << " for " << r << "," << g << "," << b;
                continue;
            }
            const CodedClip* clip = ClipOf(*held.item);
            ASSERT_NE(clip, nullptr) << "frame " << f << " holds no coded clip";
            const size_t slash = clip->rate.find('/');
            const double fps = std::stod(clip->rate.substr(0, slash)) /
                               (slash == std::string::npos ? 1.0 : std::stod(clip->rate.substr(slash + 1)));
            const int want = static_cast<int>(std::floor(held.source_seconds * fps + 1e-9));
            const bool exact = std::fabs(vlm_mlt::RatioValue((*held.layer)["stretch"])) == 1.0 &&
                               std::fabs(fps - comp().fps()) < 1e-9;
            EXPECT_EQ(seen.clip, clip->id) << "frame " << f << " (" << name << ")";
            if (exact) {
                EXPECT_EQ(seen.frame, want) << "frame " << f << " of " << name;
            } else {
                EXPECT_LE(std::abs(seen.frame - want), 1)
                    << "frame " << f << " of " << name << ": shows " << seen.frame
                    << ", the host holds " << held.source_seconds * fps;
            }
        }
    }
    // The span of the only layer of that name.
    std::pair<int, int> SpanOf(const std::string& name) const {
        const auto layers = comp().Named(name);
        EXPECT_EQ(layers.size(), 1u) << name;
        return layers.empty() ? std::pair<int, int>{0, 0} : comp().Span(*layers[0]);
    }
};

MltTimeline::State* MltTimeline::state_ = nullptr;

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

}  // namespace
