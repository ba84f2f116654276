// Clip markers on their layers and the timeline's markers on a solid of
// their own.
#include <cstring>

#include "build_harness.h"

namespace vlm_test {
namespace {

using vlm::FourCC;

constexpr const char* kPathA = "C:\\Media\\a.avi";

class Markers : public BuildTest {
protected:
    // Puts one clip with the given markers on a track, so its layer is the bottom one. Timeline
    // markers can still be added afterwards, as long as that happens before Build.
    void StartWithClip(const std::vector<vlm::VlmMarker>& markers) {
        Start(json{{"media", {Medium(kPathA, 720, 480)}}, {"background", {1, 0, 0, 0.5}}});
        imp().SetTimeline(720, 480, 30, 30);
        FakeFile file;
        file.type = FourCC("AVI ");
        file.path = kPathA;
        imp().AddFile(1, file);
        FakeClip clip;
        clip.file_id = 1;
        clip.markers = markers;
        imp().AddTrackClip(imp().AddClip(clip), 0, 90);
    }
};

// A marker reaches the host with four texts, and the ones not given are expected to be empty
// strings, not absent.
json Texts(const char* t1, const char* t2 = "", const char* t3 = "", const char* t4 = "") {
    return json::array({t1, t2, t3, t4});
}

// The times are 150/30 = 5 s, 100/2997 = about 0.03 s and 45/30 = 1.5 s, so the listing order
// differs from both the order given and the order of the raw values. Each marker keeps its own
// scale.
TEST_F(Markers, ClipMarkersBecomeLayerMarkers) {
    // Numbered markers first, then the extra ones, as the clip gives them.
    StartWithClip({Marker(150, 30, "0"), Marker(100, 2997, "9"), Marker(45, 30)});
    ASSERT_EQ(Build(), kOk);
    const json doc = Finish();
    const json& markers = Layers(doc).at(0).at("markers");
    ASSERT_EQ(markers.size(), 3u);  // listed in time order
    EXPECT_EQ(markers[0].at("time"), (json{{"value", 100}, {"scale", 2997}}));
    EXPECT_EQ(markers[0].at("texts"), Texts("9"));
    EXPECT_EQ(markers[1].at("time"), (json{{"value", 45}, {"scale", 30}}));
    EXPECT_EQ(markers[1].at("texts"), Texts(""));
    EXPECT_EQ(markers[2].at("time"), (json{{"value", 150}, {"scale", 30}}));
    EXPECT_EQ(markers[2].at("texts"), Texts("0"));
    EXPECT_CLEAN_AUDIT(doc);  // every marker handle freed, the stream disposed
}

// -20/30 lies before time zero; the import must neither clamp nor refuse it.
TEST_F(Markers, ANegativeTimeReachesTheHostUnchanged) {
    StartWithClip({Marker(-20, 30)});
    ASSERT_EQ(Build(), kOk);
    const json doc = Finish();
    EXPECT_EQ(Layers(doc).at(0).at("markers").at(0).at("time"),
              (json{{"value", -20}, {"scale", 30}}));
    EXPECT_CLEAN_AUDIT(doc);
}

// The first marker is valid and the second has scale 0. An empty list afterwards shows that the
// scales are checked before the first insertion. The layer itself stays.
TEST_F(Markers, AMarkerWithoutTimeScaleIsRefusedBeforeAnyIsAdded) {
    StartWithClip({Marker(10, 30, "0"), Marker(20, 0, "1")});
    EXPECT_EQ(Build(), 1);
    const json doc = Finish();
    EXPECT_EQ(doc.at("messages"),
              json::array({"Vlm_Importer::AddMarkersToLayer: Error reading project file."}));
    EXPECT_TRUE(Layers(doc).at(0).at("markers").empty());
    EXPECT_CLEAN_AUDIT(doc);
}

TEST_F(Markers, AFailedKeyframeStillFreesTheHandleAndTheStream) {
    // The host's second keyframe insertion fails.
    Start(json{{"media", {Medium(kPathA, 720, 480)}}, {"fail", {"Keyframe 2@2"}}});
    // The setup is written out because StartWithClip has no way to pass a failure to the host.
    imp().SetTimeline(720, 480, 30, 30);
    FakeFile file;
    file.type = FourCC("AVI ");
    file.path = kPathA;
    imp().AddFile(1, file);
    FakeClip clip;
    clip.file_id = 1;
    clip.markers = {Marker(10, 30, "0"), Marker(20, 30, "1")};
    imp().AddTrackClip(imp().AddClip(clip), 0, 90);
    EXPECT_EQ(Build(), kInjected);
    const json doc = Finish();
    // The first marker was inserted before the failure and is not taken back.
    EXPECT_EQ(Layers(doc).at(0).at("markers").size(), 1u);
    EXPECT_CLEAN_AUDIT(doc);
}

TEST_F(Markers, TimelineMarkersGetASolidOfTheirOwn) {
    StartWithClip({});
    vlm::VlmMarker six = Marker(300, 30);
    // text() counts from 1, so text(2) and text(4) turn up at positions 1 and 3 of the array. The
    // first text stays empty because this marker was made without one.
    std::strcpy(six.text(2), "a comment");
    std::strcpy(six.text(4), "chapter");
    imp().AddTimelineMarker(Marker(60, 30, "1"));
    imp().AddTimelineMarker(six);
    ASSERT_EQ(Build(), kOk);
    const json doc = Finish();
    ASSERT_EQ(Layers(doc).size(), 2u);
    const json& solid = Layers(doc)[0];  // made last, on top
    EXPECT_EQ(solid.at("name"), "Timeline markers");
    EXPECT_EQ(solid.at("flags"), 0x42);
    const json* item = ItemNamed(doc, "Timeline markers");
    // The item is looked up by pointer, which is null when the name is not found, so this must
    // hold before the checks below dereference it.
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->at("width"), 720);
    EXPECT_EQ(item->at("height"), 480);
    // The background arrives here unrounded. Through bytes, as for the solids of clips, 0.5 would
    // become 127 / 255, about 0.498.
    EXPECT_EQ(item->at("color"), json::array({1, 0, 0, 0.5}));
    const json& markers = solid.at("markers");
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].at("texts"), Texts("1"));
    EXPECT_EQ(markers[1].at("time"), (json{{"value", 300}, {"scale", 30}}));
    EXPECT_EQ(markers[1].at("texts"), Texts("", "a comment", "", "chapter"));
    // The clip's own layer must not pick up the timeline's markers.
    EXPECT_TRUE(Layers(doc)[1].at("markers").empty());
    EXPECT_CLEAN_AUDIT(doc);
}

TEST_F(Markers, NoTimelineMarkersNoSolid) {
    StartWithClip({});
    ASSERT_EQ(Build(), kOk);
    const json doc = Finish();
    EXPECT_EQ(Layers(doc).size(), 1u);
    EXPECT_EQ(ItemNamed(doc, "Timeline markers"), nullptr);
    EXPECT_CLEAN_AUDIT(doc);
}

// Calls the method directly, without Build. The marker is valid, so the null layer is the sole
// cause of result 3, which is recorded as a verification report and not as a user message.
TEST_F(Markers, AddMarkersToLayerWithoutLayerIsAnInvalidParameter) {
    Start();
    EXPECT_EQ(imp().AddMarkersToLayer(nullptr, {Marker(1, 30)}), 3);
    const json doc = Finish();
    EXPECT_EQ(doc.at("verification_reports"),
              json::array({"Velmora Import:AddMarkersToLayer: invalid parameter."}));
    EXPECT_CLEAN_AUDIT(doc);
}

}  // namespace
}  // namespace vlm_test
