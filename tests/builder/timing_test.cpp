// Clip times to layer times, and the composition's duration from the latest
// clip end.
#include "build_harness.h"

namespace vlm_test {
namespace {

using vlm::FourCC;

constexpr const char* kPathA = "C:\\Media\\a.avi";

struct TimingCase {
    const char* what;
    bool solid;
    json duration;                // of the footage, [value, scale]
    int flags;                    // of the footage item
    int32_t in, out, start, end;  // source in/out at 30, track start/end at 30
    // Expected, all at scale 30.
    int64_t in_point, out_point, start_time, comp_duration;
};

void PrintTo(const TimingCase& c, std::ostream* os) {
    *os << c.what << ": source " << c.in << " to " << c.out << ", track " << c.start << " to "
        << c.end << " at 30";
}

class LayerTimes : public BuildTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(LayerTimes, FollowTheClip) {
    const TimingCase& c = GetParam();
    Start(json{{"media", {Medium(kPathA, 720, 480, {1, 1}, c.duration, c.flags)}}});
    imp().SetTimeline(720, 480, 30, 30);
    FakeFile file;
    file.type = c.solid ? FourCC("COLR") : FourCC("AVI ");
    file.path = kPathA;
    file.rect[2] = 720;
    file.rect[3] = 480;
    imp().AddFile(1, file);
    FakeClip clip;
    clip.file_id = 1;
    clip.footage_type = c.solid ? 0 : 3;
    clip.source_in = ZvTime{c.in, 30};
    clip.source_out = ZvTime{c.out, 30};
    imp().AddTrackClip(imp().AddClip(clip), c.start, c.end);
    ASSERT_EQ(Build(), kOk);
    const json doc = Finish();
    ASSERT_EQ(Layers(doc).size(), 1u);
    const json& layer = Layers(doc)[0];
    EXPECT_TRUE(SameInstant(layer.at("in_point"), c.in_point, 30));
    EXPECT_TRUE(SameInstant(layer.at("out_point"), c.out_point, 30));
    EXPECT_TRUE(SameInstant(layer.at("start_time"), c.start_time, 30));
    EXPECT_TRUE(SameInstant(Comp(doc).at("duration"), c.comp_duration, 30));
    EXPECT_CLEAN_AUDIT(doc);
}

INSTANTIATE_TEST_SUITE_P(
    Clips, LayerTimes,
    ::testing::Values(
        // Footage of 20 s placed at 10 s from its 2 s mark: start 8 s, end 28 s.
        TimingCase{"footage", false, {600, 30}, 0, 60, 150, 300, 390, 60, 150, 240, 840},
        // Unknown footage length: the clip's length on the timeline.
        TimingCase{"no length", false, {0, 30}, 0, 60, 150, 300, 390, 60, 150, 240, 330},
        // Footage that may grow lasts to the out point.
        TimingCase{"growing", false, {100, 30}, 1, 60, 150, 300, 390, 60, 150, 240, 390},
        // Without the flag it keeps its own length.
        TimingCase{"fixed", false, {100, 30}, 0, 60, 150, 300, 390, 60, 150, 240, 340},
        // A solid lies on the timeline itself.
        TimingCase{"solid", true, {600, 30}, 0, 0, 90, 300, 390, 300, 390, 0, 390},
        // A solid whose out point passes its timeline end ends at the out point.
        TimingCase{"long solid", true, {600, 30}, 0, 0, 120, 300, 390, 300, 420, 0, 420}),
    [](const ::testing::TestParamInfo<TimingCase>& param_info) {
        std::string name = param_info.param.what;
        for (char& ch : name) {
            if (ch == ' ') ch = '_';
        }
        return name;
    });

TEST_F(BuildTest, TheLatestClipEndSetsTheDuration) {
    Start(json{{"media", {Medium(kPathA, 720, 480, {1, 1}, {600, 30})}}});
    imp().SetTimeline(720, 480, 30, 30);
    FakeFile file;
    file.type = FourCC("AVI ");
    file.path = kPathA;
    imp().AddFile(1, file);
    FakeClip clip;
    clip.file_id = 1;
    clip.source_in = ZvTime{60, 30};
    clip.source_out = ZvTime{150, 30};
    imp().AddTrackClip(imp().AddClip(clip), 300, 390);  // ends at 28 s
    clip.source_in = ZvTime{420, 30};
    clip.source_out = ZvTime{510, 30};
    imp().AddTrackClip(imp().AddClip(clip), 210, 300);  // starts at -7 s, ends at 13 s
    ASSERT_EQ(Build(), kOk);
    const json doc = Finish();
    EXPECT_TRUE(SameInstant(Comp(doc).at("duration"), 28, 1));
    EXPECT_CLEAN_AUDIT(doc);
}

TEST_F(BuildTest, AGrowingItemKeepsItsOwnDurationInTheHost) {
    Start(json{{"media", {Medium(kPathA, 720, 480, {1, 1}, {100, 30}, 1)}}});
    imp().SetTimeline(720, 480, 30, 30);
    FakeFile file;
    file.type = FourCC("AVI ");
    file.path = kPathA;
    imp().AddFile(1, file);
    FakeClip clip;
    clip.file_id = 1;
    clip.source_in = ZvTime{60, 30};
    clip.source_out = ZvTime{150, 30};
    imp().AddTrackClip(imp().AddClip(clip), 300, 390);
    ASSERT_EQ(Build(), kOk);
    const json doc = Finish();
    // No host call lengthens an item: only the layer's end follows.
    EXPECT_EQ(ItemsOfKind(doc, "footage").at(0).at("duration"),
              (json{{"value", 100}, {"scale", 30}}));
    EXPECT_CLEAN_AUDIT(doc);
}

struct ScaleCase {
    ZvTime in;
    ZvTime out;
};

std::string Describe(const ScaleCase& c) {
    return "in scale " + std::to_string(c.in.scale) + " out scale " + std::to_string(c.out.scale);
}
void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << "in " << c.in.value << "/" << c.in.scale << ", out " << c.out.value << "/"
        << c.out.scale;
}

class ClipScales : public BuildTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ClipScales, ThatAreNotPositiveAreRefusedBeforeTheHostSeesThem) {
    Start(json{{"media", {Medium(kPathA, 720, 480)}}});
    imp().SetTimeline(720, 480, 30, 30);
    FakeFile file;
    file.type = FourCC("AVI ");
    file.path = kPathA;
    imp().AddFile(1, file);
    FakeClip clip;
    clip.file_id = 1;
    clip.source_in = GetParam().in;
    clip.source_out = GetParam().out;
    imp().AddTrackClip(imp().AddClip(clip), 0, 90);
    EXPECT_EQ(Build(), 1);
    const json doc = Finish();
    EXPECT_EQ(doc.at("messages"),
              json::array({"Vlm_Importer::SetClipLayerTimes: Error reading project file."}));
    // The layer was made before the times were looked at; it stays.
    ASSERT_EQ(Layers(doc).size(), 1u);
    EXPECT_EQ(Comp(doc).at("duration"), (json{{"value", 324000}, {"scale", 30}}));
    EXPECT_CLEAN_AUDIT(doc);
}

INSTANTIATE_TEST_SUITE_P(ZeroAndNegative, ClipScales,
                         ::testing::Values(ScaleCase{{0, 0}, {90, 0}}, ScaleCase{{0, 30}, {90, 0}},
                                           // -30 as the file's signed scale
                                           ScaleCase{{0, 4294967266u}, {90, 4294967266u}}),
                         DescribedName());

TEST_F(BuildTest, SetLayerTimeRefusesAnUnknownSelector) {
    Start();
    const ZvTime t{1, 30};
    EXPECT_EQ(imp().SetLayerTime(3, reinterpret_cast<ZvLayer>(&imp()), &t), 3);
    const json doc = Finish();
    EXPECT_EQ(doc.at("verification_reports"),
              json::array({"Velmora Import:SetLayerTime: invalid parameters."}));
    EXPECT_CLEAN_AUDIT(doc);
}

}  // namespace
}  // namespace vlm_test
