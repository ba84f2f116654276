// Speed and direction as time stretches, and the fit of a layer's picture.
#include <sstream>

#include "build_harness.h"
#include "builder/fit_math.h"

namespace vlm_test {
namespace {

using vlm::FourCC;

constexpr const char* kPathA = "C:\\Media\\a.avi";

// A rate as a short text: "50", "0.004", "3e+08".
std::string RateText(float rate) {
    // Default stream formatting keeps six significant digits and drops trailing zeros, so 0.004f
    // reads "0.004", where std::to_string would give "0.004000".
    std::ostringstream text;
    text << rate;
    return text.str();
}

// Run builds a one-clip import and hands back the build's result code, so a test can expect
// success or a particular failure. The test then calls Finish for the document and looks at the
// layer that came out.
class Stretch : public BuildTest {
protected:
    // One footage clip of a medium of that size and aspect, in a timeline
    // of the given size (its pixel aspect follows from it).
    int32_t Run(const FakeClip& clip, int width, int height, json aspect, int comp_width = 720,
                int comp_height = 480) {
        Start(json{{"media", {Medium(kPathA, width, height, aspect)}}});
        imp().SetTimeline(comp_width, comp_height, 30, 30);
        FakeFile file;
        file.type = FourCC("AVI ");
        file.path = kPathA;
        imp().AddFile(1, file);
        FakeClip c = clip;
        c.file_id = 1;
        // One second to four seconds, 90 units at scale 30, the same length as the track clip's 0
        // to 90. The track clip keeps that length whatever the rate, so only the rate and
        // direction differ between cases.
        c.source_in = ZvTime{30, 30};
        c.source_out = ZvTime{120, 30};
        imp().AddTrackClip(imp().AddClip(c), 0, 90);
        return Build();
    }
};

// The expected stretch is 100 / rate as a fraction, negative when reversed: rate 50 gives
// 2000000/1000000, twice as long.
struct RateCase {
    float rate;
    uint8_t reverse;
    int64_t num, den;
};

std::string Describe(const RateCase& c) {
    return "rate " + RateText(c.rate) + (c.reverse ? " reversed" : "");
}
// gtest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// RateCase; without it a failure shows the case as raw bytes.
void PrintTo(const RateCase& c, std::ostream* os) { *os << Describe(c); }

// The parameter comes in through WithParamInterface because Stretch is also used by plain TEST_F
// tests, and gtest wants one fixture class per suite.
class Rates : public Stretch, public ::testing::WithParamInterface<RateCase> {};

TEST_P(Rates, BecomeTheLayersTimeStretch) {
    FakeClip clip;
    clip.rate = GetParam().rate;
    clip.reverse = GetParam().reverse;
    // The medium has the composition's own size and pixel aspect, so the fit has nothing to change
    // and the stretch stands alone.
    ASSERT_EQ(Run(clip, 720, 480, {648, 720}), kOk);
    const json doc = Finish();
    const json& stretch = Layers(doc).at(0).at("stretch");
    // Cross-multiplied, so the test holds whether or not the fraction is reduced: 2/1 matches
    // 2000000/1000000.
    EXPECT_EQ(stretch.at("num").get<int64_t>() * GetParam().den,
              GetParam().num * stretch.at("den").get<int64_t>())
        << stretch.dump();
    EXPECT_CLEAN_AUDIT(doc);
}

INSTANTIATE_TEST_SUITE_P(Speeds, Rates,
                         ::testing::Values(RateCase{50.0f, 0, 2000000, 1000000},
                                           RateCase{200.0f, 0, 500000, 1000000},
                                           // reversed: the second command negates it
                                           RateCase{50.0f, 1, -2000000, 1000000},
                                           // normal speed backwards is only reversed,
                                           // forwards it sends nothing
                                           RateCase{100.0f, 1, -1000000, 1000000},
                                           RateCase{100.0f, 0, 1, 1}),
                         DescribedName());

// Zero is told apart from the other bad rates: result 3 and a verification report, with no message
// to the user. The layer made before the stretch stays.
TEST_F(Stretch, ARateOfZeroIsAnInvalidParameter) {
    FakeClip clip;
    clip.rate = 0.0f;
    EXPECT_EQ(Run(clip, 720, 480, {648, 720}), 3);
    const json doc = Finish();
    EXPECT_EQ(doc.at("verification_reports"),
              json::array({"Velmora Import:HandleTimeAndDimensionsStretch: time stretch can't be "
                           "zero!"}));
    EXPECT_TRUE(doc.at("messages").empty());
    EXPECT_EQ(Layers(doc).size(), 1u);
    EXPECT_CLEAN_AUDIT(doc);
}

// With a denominator of 1000000, rate 0.004 needs a numerator of 25000000000, beyond 32 bits, and
// rate 3e8 needs about 0.33, which rounds to 0.
class UnusableRates : public Stretch, public ::testing::WithParamInterface<float> {};

TEST_P(UnusableRates, AreReportedAndSendNoStretch) {
    FakeClip clip;
    clip.rate = GetParam();
    EXPECT_EQ(Run(clip, 720, 480, {648, 720}), 1);
    const json doc = Finish();
    EXPECT_EQ(doc.at("messages"), json::array({"Vlm_Importer::HandleTimeAndDimensionStretch: "
                                               "Error reading project file."}));
    // The layer exists by the time the rate is refused and keeps the stretch of 1/1.
    EXPECT_EQ(Layers(doc).at(0).at("stretch"), (json{{"num", 1}, {"den", 1}}));
    EXPECT_CLEAN_AUDIT(doc);
}

// Negative; so slow that the stretch leaves 32 bits; so fast that it rounds
// to no stretch at all.
INSTANTIATE_TEST_SUITE_P(Rates, UnusableRates, ::testing::Values(-50.0f, 0.004f, 3.0e8f),
                         [](const ::testing::TestParamInfo<float>& param_info) {
                             // gtest needs case names that are unique and made of letters, digits
                             // and underscores.
                             return CaseName("rate " + RateText(param_info.param));
                         });

struct FitCase {
    int width, height;
    json aspect;
    // Locked, both axes take the height's factor: 320x240 gives 200 and 200 instead of 202.5 and
    // 200.
    uint8_t lock;
    double sx, sy;  // in percent
};

std::string Describe(const FitCase& c) {
    return std::to_string(c.width) + "x" + std::to_string(c.height) + " aspect " +
           c.aspect.at(0).dump() + " " + c.aspect.at(1).dump() + (c.lock ? " locked" : "");
}
void PrintTo(const FitCase& c, std::ostream* os) { *os << Describe(c); }

class Fits : public Stretch, public ::testing::WithParamInterface<FitCase> {};

TEST_P(Fits, ScaleThePictureToTheComposition) {
    const FitCase& c = GetParam();
    FakeClip clip;
    clip.lock_aspect = c.lock;
    ASSERT_EQ(Run(clip, c.width, c.height, c.aspect), kOk);  // into 720 x 480, 648/720
    const json doc = Finish();
    const json& scale = Layers(doc).at(0).at("scale");
    EXPECT_DOUBLE_EQ(scale[0], c.sx);
    EXPECT_DOUBLE_EQ(scale[1], c.sy);
    EXPECT_DOUBLE_EQ(scale[2], 100.0);
    EXPECT_CLEAN_AUDIT(doc);
}

// Widths are compared after pixel aspect, heights directly. The composition is 0.9 x 720 = 648
// wide, so a square-pixel 320x240 source needs 648 / 320 = 202.5 percent across and 480 / 240 =
// 200 down. With the composition's own aspect the 0.9 cancels out: 720 / 320 = 225.
INSTANTIATE_TEST_SUITE_P(
    Sources, Fits,
    ::testing::Values(FitCase{720, 480, {648, 720}, 0, 100, 100},  // the composition's frame
                      FitCase{320, 240, {1, 1}, 0, (0.9 * 720) / 320 * 100, 200},
                      FitCase{320, 240, {1, 1}, 1, 200, 200},
                      // no denominator: the composition's own aspect
                      FitCase{320, 240, {1, 0}, 0, 225, 200},
                      // sound only: no picture, no fit
                      FitCase{0, 0, {1, 1}, 0, 100, 100}),
    DescribedName());

TEST_F(Stretch, ASoundLayerIsStretchedButNotFitted) {
    FakeClip clip;
    clip.rate = 50.0f;
    ASSERT_EQ(Run(clip, 0, 0, {1, 1}), kOk);
    const json doc = Finish();
    const json& layer = Layers(doc).at(0);
    EXPECT_EQ(layer.at("stretch").at("num").get<int64_t>(),
              2 * layer.at("stretch").at("den").get<int64_t>());
    EXPECT_EQ(layer.at("scale"), json::array({100, 100, 100}));
    EXPECT_CLEAN_AUDIT(doc);
}

// No medium is given to Start, so the size can come only from rect[2] and rect[3]: 640 / 320 and
// 480 / 240 make 200 percent. The second matte already fills the frame and stays at 100.
TEST_F(BuildTest, AMatteSolidIsFittedByItsRectangle) {
    Start();
    imp().SetTimeline(640, 480, 30, 30);
    FakeFile small;
    small.type = FourCC("COLR");
    small.rect[2] = 320;
    small.rect[3] = 240;
    FakeFile full = small;
    full.rect[2] = 640;
    full.rect[3] = 480;
    imp().AddFile(1, small);
    imp().AddFile(2, full);
    FakeClip clip;
    clip.footage_type = 0;
    clip.file_id = 1;
    imp().AddTrackClip(imp().AddClip(clip), 0, 90);
    clip.file_id = 2;
    imp().AddTrackClip(imp().AddClip(clip), 0, 90);
    ASSERT_EQ(Build(), kOk);
    const json doc = Finish();
    EXPECT_EQ(LayerMade(doc, 1)->at("scale"), json::array({200, 200, 100}));
    EXPECT_EQ(LayerMade(doc, 2)->at("scale"), json::array({100, 100, 100}));
    EXPECT_CLEAN_AUDIT(doc);
}

TEST(FitMath, PlacesADocumentLayerWhereItLiesInTheScaledDocument) {
    vlm::FitInput in;
    in.comp_width = 720;
    in.comp_height = 480;
    in.source_width = 200;
    in.source_height = 100;
    in.placement = vlm::LayeredPlacement{1440, 960, 100, 50};
    const vlm::FitResult r = vlm::ComputeFit(in);
    ASSERT_TRUE(r.scale);
    // ComputeFit returns plain factors, not percent. The 1440x960 document is what gets fitted,
    // 720 / 1440 = 0.5; the layer's own 200x100 would give 3.6 and 4.8.
    EXPECT_DOUBLE_EQ(r.sx, 0.5);
    EXPECT_DOUBLE_EQ(r.sy, 0.5);
    ASSERT_TRUE(r.place);
    EXPECT_DOUBLE_EQ(r.x, 100.0);
    EXPECT_DOUBLE_EQ(r.y, 50.0);
}

// One empty side is enough to give no scale at all. With a width of 360 both factors are 2, from
// 720 / 360 and 480 / 240; the aspect of -1 taken as it stands would turn the horizontal one
// negative.
TEST(FitMath, NeverDividesByAnEmptyFrameOrAspect) {
    vlm::FitInput in;
    in.comp_width = 720;
    in.comp_height = 480;
    in.comp_aspect = ZvRatio{0, 0};
    in.source_aspect = ZvRatio{-1, 1};
    in.source_width = 0;
    in.source_height = 240;
    EXPECT_FALSE(vlm::ComputeFit(in).scale);
    in.source_width = 360;
    const vlm::FitResult r = vlm::ComputeFit(in);  // both aspects fall back to 1
    ASSERT_TRUE(r.scale);
    EXPECT_DOUBLE_EQ(r.sx, 2.0);
    EXPECT_DOUBLE_EQ(r.sy, 2.0);
}

}  // namespace
}  // namespace vlm_test
