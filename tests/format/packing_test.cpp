// Packing descriptions derived from layouts, and the description checks.
#include "format/packing.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/project_records.h"

namespace format_test {
namespace {

std::vector<int32_t> Entries(const int32_t* packing) {
    std::vector<int32_t> out;
    for (; *packing != 0; ++packing) out.push_back(*packing);
    return out;
}

// The layout of the version-5 file record: the type data is 4-aligned, and
// the null slot is pointer-sized, so the packing differs between 32-bit and
// 64-bit builds.
struct FileRecordLayout {
    int16_t id;
    alignas(4) uint8_t type_data[16];
    int32_t type;
    char c4[1];
    char c5[1];
    uint8_t sequence;
    int32_t colour_limit;
    int32_t kind;
    void* slot;
    char title[32];
};
constexpr int32_t kFileRecordPacking[] = VLM_PACKING(FileRecordLayout, id, type_data, type, c4, c5,
                                                     sequence, colour_limit, kind, slot, title);
VLM_CHECK_RECORD(FileRecordLayout, "SB[16]LC[1]C[1]CLIZC[32]", kFileRecordPacking);

TEST(Packing, DerivedFromTheLayoutOfThisPlatform) {
    if (sizeof(void*) == 4) {
        EXPECT_EQ(Entries(kFileRecordPacking),
                  (std::vector<int32_t>{4, 16, 4, 1, 1, 2, 4, 4, 4, 32}));
    } else {
        EXPECT_EQ(Entries(kFileRecordPacking),
                  (std::vector<int32_t>{4, 16, 4, 1, 1, 2, 4, 8, 8, 32}));
    }
    EXPECT_EQ(Entries(vlm::kFileDataPacking),
              (std::vector<int32_t>{16, 4, 4, 4, 4, 4, 4, 2, 2, 2, 2,  1,  1,  1,
                                    1,  4, 4, 1, 1, 1, 1, 1, 3, 4, 32, 32, 256}));
    EXPECT_EQ(Entries(vlm::kHeaderPacking), (std::vector<int32_t>{4, 4, 4, 4}));
    EXPECT_EQ(Entries(vlm::kName256Packing), (std::vector<int32_t>{256}));
    EXPECT_EQ(Entries(vlm::kCountPacking), (std::vector<int32_t>{2}));
    // The pointer-sized slot of the settings takes its own width.
    EXPECT_EQ(vlm::kProjectSettingsPacking[2], static_cast<int32_t>(sizeof(void*)));
}

TEST(Packing, UnitsOfTheRecordDescriptions) {
    struct Case {
        const char* format;
        int32_t units;
    } cases[] = {
        {"SB[16]LC[1]C[1]CLIZC[32]", 10},
        {"SB[16]LC[1]C[1]CLIZC[32]L", 11},
        {"LLS3MCCPWOHRC[256]C[256]C[256]C[256]R[16]S[16]S2L[3]", 22},
        {"LLS3MCCPWOHRC[256]C[256]C[256]C[256]R[16]S[16]S2LSCC[256]", 25},
        {"LSL2WWL2S5P[4]C8C3S3LP3WWOOLWLS2C3W", 45},
        {"LSL2WWL2S5P[4]C8C3S3LP3WWOOLWLS2C3WSC3L2", 51},
        {"LLLL2LSS5FL[12]L5L2CC[14]LC[32]LSWWL", 30},
        {"LLLL2LSS5FL[12]L5L4CC[14]LC[32]LSWWL", 32},
        {"L3N[10]L7S5C6S7C4IS6B[6]B[8]", 42},
        {"T4H9M2W3", 4},  // counts of T, H, M and slots are ignored
        {"LXL", 2},       // an unknown letter takes no unit
        {"", 0},
        {"L[", -1},
        {"L[]", -1},
        {"L99999999", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(vlm::CountFormatUnits(c.format), c.units) << c.format;
}

TEST(Packing, RunTimeCheckOfADescription) {
    using vlm::DescriptionCheck;
    struct Case {
        const char* format;
        std::vector<int32_t> packing;
        DescriptionCheck expected;
    } cases[] = {
        {"LL", {4, 4}, DescriptionCheck::kOk},
        {"LL", {4, 4, 4}, DescriptionCheck::kOk},  // spare entries are never reached
        {"LL", {4}, DescriptionCheck::kOverflow},
        {"C[256]", {255}, DescriptionCheck::kOverflow},
        {"N10", {10 * vlm::kGroupWidth}, DescriptionCheck::kOk},
        {"N10", {10 * vlm::kGroupWidth - 1}, DescriptionCheck::kOverflow},
        // The value area of a type-0 keyframe parameter: the rectangle's
        // last values are overwritten inside the area.
        {"LLLLLLLRLL[8]LW", {4, 4, 4, 4, 4, 4, 4, 8, 4, 32, 4, 16}, DescriptionCheck::kOk},
        {"L[x]", {4}, DescriptionCheck::kMalformedFormat},
        {"L", {-1, 8}, DescriptionCheck::kBadPacking},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> packing = c.packing;
        packing.push_back(0);
        EXPECT_EQ(vlm::CheckDescription(c.format, packing.data()), c.expected) << c.format;
    }
    EXPECT_EQ(vlm::CheckDescription(nullptr, vlm::kCountPacking), DescriptionCheck::kMissing);

    // The build-time check of a fixed record is stricter.
    const int32_t overlap[] = {8, 4, 0};
    EXPECT_EQ(vlm::CheckRecordDescription("RL", overlap, 12), DescriptionCheck::kOverflow);
    const int32_t narrow[] = {8, 8, 0};
    EXPECT_EQ(vlm::CheckRecordDescription("RL", narrow, 16), DescriptionCheck::kFieldTooNarrow);
    const int32_t fits[] = {16, 4, 0};
    EXPECT_EQ(vlm::CheckRecordDescription("RL", fits, 20), DescriptionCheck::kOk);
    EXPECT_EQ(vlm::CheckRecordDescription("RL", fits, 24), DescriptionCheck::kSizeMismatch);
    EXPECT_EQ(vlm::CheckRecordDescription("RLL", fits, 20), DescriptionCheck::kOverflow);
    EXPECT_EQ(vlm::CheckRecordDescription("R", fits, 20), DescriptionCheck::kUnitsMismatch);
}

}  // namespace
}  // namespace format_test
