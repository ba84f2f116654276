// Stretched and reversed clips land in the composition where the editor had
// them on the timeline: whole imports through zvhost, of projects written by
// the project writer.
#include <string>
#include <vector>

#include "build_harness.h"
#include "project_builder.h"
#include "temp_files.h"
#include "zvhost_runner.h"

namespace vlm_test {
namespace {

constexpr int32_t kTimebase = 25;

struct PlacedClip {
    double rate;
    int32_t reverse;
    int32_t in_point, out_point;  // in the clip's scale (the timebase)
    int32_t start, end;           // on the track
};

const PlacedClip kClips[] = {
    {50, 0, 200, 250, 300, 350},  // 12 s to 14 s, not 16 s to 18 s
    {50, 1, 200, 250, 225, 275},  // 9 s to 11 s, not 1 s to 3 s
    {50, 0, 0, 50, 400, 450},
    {50, 1, 0, 50, 500, 550},
    // At a quarter of the speed the layer's times are source times / 4, in
    // whole units: in and out points that 4 divides.
    {25, 0, 200, 248, 600, 648},
    {25, 0, 0, 48, 700, 748},
    {200, 0, 200, 250, 800, 850},
    {200, 0, 0, 50, 900, 950},
    {200, 1, 200, 250, 1000, 1050},
    {200, 1, 0, 50, 1100, 1150},
    {100, 1, 200, 250, 1200, 1250},
    {100, 1, 0, 50, 1300, 1350},
    {100, 0, 200, 250, 1400, 1450},
};

std::string Describe(const PlacedClip& c) {
    return "rate " + std::to_string(static_cast<int>(c.rate)) + (c.reverse ? " reversed" : "") +
           " in " + std::to_string(c.in_point) + " on " + std::to_string(c.start) + " to " +
           std::to_string(c.end);
}

std::string PlacementProject() {
    vljw::ProjectBuilder p(5);
    p.Settings(kTimebase, 720, 480, kTimebase);
    vljw::FileSpec& f = p.AddFile(1, "AVI ", 1);
    f.file_name = "C:\\Media\\beach.avi";
    int32_t clip_id = 10;
    for (const PlacedClip& c : kClips) {
        vljw::ClipSpec& clip = p.AddClip(++clip_id, 1);
        clip.rate = c.rate;
        clip.direction = c.reverse;
        clip.scale = kTimebase;
        clip.source_range = true;
        clip.duration = 9000;
        clip.in_point = c.in_point;
        clip.out_point = c.out_point;
        p.AddBinItem(clip_id, "clip " + std::to_string(clip_id));
        p.Track("TRAK", 1).clips.push_back({clip_id, c.start, c.end, ""});
    }
    return p.Build();
}

// start + t x stretch in seconds, from a layer of the document.
double CompSeconds(const json& layer, const json& t) {
    const auto seconds = [](const json& time) {
        return time.at("value").get<double>() / time.at("scale").get<double>();
    };
    const json& s = layer.at("stretch");
    return seconds(layer.at("start_time")) +
           seconds(t) * s.at("num").get<double>() / s.at("den").get<double>();
}

TEST(Placement, StretchedAndReversedClipsLieWhereTheEditorHadThem) {
    TempDir dir;
    const std::string project = dir.Write("placement.vlj", PlacementProject());
    const std::string media = dir.WriteJson(
        "media.json",
        json{{"media",
              json::array({Medium("C:\\Media\\beach.avi", 720, 480, {1, 1}, {9000, 25})})}});
    const ZvhostRun run = RunZvhost({"import", "--json", "--media", media, project});
    ASSERT_FALSE(run.json.is_null()) << run.err;
    const json& doc = run.json;
    ASSERT_EQ(doc.at("result"), 0) << run.out;
    EXPECT_TRUE(doc.at("messages").empty()) << doc.at("messages").dump();
    EXPECT_CLEAN_AUDIT(doc);
    constexpr int kClipCount = sizeof kClips / sizeof kClips[0];
    for (int k = 0; k < kClipCount; ++k) {
        const PlacedClip& c = kClips[k];
        const json* layer = LayerMade(doc, k + 1);
        ASSERT_NE(layer, nullptr) << Describe(c);
        const double in = CompSeconds(*layer, layer->at("in_point"));
        const double out = CompSeconds(*layer, layer->at("out_point"));
        // Played backwards, the in point lies at the clip's end.
        const double first = static_cast<double>(c.reverse ? c.end : c.start) / kTimebase;
        const double last = static_cast<double>(c.reverse ? c.start : c.end) / kTimebase;
        EXPECT_NEAR(in, first, 1e-9) << Describe(c) << ": " << layer->dump();
        EXPECT_NEAR(out, last, 1e-9) << Describe(c) << ": " << layer->dump();
        const int64_t num = layer->at("stretch").at("num").get<int64_t>();
        const int64_t den = layer->at("stretch").at("den").get<int64_t>();
        const double speed = c.reverse ? -100.0 / c.rate : 100.0 / c.rate;
        EXPECT_DOUBLE_EQ(static_cast<double>(num) / static_cast<double>(den), speed) << Describe(c);
    }
}

}  // namespace
}  // namespace vlm_test
