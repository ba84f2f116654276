// One layer per track clip: footage layers and solids, names, colours,
// sizes and flags, and the walk's failures and messages.
#include "build_harness.h"

namespace vlm_test {
namespace {

using vlm::FourCC;

constexpr const char* kPathA = "C:\\Media\\a.avi";
// Multiplied by 255 these fractions give whole bytes (0.2 gives 51, 0.4 gives 102, 0.6 gives 153),
// so the truncation to bytes loses nothing and the expected colour can be written as exact
// quotients.
const json kBackground = {1, 0.2, 0.4, 0.6};

// The generated kinds become solids and leave the path empty. The footage tests pass kPathA, the
// same path as the medium in their manifest; a file the host cannot open would become a
// placeholder instead of footage.
FakeFile FileOf(uint32_t type, const std::string& path = "") {
    FakeFile f;
    f.type = type;
    f.path = path;
    return f;
}

// The title matters for solids, whose layer takes it as its name. Footage tests may leave it out,
// since their layer is named after the item.
FakeClip ClipOf(int16_t file_id, int32_t footage_type, const std::string& title = "") {
    FakeClip c;
    c.file_id = file_id;
    c.footage_type = footage_type;
    c.title = title;
    return c;
}

// The rectangle is left, top, right, bottom: {10, 20, 330, 260} is 330 - 10 = 320 wide and 260 -
// 20 = 240 high. The expected width and height are stated apart from it because some kinds or
// rectangles fall back to the timeline's 640 by 480.
struct SolidCase {
    const char* type;
    int32_t rect[4];
    int64_t width, height;
    bool own_colour;  // the matte's colour, else the background
    int64_t flags;
};

// The rectangle is part of the text because the type alone does not tell the cases apart: COLR and
// Ttl5 both occur twice.
std::string Describe(const SolidCase& c) {
    return std::string(c.type) + " rect " + std::to_string(c.rect[0]) + " " +
           std::to_string(c.rect[1]) + " " + std::to_string(c.rect[2]) + " " +
           std::to_string(c.rect[3]);
}
// GoogleTest finds this by argument-dependent lookup and prints a failing case as text instead of
// raw bytes, so it has to stay in the namespace of SolidCase.
void PrintTo(const SolidCase& c, std::ostream* os) { *os << Describe(c); }

class SolidLayers : public BuildTest, public ::testing::WithParamInterface<SolidCase> {};

// One file of the given kind goes on the track, with footage type 0, and must come out as one
// solid item plus one layer. The item carries size and colour; the layer carries name and flags.
TEST_P(SolidLayers, TakeColourSizeAndFlagsFromTheirKind) {
    const SolidCase& c = GetParam();
    Start(json{{"background", kBackground}});
    imp().SetTimeline(640, 480, 30, 30);
    FakeFile file = FileOf(vlm::PackFourCC(c.type, 4));
    // The same field gives the file its matte and picks the expected colour below, so input and
    // expectation cannot drift apart.
    file.has_matte = c.own_colour;
    // Two components are set and the other two keep FakeFile's defaults, which the expected {1, 1,
    // 0, 0} takes to be zero.
    file.matte[0] = 255;
    file.matte[1] = 255;
    std::copy(std::begin(c.rect), std::end(c.rect), file.rect);
    imp().AddFile(1, file);
    imp().AddTrackClip(imp().AddClip(ClipOf(1, 0, "Solid clip")), 0, 90);
    ASSERT_EQ(Build(), kOk);
    const json doc = Finish();
    const auto solids = ItemsOfKind(doc, "solid");
    // An assertion rather than an expectation, because the checks after it index solids[0].
    ASSERT_EQ(solids.size(), 1u);
    EXPECT_EQ(solids[0].at("width"), c.width);
    EXPECT_EQ(solids[0].at("height"), c.height);
    // Bytes make the colour: the background's components pass through
    // x 255 truncated, then / 255.
    const json colour =
        c.own_colour ? json{1, 1, 0, 0} : json{1, 51 / 255.0, 102 / 255.0, 153 / 255.0};
    // Compared as doubles within a few units in the last place, as the expected values are
    // quotients such as 51 / 255.
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(solids[0].at("color")[i], colour[i]) << i;
    ASSERT_EQ(Layers(doc).size(), 1u);
    EXPECT_EQ(Layers(doc)[0].at("name"), "Solid clip");
    EXPECT_EQ(Layers(doc)[0].at("flags"), c.flags);
    EXPECT_CLEAN_AUDIT(doc);
}

// BARS has a valid 400 by 300 rectangle yet expects 640 by 480, so its rectangle must be ignored,
// while Ttl5 with the same one uses it. The last Ttl5 case is inverted: 50 - 100 gives a width of
// -50. The COLR case before it has width 0 but a good height, so one bad side is enough to drop
// both.
INSTANTIATE_TEST_SUITE_P(Kinds, SolidLayers,
                         ::testing::Values(
                             // A matte keeps the new layer's flags (3) and takes its rectangle.
                             SolidCase{"COLR", {0, 0, 320, 240}, 320, 240, true, 3},
                             SolidCase{"BLAK", {10, 20, 330, 260}, 320, 240, false, 3},
                             // Generated pictures: flag 0x40 set, flag 1 cleared.
                             SolidCase{"Ttl5", {0, 0, 400, 300}, 400, 300, false, 0x42},
                             SolidCase{"BARS", {0, 0, 400, 300}, 640, 480, false, 0x42},
                             SolidCase{"LEAD", {0, 0, 0, 0}, 640, 480, false, 0x42},
                             SolidCase{"VFlt", {0, 0, 0, 0}, 640, 480, false, 0x42},
                             // An empty or inverted rectangle leaves the timeline's size.
                             SolidCase{"COLR", {0, 0, 0, 240}, 640, 480, true, 3},
                             SolidCase{"Ttl5", {100, 0, 50, 300}, 640, 480, false, 0x42}),
                         DescribedName());

// A new layer starts with flags 3, that is bits 1 and 2. Footage type 2 loses bit 1 and ends at 2,
// type 3 loses bit 2 and ends at 1, and types 1 and 4 keep both.
struct FootageFlagCase {
    int32_t footage_type;
    int64_t flags;
};

std::string Describe(const FootageFlagCase& c) {
    return "footage type " + std::to_string(c.footage_type);
}
void PrintTo(const FootageFlagCase& c, std::ostream* os) { *os << Describe(c); }

class FootageLayerFlags : public BuildTest,
                          public ::testing::WithParamInterface<FootageFlagCase> {};

TEST_P(FootageLayerFlags, FollowTheFootageType) {
    Start(json{{"media", {Medium(kPathA, 720, 480)}}});
    imp().SetTimeline(720, 480, 30, 30);
    imp().AddFile(1, FileOf(FourCC("AVI "), kPathA));
    // The title is there to be disregarded: if the build copied it to the layer as it does for
    // solids, the name check below would fail.
    imp().AddTrackClip(imp().AddClip(ClipOf(1, GetParam().footage_type, "ignored")), 0, 90);
    ASSERT_EQ(Build(), kOk);
    const json doc = Finish();
    ASSERT_EQ(Layers(doc).size(), 1u);
    EXPECT_EQ(Layers(doc)[0].at("flags"), GetParam().flags);
    // Footage layers keep the host's name, their item's, not the clip's.
    EXPECT_EQ(Layers(doc)[0].at("name"), "a.avi");
    EXPECT_CLEAN_AUDIT(doc);
}

INSTANTIATE_TEST_SUITE_P(Types, FootageLayerFlags,
                         ::testing::Values(FootageFlagCase{1, 3}, FootageFlagCase{2, 2},
                                           FootageFlagCase{3, 1}, FootageFlagCase{4, 3}),
                         DescribedName());

// No bin holds the file, so the layer walk has to make the footage item itself for the first clip
// and find it again for the second. The clips differ in footage type, 3 and 2, which must not lead
// to a second item.
TEST_F(BuildTest, ClipsOfOneUnbinnedFileShareOneItemInTheMasterFolder) {
    Start(json{{"media", {Medium(kPathA, 720, 480)}}});
    imp().SetTimeline(720, 480, 30, 30);
    imp().AddFile(1, FileOf(FourCC("AVI "), kPathA));
    imp().AddTrackClip(imp().AddClip(ClipOf(1, 3)), 0, 90);
    imp().AddTrackClip(imp().AddClip(ClipOf(1, 2)), 0, 90, true);
    ASSERT_EQ(Build(), kOk);
    const json doc = Finish();
    const auto footage = ItemsOfKind(doc, "footage");
    ASSERT_EQ(footage.size(), 1u);
    EXPECT_EQ(footage[0].at("parent"), doc.at("items")[2].at("id"));  // the master folder
    ASSERT_EQ(Layers(doc).size(), 2u);
    // Each new layer goes on top: the second clip's layer is first.
    EXPECT_EQ(Layers(doc)[0].at("made"), 2);
    EXPECT_EQ(Layers(doc)[0].at("source"), footage[0].at("id"));
    EXPECT_EQ(Layers(doc)[1].at("source"), footage[0].at("id"));
    EXPECT_CLEAN_AUDIT(doc);
}

// Footage type -1 is skipped without an error. The skipped clip comes first, so the one layer also
// shows that the walk goes on to the clip after it.
TEST_F(BuildTest, AClipOfAnotherFileKindIsPassedOver) {
    Start(json{{"media", {Medium(kPathA, 720, 480)}}});
    imp().SetTimeline(720, 480, 30, 30);
    imp().AddFile(1, FileOf(FourCC("AVI "), kPathA));
    imp().AddTrackClip(imp().AddClip(ClipOf(1, -1)), 0, 90);
    imp().AddTrackClip(imp().AddClip(ClipOf(1, 3)), 0, 300);
    ASSERT_EQ(Build(), kOk);
    const json doc = Finish();
    EXPECT_EQ(Layers(doc).size(), 1u);
    EXPECT_TRUE(doc.at("messages").empty());
    EXPECT_CLEAN_AUDIT(doc);
}

// The bad clip stands between two good ones. One layer at the end means that the first was kept
// and the third was not reached.
TEST_F(BuildTest, AMissingFileEntryIsReportedOnceAndKeepsEarlierLayers) {
    Start(json{{"media", {Medium(kPathA, 720, 480)}}});
    imp().SetTimeline(720, 480, 30, 30);
    imp().AddFile(1, FileOf(FourCC("AVI "), kPathA));
    imp().AddTrackClip(imp().AddClip(ClipOf(1, 3)), 0, 90);
    imp().AddTrackClip(imp().AddClip(ClipOf(7, 3)), 0, 90);  // no file 7
    imp().AddTrackClip(imp().AddClip(ClipOf(1, 3)), 0, 90);
    EXPECT_EQ(Build(), 1);
    const json doc = Finish();
    EXPECT_EQ(doc.at("messages"),
              json::array({"Vlm_Importer::ConvertTrackClipsToLayers: Internal processing error."}));
    // The walk does not undo its work on failure; a caller that gets 1 back still has a
    // composition with the layers made so far.
    EXPECT_EQ(Layers(doc).size(), 1u);
    // The walk failed: the composition keeps its three hours.
    EXPECT_EQ(Comp(doc).at("duration"), (json{{"value", 324000}, {"scale", 30}}));
    EXPECT_CLEAN_AUDIT(doc);
}

// The file entry exists here, unlike in the test before, but the outcome is the same message and
// the same result of 1.
TEST_F(BuildTest, AFileThatMakesNoItemIsAnInternalError) {
    Start();
    imp().SetTimeline(720, 480, 30, 30);
    // A plug-in file whose clip claims to be footage: no item can be made.
    imp().AddFile(1, FileOf(FourCC("AFlt")));
    imp().AddTrackClip(imp().AddClip(ClipOf(1, 3)), 0, 90);
    EXPECT_EQ(Build(), 1);
    const json doc = Finish();
    EXPECT_EQ(doc.at("messages"),
              json::array({"Vlm_Importer::ConvertTrackClipsToLayers: Internal processing error."}));
    EXPECT_TRUE(Layers(doc).empty());
    EXPECT_CLEAN_AUDIT(doc);
}

// A failure injected into the host comes back from Build as the host's own code, not as 1, and the
// import adds no message of its own to it.
TEST_F(BuildTest, AFailedLayerCreationEndsTheWalkWithoutMessage) {
    Start(json{{"media", {Medium(kPathA, 720, 480)}}, {"fail", {"Layer 24"}}});
    imp().SetTimeline(720, 480, 30, 30);
    imp().AddFile(1, FileOf(FourCC("AVI "), kPathA));
    imp().AddTrackClip(imp().AddClip(ClipOf(1, 3)), 0, 90);
    EXPECT_EQ(Build(), kInjected);
    const json doc = Finish();
    EXPECT_TRUE(doc.at("messages").empty());
    EXPECT_TRUE(Layers(doc).empty());
    EXPECT_CLEAN_AUDIT(doc);
}

TEST_F(BuildTest, EffectProblemsAreShownOnceAfterTheWalk) {
    Start(json{{"media", {Medium(kPathA, 720, 480)}}});
    imp().SetTimeline(720, 480, 30, 30);
    imp().AddFile(1, FileOf(FourCC("AVI "), kPathA));
    // Two clips with both problems make four occurrences but must give two messages, the missing
    // effects first. The problems do not fail the build, and both clips keep their layers.
    for (int i = 0; i < 2; ++i) {
        FakeClip clip = ClipOf(1, 3);
        clip.missing_effects = 1;
        clip.failed_effects = 1;
        imp().AddTrackClip(imp().AddClip(clip), 0, 90);
    }
    ASSERT_EQ(Build(), kOk);
    const json doc = Finish();
    EXPECT_EQ(doc.at("messages"),
              json::array({"Some effects are missing and cannot be applied.",
                           "Error reading effect info. Some effects will be skipped."}));
    EXPECT_EQ(Layers(doc).size(), 2u);
    EXPECT_CLEAN_AUDIT(doc);
}

TEST_F(BuildTest, AnEmptyTimelineMakesNoLayerAndKeepsThreeHours) {
    Start();
    imp().SetTimeline(720, 480, 2997, 2997);
    ASSERT_EQ(Build(), kOk);
    const json doc = Finish();
    EXPECT_TRUE(Layers(doc).empty());
    EXPECT_TRUE(doc.at("messages").empty());
    // Three hours are 3 x 3600 = 10800 seconds, and 10800 x 2997 = 32367600 in the timeline's
    // scale. At a scale of 30 the same length is 324000.
    EXPECT_EQ(Comp(doc).at("duration"), (json{{"value", 32367600}, {"scale", 2997}}));
    EXPECT_CLEAN_AUDIT(doc);
}

}  // namespace
}  // namespace vlm_test
