// Descriptor letters to parameter codes, the value pieces per type, and the
// run-time descriptions built from them.
#include "effects/param_types.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "effects/description_builder.h"
#include "format/packing.h"

namespace {

using vlm::DescriptionBuilder;

struct LetterCase {
    char letter;
    int32_t type;
    uint32_t skip;
};

TEST(ParamTypeFromLetter, GivesTypeAndSkipFlagOfEveryLetter) {
    // A letter without a type gives -2, while N is known and gives -1. L and R set the skip flag
    // yet still have types, 0 and 11. Case matters: 'A' is type 3, 'a' is refused.
    const LetterCase cases[] = {
        {'A', 3, 0},  {'B', 4, 0},  {'C', 5, 0},  {'D', 10, 0}, {'F', 2, 0},
        {'H', 12, 0}, {'I', 1, 0},  {'L', 0, 1},  {'N', -1, 0}, {'P', 7, 0},
        {'R', 11, 1}, {'T', 6, 0},  {'E', -2, 0}, {'G', -2, 0}, {'J', -2, 0},
        {'K', -2, 0}, {'M', -2, 0}, {'O', -2, 0}, {'Q', -2, 0}, {'S', -2, 0},
        {'U', -2, 0}, {'a', -2, 0}, {'1', -2, 0}, {';', -2, 0}, {'\0', -2, 0},
    };
    for (const LetterCase& c : cases) {
        // Starts at a value that is neither 0 nor 1, so the check fails if the function leaves the
        // flag unwritten, even for a refused letter.
        uint32_t skip = 7;
        EXPECT_EQ(vlm::ParamTypeFromLetter(c.letter, &skip), c.type) << "letter " << c.letter;
        EXPECT_EQ(skip, c.skip) << "letter " << c.letter;
    }
}

TEST(ParamValuePieces, EachFillsTheValueAreaWithOneEntryPerUnit) {
    for (int32_t type : {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12}) {
        const vlm::ParamValuePiece* piece = vlm::FindParamValuePiece(type);
        ASSERT_NE(piece, nullptr) << "type " << type;
        // A piece must cover the value area exactly, or whatever follows it would be read from the
        // wrong place. Type 5 has eight single bytes and a last unit of 84, 92 in all.
        const int32_t sum =
            std::accumulate(piece->packing, piece->packing + piece->packing_count, 0);
        EXPECT_EQ(sum, vlm::kZvsdParamValueSize) << "type " << type;
        EXPECT_EQ(vlm::CountFormatUnits(piece->format), piece->packing_count) << "type " << type;
    }
    // Includes -1 and -2, which the letter lookup can return. Such a type must fail and leave the
    // builder empty.
    for (int32_t type : {-2, -1, 8, 9, 13}) {
        EXPECT_EQ(vlm::FindParamValuePiece(type), nullptr) << "type " << type;
        char format[64];
        int32_t packing[32];
        DescriptionBuilder builder(format, sizeof format, packing, 32);
        EXPECT_EQ(vlm::GetParamTypeFormatAndPacking(type, &builder), 1) << "type " << type;
        EXPECT_EQ(builder.format_length(), 0);
    }
}

TEST(ParamValuePieces, PiecesAsTheFileLaysThemOut) {
    struct Case {
        int32_t type;
        const char* format;
        std::vector<int32_t> packing;
    };
    // A bracketed count belongs to one unit, and its packing entry is the total in bytes: L[8] is
    // 32. The letter alone does not fix the width: in type 10 the first two F units take 8 bytes,
    // the later ones 4.
    const Case cases[] = {
        {0, "LLLLLLLRLL[8]LW", {4, 4, 4, 4, 4, 4, 4, 8, 4, 32, 4, 16}},
        {1, "LC[32]C[32]LLLLLW", {4, 32, 32, 4, 4, 4, 4, 4, 4}},
        {2, "LC[32]C[32]LLLLLSS", {4, 32, 32, 4, 4, 4, 4, 4, 2, 2}},
        {5, "CCCCCCCCW", {1, 1, 1, 1, 1, 1, 1, 1, 84}},
        {10, "FFC[32]FFFFFSSLFW", {8, 8, 32, 4, 4, 4, 4, 4, 2, 2, 4, 4, 12}},
        {11, "SSWWLW", {2, 2, 4, 4, 4, 76}},
    };
    for (const Case& c : cases) {
        char format[64];
        int32_t packing[32];
        DescriptionBuilder builder(format, sizeof format, packing, 32);
        ASSERT_EQ(vlm::GetParamTypeFormatAndPacking(c.type, &builder), 0);
        builder.Finish();
        EXPECT_STREQ(builder.format(), c.format);
        std::vector<int32_t> got(packing, packing + builder.packing_count());
        EXPECT_EQ(got, c.packing) << "type " << c.type;
        // A zero follows the last entry and ends the list, so the packing array needs one place
        // more than there are units.
        EXPECT_EQ(packing[builder.packing_count()], 0);
    }
}

TEST(DescriptionBuilder, RefusesWhatWouldOutgrowItsBuffers) {
    char format[8];
    int32_t packing[4];
    // Room for seven letters and three packing entries, as each buffer also keeps a place for its
    // closing zero.
    DescriptionBuilder builder(format, sizeof format, packing, 4);
    const int32_t three[] = {4, 4, 4};
    EXPECT_TRUE(builder.Append("LLL", three));
    EXPECT_FALSE(builder.Append(
        "LLLL", three));  // 7 letters and the zero need 8: the format fits, the packing not
    EXPECT_FALSE(builder.Append("LLLLLLL", three, 0));  // 3 + 7 letters
    // A refused append changes neither buffer: the three units from the first call are still
    // there.
    EXPECT_STREQ(builder.format(), "LLL");
    EXPECT_EQ(builder.packing_count(), 3);
    EXPECT_EQ(packing[3], 0);
    // Widening adds to the last entry rather than replacing it: 4 + 100 = 104.
    EXPECT_TRUE(builder.WidenLast(100));
    EXPECT_EQ(packing[2], 104);
    EXPECT_FALSE(builder.WidenLast(0x7FFFFFFF));  // the sum would overflow
    EXPECT_EQ(packing[2], 104);
}

// Result 3 sets a missing builder apart from an unknown type, which gives 1.
TEST(GetParamTypeFormatAndPacking, MissingBuilderIsAnInvalidParameter) {
    EXPECT_EQ(vlm::GetParamTypeFormatAndPacking(1, nullptr), 3);
}

}  // namespace
