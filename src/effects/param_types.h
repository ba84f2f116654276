// Parameter types of the editor's host-effect filters: the type letters of the
// descriptor text and the value format of each type in the "ZVSD" record.
#pragma once

#include <cstdint>

#include "zelvane/zv_types.h"

namespace vlm {

class DescriptionBuilder;

// Parameter types as the descriptor letters give them.
enum ParamType : int32_t {
    kParamTypeNone = -2,    // a letter that names no type
    kParamTypeN = -1,       // N: a type without a value format
    kParamTypeLayer = 0,    // L: skipped
    kParamTypeInteger = 1,  // I
    kParamTypeFixed = 2,    // F
    kParamTypeAngle = 3,    // A
    kParamTypeBoolean = 4,  // B
    kParamTypeColor = 5,    // C
    kParamTypePoint = 6,    // T
    kParamTypePopup = 7,    // P
    kParamTypeDouble = 10,  // D
    kParamTypeRect = 11,    // R: skipped
    kParamTypeHandle = 12,  // H
};

// One parameter of one keyframe entry, as the descriptor text gives it.
struct ParamCode {
    int32_t type;
    int32_t number;  // the decimal number after the letter; not used
    uint32_t skip;   // 1: the parameter gets no keyframes
};

// The type of a descriptor letter, or kParamTypeNone; *out_skip is 1 for L and
// R, else 0.
int32_t ParamTypeFromLetter(char letter, uint32_t* out_skip);

// Layout of the native "ZVSD" record.
constexpr int32_t kZvsdHeaderSize = 16;                                       // "TTLL"
constexpr int32_t kZvsdEntryHeadSize = 540;                                   // "L" "LLLLLLLL[127]"
constexpr int32_t kZvsdParamHeadSize = 56;                                    // "LLSSLC[32]LL"
constexpr int32_t kZvsdParamValueSize = 92;                                   // one value piece
constexpr int32_t kZvsdParamSize = kZvsdParamHeadSize + kZvsdParamValueSize;  // 148
constexpr int32_t kZvsdRecordSlack = 3;           // the record's size beyond header and entries
constexpr int32_t kZvsdTrailingSlot = 8;          // room for a pointer-sized last unit
constexpr int32_t kZvsdEntryTimeOffset = 0;       // entry field 1: keyframe time
constexpr int32_t kZvsdEntryFileIdOffset = 20;    // entry field 6: the effect's file ID
constexpr int32_t kZvsdParamHostTypeOffset = 12;  // parameter head field 5: host type

extern const char* const kZvsdHeaderFormat;  // "TTLL"
extern const int32_t kZvsdHeaderPacking[4];
extern const char* const kZvsdEntryHeadFormat;  // "L" "LLLLLLLL[127]"
extern const int32_t kZvsdEntryHeadPacking[9];
extern const char* const kZvsdParamHeadFormat;  // "LLSSLC[32]LL"
extern const int32_t kZvsdParamHeadPacking[8];

// The value format of one parameter type: its format description and its
// packing entries, which together fill the 92-byte value area.
struct ParamValuePiece {
    int32_t type;
    const char* format;
    const int32_t* packing;
    int32_t packing_count;
};

// The value piece of a type, or null for a type without one.
const ParamValuePiece* FindParamValuePiece(int32_t type);

// Appends the value format of `type` to the descriptions being built. Results:
// 0; 1 for a type without a value format or a piece that does not fit; 3 (with
// a verification report) when the builder is missing.
ZvErr GetParamTypeFormatAndPacking(int32_t type, DescriptionBuilder* builder);

}  // namespace vlm
