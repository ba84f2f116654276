/*
 * Maps descriptor letters to type codes, and type codes to the format and packing pieces that
 * describe a parameter's value in the "ZVSD" record. The description builder appends the header
 * once, an entry head per entry, then a parameter head and one value piece per parameter. Each
 * value piece steps over the same 92 bytes whatever its type, which gives parameters a fixed
 * stride and lets the loader find them by multiplication.
 */
#include "effects/param_types.h"

#include <iterator>

#include "effects/description_builder.h"
#include "services/verification.h"

namespace vlm {

int32_t ParamTypeFromLetter(char letter, uint32_t* out_skip) {
    // Matching is case-sensitive. Skipped types still get a real type code, because their bytes
    // occupy a slot in the record and need a piece to be read.
    uint32_t skip = 0;
    int32_t type = kParamTypeNone;
    switch (letter) {
        case 'A':
            type = kParamTypeAngle;
            break;
        case 'B':
            type = kParamTypeBoolean;
            break;
        case 'C':
            type = kParamTypeColor;
            break;
        case 'D':
            type = kParamTypeDouble;
            break;
        case 'F':
            type = kParamTypeFixed;
            break;
        case 'H':
            type = kParamTypeHandle;
            break;
        case 'I':
            type = kParamTypeInteger;
            break;
        case 'L':
            type = kParamTypeLayer;
            skip = 1;
            break;
        case 'N':
            type = kParamTypeN;
            break;
        case 'P':
            type = kParamTypePopup;
            break;
        case 'R':
            type = kParamTypeRect;
            skip = 1;
            break;
        case 'T':
            type = kParamTypePoint;
            break;
        default:
            break;
    }
    if (out_skip) *out_skip = skip;
    return type;
}

const char* const kZvsdHeaderFormat = "TTLL";
const int32_t kZvsdHeaderPacking[4] = {4, 4, 4, 4};
const char* const kZvsdEntryHeadFormat = "LLLLLLLLL[127]";
// Eight steps of 4 plus 508 for the 127 longs (127 x 4) make the 540 bytes of kZvsdEntryHeadSize;
// the two must change together.
const int32_t kZvsdEntryHeadPacking[9] = {4, 4, 4, 4, 4, 4, 4, 4, 508};
const char* const kZvsdParamHeadFormat = "LLSSLC[32]LL";
const int32_t kZvsdParamHeadPacking[8] = {4, 4, 2, 2, 4, 32, 4, 4};

namespace {

// The pieces per type. The packing entries of each fill the value area; in
// the layer piece the R unit's step of 8 is smaller than the four values it
// stores, so the values after it overwrite two of them (none is used).
const int32_t kLayerPacking[] = {4, 4, 4, 4, 4, 4, 4, 8, 4, 32, 4, 16};
const int32_t kIntegerPacking[] = {4, 32, 32, 4, 4, 4, 4, 4, 4};
const int32_t kFixedPacking[] = {4, 32, 32, 4, 4, 4, 4, 4, 2, 2};
const int32_t kAnglePacking[] = {4, 4, 84};
const int32_t kBooleanPacking[] = {4, 1, 1, 2, 84};
const int32_t kColorPacking[] = {1, 1, 1, 1, 1, 1, 1, 1, 84};
// The 3 and 1 after the two coordinates complete four bytes, so the next L starts at offset 12.
const int32_t kPointPacking[] = {4, 4, 3, 1, 4, 4, 72};
const int32_t kPopupPacking[] = {4, 2, 2, 84};
// GenerateParamKeyframes reads the first F as a four-byte float at offset 0, although its step is
// 8.
const int32_t kDoublePacking[] = {8, 8, 32, 4, 4, 4, 4, 4, 2, 2, 4, 4, 12};
const int32_t kRectPacking[] = {2, 2, 4, 4, 4, 76};
const int32_t kHandlePacking[] = {4, 4, 4, 80};

// The count comes from the array itself, but the number of units in the format string must be
// matched to it by hand.
#define VLM_PIECE(type, format, packing) \
    { type, format, packing, static_cast<int32_t>(std::size(packing)) }

// LoadZVVideoFilter allows 32 format characters and 88 / 4 = 22 packing entries per parameter,
// head included. The fixed piece needs 12 + 18 = 30 characters and the double piece 8 + 13 = 21
// entries, so a longer piece may require larger blocks there.
const ParamValuePiece kPieces[] = {
    VLM_PIECE(kParamTypeLayer, "LLLLLLLRLL[8]LW", kLayerPacking),
    VLM_PIECE(kParamTypeInteger, "LC[32]C[32]LLLLLW", kIntegerPacking),
    VLM_PIECE(kParamTypeFixed, "LC[32]C[32]LLLLLSS", kFixedPacking),
    VLM_PIECE(kParamTypeAngle, "LLW", kAnglePacking),
    VLM_PIECE(kParamTypeBoolean, "LCCSW", kBooleanPacking),
    VLM_PIECE(kParamTypeColor, "CCCCCCCCW", kColorPacking),
    VLM_PIECE(kParamTypePoint, "LLC[3]CLLW", kPointPacking),
    VLM_PIECE(kParamTypePopup, "LSSW", kPopupPacking),
    VLM_PIECE(kParamTypeDouble, "FFC[32]FFFFFSSLFW", kDoublePacking),
    VLM_PIECE(kParamTypeRect, "SSWWLW", kRectPacking),
    VLM_PIECE(kParamTypeHandle, "LLLW", kHandlePacking),
};

#undef VLM_PIECE

}  // namespace

const ParamValuePiece* FindParamValuePiece(int32_t type) {
    // Searched by type, not indexed, because the codes have gaps and the table has no row for
    // kParamTypeN or kParamTypeNone.
    for (const ParamValuePiece& piece : kPieces) {
        if (piece.type == type) return &piece;
    }
    return nullptr;
}

ZvErr GetParamTypeFormatAndPacking(int32_t type, DescriptionBuilder* builder) {
    if (!builder) {
        VLM_REPORT_INVALID("Velmora Import:GetParamTypeFormatAndPacking: invalid params.");
        return kZvErrBadParameter;
    }
    const ParamValuePiece* piece = FindParamValuePiece(type);
    if (!piece) return kZvErrAlreadyReported;
    // Append adds the whole piece or nothing, so a refusal leaves the two descriptions in step
    // with each other.
    if (!builder->Append(piece->format, piece->packing, piece->packing_count)) {
        return kZvErrAlreadyReported;
    }
    return kZvErrNone;
}

}  // namespace vlm
