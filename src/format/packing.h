// Packing descriptions derived from record layouts, and the checks that keep a
// format description and its packing description in step.
//
// A record is a plain structure with one field per unit of its format
// description, in order: a repeated item ("S5") is that many fields, an array
// item ("C[256]", "L[12]") one array field, and the pointer-sized slots
// (H, M, O, W, Y, Z) are void* or handle fields, so the distances differ
// between 32-bit and 64-bit builds. Deriving them keeps both right:
//
//     struct HeaderRec { uint32_t file_code; int32_t version; int32_t third; uint32_t platform; };
//     constexpr int32_t kHeaderPacking[] =
//         VLM_PACKING(HeaderRec, file_code, version, third, platform);   // {4, 4, 4, 4, 0}
//     VLM_CHECK_RECORD(HeaderRec, "TLLT", kHeaderPacking);
//
// VLM_PACKING takes up to 160 fields. VLM_CHECK_RECORD fails the build when
// the description has another number of units than the packing has entries,
// when a unit is wider than its field, or when the entries do not add up to
// the record's size. An N item's field must be exactly its groups wide: the
// reader moves past the groups by their own widths.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/packing_macros.h"

// A braced packing description: one distance per field, then the closing 0.
#define VLM_PACKING(Type, ...) \
    { VLM_PK_CAT(VLM_PK_, VLM_PK_NARGS(__VA_ARGS__))(Type, __VA_ARGS__), 0 }

#define VLM_CHECK_RECORD(Type, format, packing)                                   \
    static_assert(::vlm::CheckRecordDescription(format, packing, sizeof(Type)) == \
                      ::vlm::DescriptionCheck::kOk,                               \
                  #Type ": the format description does not match the record layout")

// A head record: the first fields of a record, each at the same offset and of
// the same width as in the record, so that the head can be copied out of a
// whole record that was read and kept in its place.
#define VLM_CHECK_HEAD(Head, Type, ...)                                        \
    static_assert(sizeof(Head) <= sizeof(Type), #Head ": larger than " #Type); \
    VLM_PK_CAT(VLM_HD_, VLM_PK_NARGS(__VA_ARGS__))(Head, Type, __VA_ARGS__)

namespace vlm {

// Stored widths of the pointer-sized slots and of one N group (two 32-bit
// values and four handles, each field at its own width).
constexpr int32_t kSlotWidth = static_cast<int32_t>(sizeof(void*));
constexpr int32_t kGroupWidth = 2 * 4 + 4 * kSlotWidth;

// Counts above this are refused: no record of the format comes near it, and
// it keeps every width computation far from overflow.
constexpr int32_t kMaxFormatCount = 1 << 20;

// Bytes one value of a letter stores; 0 for letters that store nothing.
constexpr int32_t LetterWidth(char letter) {
    switch (letter) {
        case 'B':
        case 'C':
            return 1;
        case 'S':
            return 2;
        case 'F':
        case 'I':
        case 'L':
        case 'T':
            return 4;
        case 'P':
            return 8;
        case 'R':
            return 16;
        case 'H':
        case 'M':
        case 'O':
        case 'W':
        case 'Y':
        case 'Z':
            return kSlotWidth;
        case 'N':
            return kGroupWidth;
        default:
            return 0;
    }
}

// Letters whose count is ignored: always one unit of one value.
constexpr bool IgnoresCount(char letter) {
    return letter == 'T' || letter == 'H' || letter == 'M' || letter == 'O' || letter == 'W' ||
           letter == 'Y' || letter == 'Z';
}

// One item of a format description: a letter and its count.
struct FormatItem {
    char letter = 0;
    int32_t count = 1;       // repeat count, array length or number of groups
    bool array = false;      // written "X[n]"
    int32_t length = 0;      // characters of the description it takes; 0 when malformed
    int32_t units = 0;       // packing entries it uses
    int64_t unit_width = 0;  // bytes each unit stores
};

// Parses the item at `format` (which must not be at its terminating zero).
// A count that does not close, has no digits in brackets or exceeds
// kMaxFormatCount gives length 0.
constexpr FormatItem ParseFormatItem(const char* format) {
    FormatItem item;
    item.letter = format[0];
    int32_t i = 1;
    bool has_count = false;
    int64_t count = 0;
    if (format[i] == '[') {
        item.array = true;
        ++i;
        while (format[i] >= '0' && format[i] <= '9') {
            count = count * 10 + (format[i] - '0');
            if (count > kMaxFormatCount) return FormatItem{item.letter, 0, true, 0, 0, 0};
            has_count = true;
            ++i;
        }
        if (!has_count || format[i] != ']') return FormatItem{item.letter, 0, true, 0, 0, 0};
        ++i;
    } else {
        while (format[i] >= '0' && format[i] <= '9') {
            count = count * 10 + (format[i] - '0');
            if (count > kMaxFormatCount) return FormatItem{item.letter, 0, false, 0, 0, 0};
            has_count = true;
            ++i;
        }
    }
    item.count = has_count ? static_cast<int32_t>(count) : 1;
    item.length = i;
    const int32_t width = LetterWidth(item.letter);
    if (width == 0) {
        item.units = 0;  // reads and stores nothing
        item.unit_width = 0;
    } else if (IgnoresCount(item.letter)) {
        item.count = 1;
        item.units = 1;
        item.unit_width = width;
    } else if (item.letter == 'N' || item.array) {
        item.units = 1;
        item.unit_width = static_cast<int64_t>(width) * item.count;
    } else {
        item.units = item.count;
        item.unit_width = width;
    }
    return item;
}

// Units of a whole format description, or -1 when an item is malformed.
constexpr int32_t CountFormatUnits(const char* format) {
    int64_t units = 0;
    while (*format != 0) {
        const FormatItem item = ParseFormatItem(format);
        if (item.length == 0) return -1;
        units += item.units;
        if (units > kMaxFormatCount) return -1;
        format += item.length;
    }
    return static_cast<int32_t>(units);
}

// Entries of a packing description before its closing 0.
constexpr int32_t CountPackingEntries(const int32_t* packing) {
    int32_t n = 0;
    while (packing[n] != 0) ++n;
    return n;
}

enum class DescriptionCheck {
    kOk,
    kMissing,          // a null description
    kMalformedFormat,  // an item whose count does not parse or is too large
    kBadPacking,       // a negative entry
    kOverflow,         // a unit would store past the end of the record
    kUnitsMismatch,    // (records) units and entries differ in number
    kFieldTooNarrow,   // (records) a unit is wider than its own field
    kSizeMismatch,     // (records) the entries do not add up to the record's size
};

// The run-time check of one read: every unit must end inside the record that
// the packing description spans (the sum of its entries). Units may overlap
// a following field (some built descriptions rely on it), but nothing is
// stored past the record; a description that runs out of entries while units
// remain stores at the record's end and is therefore refused.
constexpr DescriptionCheck CheckDescription(const char* format, const int32_t* packing) {
    if (format == nullptr || packing == nullptr) return DescriptionCheck::kMissing;
    int64_t total = 0;
    int32_t entries = 0;
    for (; packing[entries] != 0; ++entries) {
        if (packing[entries] < 0) return DescriptionCheck::kBadPacking;
        total += packing[entries];
    }
    int64_t offset = 0;
    int32_t p = 0;
    while (*format != 0) {
        const FormatItem item = ParseFormatItem(format);
        if (item.length == 0) return DescriptionCheck::kMalformedFormat;
        for (int32_t u = 0; u < item.units; ++u) {
            if (offset + item.unit_width > total) return DescriptionCheck::kOverflow;
            if (item.letter == 'N') {
                // The groups move dest by their own widths; their entry is
                // passed over without being applied.
                offset += item.unit_width;
                if (p < entries) ++p;
            } else if (p < entries) {
                offset += packing[p++];
            }
        }
        format += item.length;
    }
    return DescriptionCheck::kOk;
}

// The build-time check of a fixed record: the run-time check, and one entry
// per unit, each unit within its own field, the entries spanning the record.
constexpr DescriptionCheck CheckRecordDescription(const char* format, const int32_t* packing,
                                                  size_t record_size) {
    const DescriptionCheck basic = CheckDescription(format, packing);
    if (basic != DescriptionCheck::kOk) return basic;
    if (CountFormatUnits(format) != CountPackingEntries(packing)) {
        return DescriptionCheck::kUnitsMismatch;
    }
    int64_t total = 0;
    int32_t p = 0;
    while (*format != 0) {
        const FormatItem item = ParseFormatItem(format);
        for (int32_t u = 0; u < item.units; ++u, ++p) {
            if (item.unit_width > packing[p] ||
                (item.letter == 'N' && item.unit_width != packing[p])) {
                return DescriptionCheck::kFieldTooNarrow;
            }
            total += packing[p];
        }
        format += item.length;
    }
    return total == static_cast<int64_t>(record_size) ? DescriptionCheck::kOk
                                                      : DescriptionCheck::kSizeMismatch;
}

}  // namespace vlm
