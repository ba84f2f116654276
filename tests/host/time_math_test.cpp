// Host-time arithmetic is exact across time scales.
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "host_harness.h"

namespace host_test {
namespace {

struct AddCase {
    ZvTime a;
    ZvTime b;
    bool subtract;
    int32_t err;
    ZvTime expected;
};

TEST(TimeMath, AddAndSubtractAcrossScales) {
    Harness h;
    const AddCase cases[] = {
        {{300, 30}, {60, 30}, true, 0, {240, 30}},      // same scale stays
        {{0, 600}, {90, 30}, false, 0, {1800, 600}},    // least common multiple
        {{1, 2997}, {1, 30}, false, 0, {1009, 29970}},  // lcm 29970
        {{1, 3}, {1, 6}, true, 0, {1, 6}},              // lcm 6
        {{-5, 7}, {5, 7}, false, 0, {0, 7}},
        // The largest scale stays when both times have it.
        {{1, 4294967295u}, {1, 4294967295u}, false, 0, {2, 4294967295u}},
        // Value overflows 32 bits at the lcm but reduces exactly: 2^31 - 1 + 1 at scale 2 -> 2^30
        // / 1.
        {{2147483647, 2}, {1, 2}, false, 0, {1073741824, 1}},
        // No exact 32-bit time: (2^31 - 1)/1 + 1/1 with nothing to reduce.
        {{2147483647, 1}, {1, 1}, false, kTimeRange, {0, 0}},
        // The lcm passes 32 bits and the sum reduces by 3 to a scale that fits.
        {{3, 4294967295u}, {1, 2}, false, 0, {1431655767, 2863311530u}},
        {{1, 3000}, {1, 2997}, false, 0, {1999, 2997000}},
        // Coprime large scales: the lcm cannot be reduced.
        {{1, 4294967291u}, {1, 4294967279u}, false, kTimeRange, {0, 0}},
        {{INT32_MIN, 1}, {1, 1}, true, kTimeRange, {0, 0}},
    };
    for (const AddCase& c : cases) {
        ZvTime r{12345, 678};
        const ZvErr err = c.subtract ? T_SubTime(&c.a, &c.b, &r) : T_AddTime(&c.a, &c.b, &r);
        EXPECT_EQ(err, c.err) << c.a.value << "/" << c.a.scale << (c.subtract ? " - " : " + ")
                              << c.b.value << "/" << c.b.scale;
        if (c.err == 0) {
            EXPECT_EQ(r.value, c.expected.value) << c.a.value << "/" << c.a.scale;
            EXPECT_EQ(r.scale, c.expected.scale) << c.a.value << "/" << c.a.scale;
        } else {
            EXPECT_EQ(r.value, 12345);  // a refused result leaves the target alone
        }
    }
    EXPECT_TRUE(h.Violations().empty()) << h.Violations();
}

TEST(TimeMath, CompareIsExactWhereDoublesAreNot) {
    Harness h;
    struct Case {
        ZvTime a;
        ZvTime b;
        int sign;
    } cases[] = {
        {{240, 30}, {8, 1}, 0},
        {{1, 3}, {333333333, 1000000000}, 1},
        {{2147483647, 4294967295u},
         {2147483646, 4294967294u},
         1},                                      // differ past double precision of the quotient
        {{2147483646, 4294967294u}, {1, 2}, -1},  // just below a half
        {{-1, 30}, {0, 600}, -1},
        {{INT32_MIN, 1}, {INT32_MAX, 1}, -1},
    };
    for (const Case& c : cases) {
        int32_t cmp = 99;
        ASSERT_EQ(T_CompareTime(&c.a, &c.b, &cmp), 0);
        EXPECT_EQ((cmp > 0) - (cmp < 0), c.sign)
            << c.a.value << "/" << c.a.scale << " vs " << c.b.value << "/" << c.b.scale;
    }
}

TEST(TimeMath, RoundDoubleGoesHalfAwayFromZeroAndClamps) {
    Harness h;
    EXPECT_EQ(M_RoundDouble(2000000.0), 2000000);
    EXPECT_EQ(M_RoundDouble(2.5), 3);
    EXPECT_EQ(M_RoundDouble(-2.5), -3);
    EXPECT_EQ(M_RoundDouble(2.4999), 2);
    EXPECT_EQ(M_RoundDouble(1e12), INT32_MAX);
    EXPECT_EQ(M_RoundDouble(-1e12), INT32_MIN);
    EXPECT_EQ(M_RoundDouble(std::nan("")), 0);
    // The ends of the range, and values whose sum with 0.5 would round away.
    EXPECT_EQ(M_RoundDouble(2147483646.5), INT32_MAX);
    EXPECT_EQ(M_RoundDouble(2147483646.4999998), 2147483646);
    EXPECT_EQ(M_RoundDouble(-2147483647.5), INT32_MIN);
    EXPECT_EQ(M_RoundDouble(-2147483647.4999998), -2147483647);
    EXPECT_EQ(M_RoundDouble(0.49999999999999994), 0);
    EXPECT_EQ(M_RoundDouble(-0.49999999999999994), 0);
    EXPECT_EQ(M_RoundDouble(-0.5), -1);
    EXPECT_EQ(M_RoundDouble(4503599627370497.0), INT32_MAX);
    EXPECT_EQ(M_RoundDouble(999999985.09883881), 999999985);
    EXPECT_EQ(M_RoundDouble(std::numeric_limits<double>::infinity()), INT32_MAX);
    EXPECT_EQ(M_RoundDouble(-std::numeric_limits<double>::infinity()), INT32_MIN);
}

// A layer with the start time `start`, stretched by each of `stretches` in
// turn about the instant of the same index; the document's start times after
// each command.
struct RestretchCase {
    const char* label;
    ZvTime start;
    std::vector<std::pair<ZvRatio, ZvTime>> commands;  // stretch, instant
};

ZvErr SendStretch(ZvLayer layer, const ZvRatio& stretch, const ZvTime& instant) {
    ZvTimeStretchData data{layer, stretch.num, stretch.den, 0, 0, instant.value, instant.scale};
    int32_t size = 28;
    ZvTimeStretchCommand cmd{&data, &size};
    return BEE_DoCommand(kZvCmdSetTimeStretch, &cmd);
}

ZvLayer LayerStartingAt(Harness& h, const ZvTime& start) {
    ZvLayer layer = h.MakeSolid(h.MakeComp());
    ZvLayerTimeData data{layer, 2, 0, start.value, start.scale};
    ZvLayerTimeCommand cmd{&data, 16};
    EXPECT_EQ(BEE_DoCommand(kZvCmdSetLayerTime, &cmd), 0);
    return layer;
}

double Seconds(const nlohmann::json& t) {
    return t["value"].get<double>() / t["scale"].get<double>();
}

TEST(TimeMath, AStretchKeepsItsInstantWhereItWasInTheComposition) {
    const RestretchCase cases[] = {
        // 50 %, in 4 s, out 5 s, start 8 s: about the in point, then reversed
        // about the middle.
        {"half speed", {200, 25}, {{{2000000, 1000000}, {100, 25}}}},
        {"half speed reversed",
         {125, 25},
         {{{2000000, 1000000}, {100, 25}}, {{-2000000, 1000000}, {225, 50}}}},
        {"normal speed reversed", {240, 30}, {{{-1000000, 1000000}, {105, 30}}}},
        // 30 %: a stretch no power of two or of the timebase divides.
        {"30 percent",
         {7, 25},
         {{{3333333, 1000000}, {100, 25}}, {{-3333333, 1000000}, {225, 50}}}},
        {"an instant before the layer's time 0", {0, 1}, {{{500000, 1000000}, {-30, 30}}}},
    };
    for (const RestretchCase& c : cases) {
        Harness h;
        ZvLayer layer = LayerStartingAt(h, c.start);
        for (const auto& [stretch, instant] : c.commands) {
            ZvTime before{0, 1};
            ASSERT_EQ(BEE_LayerToCompTime(layer, &instant, &before), 0) << c.label;
            ASSERT_EQ(SendStretch(layer, stretch, instant), 0) << c.label;
            ZvTime after{0, 1};
            ASSERT_EQ(BEE_LayerToCompTime(layer, &instant, &after), 0) << c.label;
            int32_t order = 1;
            ASSERT_EQ(T_CompareTime(&before, &after, &order), 0);
            EXPECT_EQ(order, 0) << c.label << ": " << before.value << "/" << before.scale
                                << " became " << after.value << "/" << after.scale;
        }
        EXPECT_TRUE(h.Violations().empty()) << h.Violations();
    }
    // The first case as the document has it: the start moves to 4 s, so that
    // in point and out point lie at 12 s and 14 s.
    Harness h;
    ZvLayer layer = LayerStartingAt(h, {200, 25});
    ASSERT_EQ(SendStretch(layer, {2000000, 1000000}, {100, 25}), 0);
    const nlohmann::json doc = h.Doc();
    const nlohmann::json& doc_layer = doc["compositions"][0]["layers"][0];
    EXPECT_EQ(doc_layer["start_time"], (nlohmann::json{{"value", 100}, {"scale", 25}}));
}

TEST(TimeMath, AStartNoExactTimeHoldsIsKeptToAFineScale) {
    struct Case {
        const char* label;
        ZvTime start, instant;
        ZvRatio stretch;
        double expected;  // seconds
        uint32_t scale;
    } cases[] = {
        // Two large coprime scales: the exact sum needs their product.
        {"coprime scales",
         {1, 4294967291u},
         {1, 4294967279u},
         {3333333, 1000000},
         1.0 / 4294967291.0 + (1.0 - 3.333333) / 4294967279.0,
         1000000000},
        // Three hours in at 29.97 frames and 30 %: exact only at a scale
        // whose value leaves 32 bits.
        {"three hours in",
         {323676000, 29970},
         {323676001, 29970},
         {3333333, 1000000},
         323676000.0 / 29970 + (323676001.0 / 29970) * (1 - 3.333333),
         100000},
    };
    for (const Case& c : cases) {
        Harness h;
        ZvLayer layer = LayerStartingAt(h, c.start);
        ASSERT_EQ(SendStretch(layer, c.stretch, c.instant), 0) << c.label;
        const nlohmann::json doc = h.Doc();
        const nlohmann::json& start = doc["compositions"][0]["layers"][0]["start_time"];
        EXPECT_EQ(start["scale"], c.scale) << c.label << ": " << start;
        EXPECT_NEAR(Seconds(start), c.expected, 0.5 / c.scale + 1e-12) << c.label;
        EXPECT_TRUE(h.Violations().empty()) << h.Violations();
    }
}

TEST(TimeMath, AStartThatNotEvenWholeSecondsHoldIsRefusedAndTheLayerKept) {
    Harness h;
    ZvLayer layer = LayerStartingAt(h, {INT32_MAX, 1});
    EXPECT_EQ(SendStretch(layer, {-1000000, 1000000}, {INT32_MAX, 1}), kTimeRange);
    const nlohmann::json doc = h.Doc();
    const nlohmann::json& doc_layer = doc["compositions"][0]["layers"][0];
    EXPECT_EQ(doc_layer["start_time"], (nlohmann::json{{"value", INT32_MAX}, {"scale", 1}}));
    EXPECT_EQ(doc_layer["stretch"], (nlohmann::json{{"num", 1}, {"den", 1}}));
}

TEST(TimeMath, LayerToCompTimeAppliesStartAndStretch) {
    Harness h;
    ZvLayer layer = h.MakeSolid(h.MakeComp());
    ZvLayerTimeData start{layer, 2, 0, 240, 30};
    ZvLayerTimeCommand cmd{&start, 16};
    ASSERT_EQ(BEE_DoCommand(kZvCmdSetLayerTime, &cmd), 0);
    ZvTimeStretchData stretch{layer, 2000000, 1000000, 0, 0, 0, 30};
    int32_t size = 28;
    ZvTimeStretchCommand scmd{&stretch, &size};
    ASSERT_EQ(BEE_DoCommand(kZvCmdSetTimeStretch, &scmd), 0);
    ZvTime t{60, 30};
    ASSERT_EQ(BEE_LayerToCompTime(layer, &t, &t), 0);  // the result may overwrite the argument
    EXPECT_EQ(t.value, 360);                           // 8 s + 2 s x 2: time 0 stays
    EXPECT_EQ(t.scale, 30u);
}

}  // namespace
}  // namespace host_test
