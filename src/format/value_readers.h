// The readers of the format letters, entered by ReadStruct with pos on the
// first byte of a value. Each reads its item's whole count, stores it and
// advances the StructSpec.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "zelvane/zv_types.h"
#include "format/packing.h"
#include "format/stream_cursor.h"
#include "format/description_cursor.h"

namespace vlm {

class Vlm_Parser;

// The handles that one read has stored and where, in the order it stored
// them: the first few in room of its own (a record holds two or three), any
// more in a vector.
class MadeHandles {
public:
    using Made = std::pair<uint8_t*, ZvMemHandle>;

    void emplace_back(uint8_t* dest, ZvMemHandle handle) {
        if (count_ < kOwnRoom) {
            own_[count_++] = Made(dest, handle);
        } else {
            more_.emplace_back(dest, handle);
        }
    }
    template <class F>
    void ForEach(F f) const {
        for (size_t i = 0; i < count_; ++i) f(own_[i]);
        for (const Made& made : more_) f(made);
    }
    void clear() {
        count_ = 0;
        more_.clear();
    }

private:
    static constexpr size_t kOwnRoom = 8;
    Made own_[kOwnRoom];
    size_t count_ = 0;
    std::vector<Made> more_;
};

// One ReadStruct's state: the handles it has stored so far, so that a read
// that fails gives them back instead of leaving them to a caller that may not
// know they exist.
struct ReadState {
    const Vlm_Parser& parser;
    StreamCursor& cursor;
    StructSpec& spec;
    MadeHandles handles;

    ReadState(const Vlm_Parser& p, StreamCursor& c, StructSpec& s)
        : parser(p), cursor(c), spec(s) {}
    // Disposes of every handle stored by this read and clears its field.
    void DisposeHandles();
};

// Reads one item of the format description, pos on its first value.
ZvErr ReadValueItem(ReadState& state, const FormatItem& item);

// How the read loop takes an item: the letters read most each have a way of
// their own, decided once for a description that is parsed once.
enum class StepKind : uint8_t {
    kOneInteger,   // B, I, L, S with a count of one
    kIntegers,     // B, I, L, S repeated or as an array
    kSlot,         // O, W, Y, Z
    kText,         // C[n]
    kBytes,        // C with a repeat count
    kPoints,       // P, R
    kOneFraction,  // F with a count of one
    kOnCursor,     // F, T, H, M, N and the letters that store nothing
};

struct ReadStep {
    FormatItem item;
    StepKind kind = StepKind::kOnCursor;
    uint8_t width = 0;  // bytes of one value for the integer letters
};

constexpr ReadStep MakeReadStep(const FormatItem& item) {
    ReadStep step;
    step.item = item;
    switch (item.letter) {
        case 'B':
        case 'I':
        case 'L':
        case 'S':
            step.kind =
                item.count == 1 && !item.array ? StepKind::kOneInteger : StepKind::kIntegers;
            step.width = static_cast<uint8_t>(LetterWidth(item.letter));
            break;
        case 'O':
        case 'W':
        case 'Y':
        case 'Z':
            step.kind = StepKind::kSlot;
            break;
        case 'C':
            step.kind = item.array ? StepKind::kText : StepKind::kBytes;
            break;
        case 'P':
        case 'R':
            step.kind = StepKind::kPoints;
            break;
        case 'F':
            step.kind =
                item.count == 1 && !item.array ? StepKind::kOneFraction : StepKind::kOnCursor;
            break;
        default:
            step.kind = StepKind::kOnCursor;
            break;
    }
    return step;
}

// Reads the items of the description's format from pos, each from the next
// value the search for one finds (message 3 when the image ends first):
// `count` steps made before (`steps`), or made from the format as they come
// when `steps` is null. Leaves the cursor and the description past the last
// item read.
ZvErr ReadItems(ReadState& state, const ReadStep* steps, int32_t count);

// The letter readers that deal in handles (handle_readers.cpp).
ZvErr ReadTextHandle(ReadState& state);                    // H
ZvErr ReadStringListHandle(ReadState& state);              // M
ZvErr ReadMarkerGroups(ReadState& state, int32_t groups);  // N

// Reports the file's shape as wrong ("Vlm_Parser::ReadStruct", message 3)
// and gives the result 1.
ZvErr ReportBadValue(const Vlm_Parser& parser);

// Moves dest and packing on by the current entry (not past the closing 0).
inline void AdvanceUnit(StructSpec& spec) {
    if (*spec.packing != 0) {
        spec.dest += *spec.packing;
        ++spec.packing;
    }
}

}  // namespace vlm
