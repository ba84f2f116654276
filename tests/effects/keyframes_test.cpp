// One parameter of one keyframe entry to one host keyframe: its time, index,
// host type and value by parameter type.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audit_expect.h"
#include "effects/param_keyframes.h"
#include "effects/param_types.h"
#include "effects_host.h"
#include "format/records6.h"

namespace {

using vlm_test::EffectsHost;

// A 148-byte parameter: host type in the head, the value area from bytes.
std::vector<uint8_t> Param(int32_t host_type, const std::vector<uint8_t>& value) {
    // The zero fill gives every byte that a case leaves out a known value. The value bytes must
    // fit behind the head, because the copy takes their full length.
    std::vector<uint8_t> p(vlm::kZvsdParamSize, 0);
    std::memcpy(p.data() + vlm::kZvsdParamHostTypeOffset, &host_type, 4);
    std::memcpy(p.data() + vlm::kZvsdParamHeadSize, value.data(), value.size());
    return p;
}

// Lays the integers out back to back in the machine's own byte order, so Ints({98304}) is four
// bytes and a pair gives eight.
std::vector<uint8_t> Ints(std::initializer_list<int32_t> values) {
    // Sized up front: growing the vector by inserts in a loop trips a false
    // -Wstringop-overflow in the optimiser.
    std::vector<uint8_t> out(values.size() * 4);
    size_t at = 0;
    for (int32_t v : values) {
        std::memcpy(out.data() + at, &v, 4);
        at += 4;
    }
    return out;
}

// Reads all 32 value bytes, whatever the type fills, so a comparison also checks that the unused
// places are zero.
std::vector<double> Doubles(const vlm::ParamKeyframe& key) {
    std::vector<double> out(4);
    std::memcpy(out.data(), key.value, 32);
    return out;
}

// The rate is a percentage: 100 leaves a keyframe's time as it is. Every field not set here is
// zero.
vlm::ClipRec6 Clip(float rate, int32_t scale) {
    vlm::ClipRec6 clip{};
    clip.rate = rate;
    clip.time_scale = scale;
    return clip;
}

TEST(GenerateParamKeyframes, ValuesByType) {
    float f = -2.25f;
    std::vector<uint8_t> float_bytes(4);
    std::memcpy(float_bytes.data(), &f, 4);
    struct Case {
        int32_t type;
        std::vector<uint8_t> value;
        std::vector<double> expected;
    };
    // Types 2, 3 and 6 hold fixed-point numbers in units of 1/65536: 98304 gives 1.5, -32768 gives
    // -0.5. Type 5 is four bytes, each divided by 255. Types 1, 4 and 7 are plain integers and
    // type 10 is a four-byte float; both are widened to double.
    const Case cases[] = {
        {1, Ints({-7}), {-7, 0, 0, 0}},
        {4, Ints({1}), {1, 0, 0, 0}},
        {7, Ints({3}), {3, 0, 0, 0}},
        {2, Ints({98304}), {1.5, 0, 0, 0}},
        {3, Ints({-32768}), {-0.5, 0, 0, 0}},
        {5, {255, 0, 128, 255}, {1.0, 0.0, 128 / 255.0, 1.0}},
        {6, Ints({10 * 65536, 20 * 65536}), {10.0, 20.0, 0, 0}},
        {10, float_bytes, {-2.25, 0, 0, 0}},
    };
    EffectsHost host;
    const vlm::ClipRec6 clip = Clip(100.0f, 30);
    for (const Case& c : cases) {
        // The host type is 40 above the parameter type, 41 for type 1, so a key that took the
        // wrong one of the two would show.
        const auto param = Param(40 + c.type, c.value);
        vlm::ParamKeyframe key;
        ASSERT_EQ(
            vlm::GenerateParamKeyframes(host.suites(), param.data(), &clip, c.type, 90, 0, &key, 30), 0)
            << "type " << c.type;
        EXPECT_EQ(Doubles(key), c.expected) << "type " << c.type;
        EXPECT_EQ(key.host_param_type, 40 + c.type);
        // Parameter 0 of the entry is host index 1: the host index is one higher than the position
        // passed in.
        EXPECT_EQ(key.host_param_index, 1);
        EXPECT_EQ(key.time_value, 90);
        EXPECT_EQ(key.time_scale, 30u);
    }
    EXPECT_CLEAN_AUDIT(host.Finish());
}

// Type 12 keeps its 32-bit identifier bit for bit instead of turning it into a double, so the test
// reads an integer from the first four bytes and leaves the rest unchecked.
TEST(GenerateParamKeyframes, HandleTypeCopiesTheIdentifier) {
    EffectsHost host;
    const vlm::ClipRec6 clip = Clip(100.0f, 30);
    const auto param = Param(12, Ints({0x12345678}));
    vlm::ParamKeyframe key;
    ASSERT_EQ(vlm::GenerateParamKeyframes(host.suites(), param.data(), &clip, 12, 0, 4, &key, 30), 0);
    int32_t id = 0;
    std::memcpy(&id, key.value, 4);
    EXPECT_EQ(id, 0x12345678);
    EXPECT_EQ(key.host_param_index, 5);
}

TEST(GenerateParamKeyframes, TimeFollowsTheClipRateTruncated) {
    EffectsHost host;
    const auto param = Param(1, Ints({1}));
    // 33.3 percent of 90 is 29.97 and gives 29; half of -91 is -45.5 and gives -45, so the cut
    // goes toward zero, not down. A product beyond 32 bits stops at the largest int32.
    const struct {
        float rate;
        int32_t time;
        int32_t expected;
    } cases[] = {{100.0f, 90, 90},
                 {50.0f, 90, 45},
                 {33.3f, 90, 29},
                 {50.0f, -91, -45},
                 {1e30f, 90, 2147483647}};
    for (const auto& c : cases) {
        // The clip's scale of 600 differs from the last argument, 30, so the check below shows
        // that the key's time scale comes from the clip.
        const vlm::ClipRec6 clip = Clip(c.rate, 600);
        vlm::ParamKeyframe key;
        ASSERT_EQ(
            vlm::GenerateParamKeyframes(host.suites(), param.data(), &clip, 1, c.time, 2, &key, 30), 0);
        EXPECT_EQ(key.time_value, c.expected) << "rate " << c.rate;
        EXPECT_EQ(key.time_scale, 600u);
        EXPECT_EQ(key.host_param_index, 3);
    }
}

TEST(GenerateParamKeyframes, TypeWithoutValueIsAnInternalError) {
    EffectsHost host;
    const vlm::ClipRec6 clip = Clip(100.0f, 30);
    const auto param = Param(1, Ints({1}));
    vlm::ParamKeyframe key;
    // Types 0 and 11 do have a layout in the file but no value to keyframe; 8, 9 and -1 have
    // neither.
    for (int32_t type : {0, 8, 9, 11, -1}) {
        EXPECT_EQ(vlm::GenerateParamKeyframes(host.suites(), param.data(), &clip, type, 0, 0, &key, 30),
                  1);
    }
    // A null clip gives 3 instead of 1 and goes to the verification reports, so it adds nothing to
    // the five messages.
    EXPECT_EQ(vlm::GenerateParamKeyframes(host.suites(), param.data(), nullptr, 1, 0, 0, &key, 30), 3);
    const auto doc = host.Finish();
    // Each type without a value is told, and nothing else.
    const std::string internal =
        "Vlm_Importer6::GenerateParamKeyframes: Internal processing error.";
    EXPECT_EQ(vlm_test::Messages(doc), std::vector<std::string>(5, internal));
    EXPECT_EQ(
        doc["verification_reports"],
        nlohmann::json::array({"Velmora Import:GenerateParamKeyframes: invalid parameters."}));
    EXPECT_CLEAN_AUDIT(doc);
}

}  // namespace
