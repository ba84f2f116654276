// Timeline settings to composition settings.
#include "build_harness.h"

namespace vlm_test {
namespace {

// The four timeline settings that go in, then the fractions expected for pixel aspect, frame rate
// and duration. The braces in the list below rely on this order.
struct CompCase {
    int32_t width, height, timebase, rate;
    int64_t aspect_num, aspect_den, rate_num, rate_den, duration_value, duration_scale;
};

// Only the inputs go into the name, and they must differ between cases because GoogleTest refuses
// duplicate test names. The first case becomes 720x480_timebase_2997_rate_2997.
std::string Describe(const CompCase& c) {
    return std::to_string(c.width) + "x" + std::to_string(c.height) + " timebase " +
           std::to_string(c.timebase) + " rate " + std::to_string(c.rate);
}
// GoogleTest finds this by the argument's type and prints it for a failing case instead of the raw
// bytes.
void PrintTo(const CompCase& c, std::ostream* os) { *os << Describe(c); }

// BuildTest is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class CompositionSettings : public BuildTest, public ::testing::WithParamInterface<CompCase> {};

// No file, clip or marker is added, so the later build steps have nothing to place and the
// settings made by the first step can be read unchanged.
TEST_P(CompositionSettings, FollowTheTimeline) {
    const CompCase& c = GetParam();
    Start();
    imp().SetTimeline(c.width, c.height, c.timebase, c.rate);
    ASSERT_EQ(Build("Edit 1.vlj"), kOk);
    const json doc = Finish();
    const json& comp = Comp(doc);
    EXPECT_EQ(comp.at("width"), c.width);
    EXPECT_EQ(comp.at("height"), c.height);
    // Numerator and denominator are compared as they stand, not as a quotient: 648/720 must not
    // come back as 9/10.
    EXPECT_EQ(comp.at("pixel_aspect"), (json{{"num", c.aspect_num}, {"den", c.aspect_den}}));
    EXPECT_EQ(comp.at("frame_rate"), (json{{"num", c.rate_num}, {"den", c.rate_den}}));
    // No clip: the provisional three hours stay, in the timebase when it fits.
    EXPECT_EQ(comp.at("duration"),
              (json{{"value", c.duration_value}, {"scale", c.duration_scale}}));
    EXPECT_TRUE(doc.at("messages").empty());
    EXPECT_CLEAN_AUDIT(doc);
}

// Durations are 10800 seconds times the timebase: 25 gives 270000 and 2997 gives 32367600. For
// 198841 the product is 2147482800, just under the signed 32-bit limit of 2147483647; one more
// would give 2147493600. For 300000 it would be 3240000000, so 10800/1 is expected instead. The
// rate 2997 is expected as 2997/100 and 300 as 300/10, while 15, 25 and 30 stand over 1.
INSTANTIATE_TEST_SUITE_P(
    Timelines, CompositionSettings,
    ::testing::Values(CompCase{720, 480, 2997, 2997, 648, 720, 2997, 100, 32367600, 2997},
                      CompCase{720, 576, 25, 25, 768, 720, 25, 1, 270000, 25},
                      CompCase{720, 486, 30, 30, 648, 720, 30, 1, 324000, 30},
                      CompCase{640, 480, 30, 30, 1, 1, 30, 1, 324000, 30},
                      CompCase{720, 540, 30, 30, 1, 1, 30, 1, 324000, 30},
                      CompCase{1440, 1024, 30, 30, 128, 135, 30, 1, 324000, 30},
                      CompCase{2880, 2048, 30, 30, 128, 135, 30, 1, 324000, 30},
                      CompCase{1440, 2048, 30, 30, 1, 1, 30, 1, 324000, 30},
                      // The frame rate value, not the timebase, sets the rate.
                      CompCase{640, 480, 30, 15, 1, 1, 15, 1, 324000, 30},
                      CompCase{640, 480, 600, 300, 1, 1, 300, 10, 6480000, 600},
                      // The largest timebase whose three hours fit 32 bits...
                      CompCase{640, 480, 198841, 198841, 1, 1, 198841, 10000, 2147482800, 198841},
                      // ...and beyond it the same instant at a reduced scale.
                      CompCase{640, 480, 300000, 300000, 1, 1, 300000, 10000, 10800, 1}),
    DescribedName());

TEST_F(BuildTest, CompositionAndFolderShareTheFileNameInTheTarget) {
    Start();
    imp().SetTimeline(720, 480, 30, 30);
    ASSERT_EQ(Build("My Edit.vlj"), kOk);
    const json doc = Finish();
    const auto comps = ItemsOfKind(doc, "composition");
    const auto folders = ItemsOfKind(doc, "folder");
    ASSERT_EQ(comps.size(), 1u);
    ASSERT_EQ(folders.size(), 2u);  // "Imported" and the master folder
    // ItemsOfKind keeps the document's order, and the target folder was there before the import
    // made its own.
    const int64_t imported = folders[0].at("id");
    EXPECT_EQ(comps[0].at("name"), "My Edit.vlj");
    EXPECT_EQ(folders[1].at("name"), "My Edit.vlj");
    // Composition and master folder lie side by side in the target; the composition is not put
    // inside the folder.
    EXPECT_EQ(comps[0].at("parent"), imported);
    EXPECT_EQ(folders[1].at("parent"), imported);
    EXPECT_CLEAN_AUDIT(doc);
}

// Each case below spoils one setting with zero or a negative number and keeps the other three
// usable, so that setting alone must cause the refusal.
struct BadTimeline {
    int32_t width, height, timebase, rate;
};

// A negative width comes out readable in the test name: "-720 x 480" becomes minus720_x_480.
std::string Describe(const BadTimeline& c) {
    return std::to_string(c.width) + " x " + std::to_string(c.height) + " timebase " +
           std::to_string(c.timebase) + " rate " + std::to_string(c.rate);
}
void PrintTo(const BadTimeline& c, std::ostream* os) { *os << Describe(c); }

class BadTimelines : public BuildTest, public ::testing::WithParamInterface<BadTimeline> {};

TEST_P(BadTimelines, AreReportedOnceAndMakeNothing) {
    const BadTimeline& c = GetParam();
    Start();
    imp().SetTimeline(c.width, c.height, c.timebase, c.rate);
    // The first step fails, so Build returns its error and runs no other step. That is why exactly
    // one message is expected.
    EXPECT_EQ(Build(), 1);
    const json doc = Finish();
    EXPECT_EQ(doc.at("messages"),
              json::array({"Vlm_Importer::NewCompAndMasterFolder: Error reading project file."}));
    // The settings must be checked before anything is made, or a composition or folder would be
    // left behind.
    EXPECT_EQ(doc.at("items").size(), 1u);  // only the target folder
    EXPECT_TRUE(doc.at("compositions").empty());
    EXPECT_CLEAN_AUDIT(doc);
}

INSTANTIATE_TEST_SUITE_P(SizesRatesAndTimebases, BadTimelines,
                         ::testing::Values(BadTimeline{720, 0, 30, 30}, BadTimeline{0, 480, 30, 30},
                                           BadTimeline{-720, 480, 30, 30},
                                           BadTimeline{720, 480, 0, 30},
                                           BadTimeline{720, 480, -30, 30},
                                           BadTimeline{720, 480, 30, 0},
                                           BadTimeline{720, 480, 30, -30}),
                         DescribedName());

// Called directly, as only the first step is of interest. A null name is a caller's mistake: it
// gives 3 and a verification report, whereas an unusable timeline gives 1 and a message for the
// user.
TEST_F(BuildTest, NullNameIsAnInvalidParameter) {
    Start();
    imp().SetTimeline(720, 480, 30, 30);
    EXPECT_EQ(imp().NewCompAndMasterFolder(nullptr, target()), 3);
    const json doc = Finish();
    EXPECT_EQ(doc.at("verification_reports"),
              json::array({"Velmora Import:NewCompAndMasterFolder: invalid parameters."}));
    EXPECT_TRUE(doc.at("messages").empty());
    EXPECT_CLEAN_AUDIT(doc);
}

// The composition is made before its folder, and the failure does not undo it. The one folder left
// is the target, so the master folder was not made.
TEST_F(BuildTest, AFailedFolderLeavesTheComposition) {
    Start(json{{"fail", {"Item 17"}}});
    imp().SetTimeline(720, 480, 30, 30);
    const int32_t err = Build();
    const json doc = Finish();
    EXPECT_EQ(err, kInjected);
    EXPECT_EQ(ItemsOfKind(doc, "composition").size(), 1u);
    EXPECT_EQ(ItemsOfKind(doc, "folder").size(), 1u);
    EXPECT_CLEAN_AUDIT(doc);
}

// An error that the host returns must come out of Build unchanged, and the composition made by the
// first step must still be in the project.
TEST_F(BuildTest, FinishImportHandsTheCompositionToTheHost) {
    Start(json{{"fail", {"Item 3"}}});
    imp().SetTimeline(720, 480, 30, 30);
    const int32_t err = Build();
    const json doc = Finish();
    EXPECT_EQ(err, kInjected);  // the host's error of the last call is the result
    EXPECT_EQ(ItemsOfKind(doc, "composition").size(), 1u);
    EXPECT_CLEAN_AUDIT(doc);
}

}  // namespace
}  // namespace vlm_test
