// Readers of the numeric, text, code and slot letters.
#include "format/value_readers.h"

#include <cstring>

#include "format/four_cc.h"
#include "format/text_scan.h"
#include "format/vlm_parser.h"
#include "services/suite_set.h"
#include "services/user_messages.h"

namespace vlm {

namespace {

template <typename T>
void Store(uint8_t* at, T value) {
    std::memcpy(at, &value, sizeof value);
}

// F: a repeat or an array of fractions. Once a line has ended at a CR, the
// rest are 0.
ZvErr ReadFractions(ReadState& state, const FormatItem& item) {
    StreamCursor& c = state.cursor;
    StructSpec& spec = state.spec;
    const int32_t width = LetterWidth(item.letter);
    bool line_ended = false;
    for (int32_t i = 0; i < item.count; ++i) {
        if (ByteIs(c, kCR)) line_ended = true;
        float fraction = 0.0f;
        if (!line_ended) {
            const bool negative = ByteIs(c, '-');
            if (negative) ++c.pos;
            NumberText text;
            TakeText(c, kCR, ',', text);
            fraction = ConvertFraction(text.bytes, text.length);
            if (negative) fraction = -fraction;
        }
        CloseValue(c);
        uint8_t* at = item.array ? spec.dest + static_cast<ptrdiff_t>(i) * width : spec.dest;
        Store(at, fraction);
        if (!item.array) {
            AdvanceUnit(spec);
            if (i + 1 < item.count && !(ByteIs(c, '-') || (!c.AtEnd() && IsDigit(c.Peek())))) {
                SkipPastNextEquals(c);
            }
        }
    }
    if (item.array) AdvanceUnit(spec);
    return kZvErrNone;
}

// T: four characters packed into a code. A code shorter than four characters
// ends at its line end and is padded with zero bytes, so that the next line
// is not taken as part of it.
ZvErr ReadCode(ReadState& state) {
    StreamCursor& c = state.cursor;
    uint32_t code = 0;
    if (!c.AtEnd() && c.Peek() != kCR) {
        char name[4] = {};
        size_t length = 0;
        while (length < 4 && !c.AtEnd() && c.Peek() != kCR) {
            name[length++] = static_cast<char>(c.Peek());
            ++c.pos;
        }
        code = PackFourCC(name, length);
        SkipLineEnd(c);
    }
    Store(state.spec.dest, code);
    AdvanceUnit(state.spec);
    return kZvErrNone;
}

// The letters read most (the integers, the slots, the texts, the points and
// rectangles, the byte repeats) are read on a copy of the cursor and the
// description's pointers held in locals, so that a whole record's values are
// read with the place kept in registers; the readers below are inline and
// each replays, step for step, what the letter's reader does on the cursor.
#if defined(__GNUC__) || defined(__clang__)
#define VLM_HOT inline __attribute__((always_inline))
#else
#define VLM_HOT inline
#endif

struct Place {
    const uint8_t* data;
    int32_t size;
    int32_t pos;
    uint8_t* dest;
    const int32_t* packing;
};

VLM_HOT bool At(const Place& p, uint8_t byte) { return p.pos < p.size && p.data[p.pos] == byte; }

VLM_HOT void Advance(Place& p) {
    if (*p.packing != 0) {
        p.dest += *p.packing;
        ++p.packing;
    }
}

// CloseValue: past the line end at a CR (the CR, then one LF), else one byte.
VLM_HOT void Close(Place& p) {
    if (p.pos >= p.size) return;
    if (p.data[p.pos] == kCR) {
        ++p.pos;
        if (At(p, kLF)) ++p.pos;
    } else {
        ++p.pos;
    }
}

// ScanToNear: to the first `stop` (or the end).
VLM_HOT void ScanNear(Place& p, uint8_t stop) { p.pos = FindNear(p.data, p.size, p.pos, stop); }

// SkipLineEnd from a place already at a CR, an LF or the end, as ScanToNear
// to a CR leaves it: the scan to CR or LF does not move.
VLM_HOT void SkipLineEndHere(Place& p) {
    if (At(p, kCR)) ++p.pos;
    if (At(p, kLF)) ++p.pos;
}

// SkipLineEnd from anywhere.
VLM_HOT void SkipLine(Place& p) {
    if (p.pos < 0) p.pos = 0;
    int32_t pos = p.pos;
    while (pos < p.size && p.data[pos] != kCR && p.data[pos] != kLF) ++pos;
    p.pos = pos;
    SkipLineEndHere(p);
}

VLM_HOT void SkipPastEquals(Place& p) {
    ScanNear(p, '=');
    if (p.pos < p.size) ++p.pos;
}

// True when the next value begins here without a search: a '-' or a digit.
VLM_HOT bool AtNumber(const Place& p) {
    return p.pos < p.size && (p.data[p.pos] == '-' || IsDigit(p.data[p.pos]));
}

// TakePlainInteger, else TakeText and ConvertInteger: the integer whose text
// runs from pos to the first of the two stops (or the end); pos on the stop.
VLM_HOT int32_t TakeInteger(Place& p, uint8_t stop1, uint8_t stop2) {
    const uint8_t* const data = p.data;
    const int32_t size = p.size;
    const int32_t start = p.pos;
    const int32_t limit = size - start < kMaxNumberText ? size : start + kMaxNumberText;
    uint32_t v = 0;
    int32_t pos = start;
    while (pos < limit && IsDigit(data[pos])) {
        v = v * 10u + static_cast<uint32_t>(data[pos] - '0');
        ++pos;
    }
    int32_t value;
    if (pos < size && data[pos] != stop1 && data[pos] != stop2) {
        while (pos < size && data[pos] != stop1 && data[pos] != stop2) ++pos;
        int32_t length = pos - start;
        if (length > kMaxNumberText) length = kMaxNumberText;
        value = ConvertInteger(length > 0 ? data + start : data, length);
    } else {
        std::memcpy(&value, &v, sizeof value);
    }
    p.pos = pos;
    return value;
}

// One integer of letter B, I, L or S: 0 for an empty one at a CR; a leading
// '-' negates the rest. The place past the value.
VLM_HOT int32_t IntegerValue(Place& p) {
    int32_t integer = 0;
    if (!At(p, kCR)) {
        const bool negative = At(p, '-');
        if (negative) ++p.pos;
        integer = TakeInteger(p, kCR, ',');
        if (negative) integer = static_cast<int32_t>(0u - static_cast<uint32_t>(integer));
    }
    Close(p);
    return integer;
}

// The shapes nearly every value of a file has, taken with fewer tests: the
// answers of the full readers above for just these shapes, and nothing moved
// (false) for any other, which the full readers then take.

// Before a value: a byte that is neither '=', '-' nor a digit, then '=': the
// search for the next value (FindValue) and the step over to the next '='
// between the values of a repeat both stop right after that '='.
VLM_HOT bool QuickToValue(Place& p) {
    if (p.size - p.pos < 2 || p.pos < 0) return false;
    const uint8_t first = p.data[p.pos];
    if (p.data[p.pos + 1] != '=' || first == '=' || first == '-' || IsDigit(first)) return false;
    p.pos += 2;
    return true;
}

// A number of one to nine digits (after a '-' when kSign), closed by CR and
// LF or (when kComma) by a ','; the place past the line end or the ','. What
// the readers that stop at those bytes read there: TakeInteger (no wrap, far
// from the 255-byte bound), then Close.
template <bool kSign, bool kComma>
VLM_HOT bool QuickDigits(Place& p, uint32_t* magnitude, bool* negative_out) {
    constexpr int32_t kMostDigits = 9;
    // The sign, the digits and the line end all lie within these bytes.
    if (p.size - p.pos < kMostDigits + 3 || p.pos < 0) return false;
    const uint8_t* at = p.data + p.pos;
    const bool negative = kSign && *at == '-';
    if (negative) ++at;
    const uint8_t* const first = at;
    uint32_t v = 0;
    while (IsDigit(*at) && at - first < kMostDigits) {
        v = v * 10u + static_cast<uint32_t>(*at - '0');
        ++at;
    }
    if (at == first) return false;
    if (kComma && at[0] == ',') {
        ++at;
    } else if (at[0] == kCR && at[1] == kLF) {
        at += 2;
    } else {
        return false;
    }
    *magnitude = v;
    *negative_out = negative;
    p.pos = static_cast<int32_t>(at - p.data);
    return true;
}

template <bool kSign, bool kComma>
VLM_HOT bool QuickNumber(Place& p, int32_t* value) {
    uint32_t magnitude = 0;
    bool negative = false;
    if (!QuickDigits<kSign, kComma>(p, &magnitude, &negative)) return false;
    const int32_t m = static_cast<int32_t>(magnitude);
    *value = negative ? -m : m;
    return true;
}

// F with a count of one whose text is such a number: ConvertFraction of the
// digits is exact in double precision, then rounded to single; a '-' before
// them negates the result (so "-0" gives -0).
VLM_HOT bool QuickFraction(Place& p, float* value) {
    uint32_t magnitude = 0;
    bool negative = false;
    if (!QuickDigits<true, true>(p, &magnitude, &negative)) return false;
    const float f = static_cast<float>(static_cast<double>(magnitude));
    *value = negative ? -f : f;
    return true;
}

// The value of one integer unit: the quick shape, else IntegerValue.
VLM_HOT int32_t IntegerUnit(Place& p) {
    int32_t value;
    if (QuickNumber<true, true>(p, &value)) return value;
    return IntegerValue(p);
}

// Stores the low bits of an integer in `width` bytes (1, 2 or 4).
VLM_HOT void StoreWidth(uint8_t* at, int32_t width, int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    if (width == 4) {
        Store(at, value);
    } else if (width == 2) {
        Store(at, static_cast<uint16_t>(bits & 0xFFFFu));
    } else {
        Store(at, static_cast<uint8_t>(bits & 0xFFu));
    }
}

// B, I, L, S: a repeat (each on its own line or after a ',') or
// an array. Once a line has ended at a CR, the rest are 0.
template <int32_t width>
VLM_HOT void ReadIntegersOf(Place& p, const FormatItem& item) {
    bool line_ended = false;
    for (int32_t i = 0; i < item.count; ++i) {
        if (At(p, kCR)) line_ended = true;
        uint8_t* at = item.array ? p.dest + static_cast<ptrdiff_t>(i) * width : p.dest;
        if (line_ended) {
            Close(p);
            StoreWidth(at, width, 0);
        } else {
            StoreWidth(at, width, IntegerUnit(p));
        }
        if (!item.array) {
            Advance(p);
            if (i + 1 < item.count && !QuickToValue(p) && !AtNumber(p)) SkipPastEquals(p);
        }
    }
    if (item.array) Advance(p);
}

VLM_HOT void ReadIntegers(Place& p, const FormatItem& item, int32_t width) {
    if (width == 4) {
        ReadIntegersOf<4>(p, item);
    } else if (width == 2) {
        ReadIntegersOf<2>(p, item);
    } else {
        ReadIntegersOf<1>(p, item);
    }
}

// C with a repeat count: one byte-sized number per line.
VLM_HOT void ReadCharacters(Place& p, const FormatItem& item) {
    bool line_ended = false;
    bool closed = false;  // the last value's line end taken already
    for (int32_t i = 0; i < item.count; ++i) {
        if (At(p, kCR)) line_ended = true;
        int32_t value = 0;
        const bool more = i + 1 < item.count;
        if (!line_ended && QuickNumber<false, false>(p, &value)) {
            // Past the line end, as the step over it (or the close) goes.
            if (more && !QuickToValue(p) && (p.pos >= p.size || !IsDigit(p.data[p.pos]))) {
                SkipPastEquals(p);
            }
            closed = !more;
        } else {
            if (!line_ended) value = TakeInteger(p, kCR, kCR);
            if (more) {
                if (At(p, kCR)) SkipLine(p);
                if (p.pos >= p.size || !IsDigit(p.data[p.pos])) SkipPastEquals(p);
            }
        }
        StoreWidth(p.dest, 1, value);
        Advance(p);
    }
    if (!closed) Close(p);
}

// C[n]: the rest of the line as text. At most n - 1 characters are kept so
// that the terminating zero stays inside the field; the bytes of a longer
// text that were not kept are not consumed.
VLM_HOT void ReadText(Place& p, const FormatItem& item) {
    const int32_t capacity = item.count;
    if (capacity > 0) {
        std::memset(p.dest, 0, static_cast<size_t>(capacity));
        if (p.pos < p.size && p.data[p.pos] != kCR) {
            const int32_t most = capacity - 1 < p.size - p.pos ? capacity - 1 : p.size - p.pos;
            const void* cr = std::memchr(p.data + p.pos, kCR, static_cast<size_t>(most));
            const int32_t length =
                cr ? static_cast<int32_t>(static_cast<const uint8_t*>(cr) - (p.data + p.pos))
                   : most;
            std::memcpy(p.dest, p.data + p.pos, static_cast<size_t>(length));
            p.pos += length;
        }
    }
    Advance(p);
    Close(p);
}

// P and R: points and rectangles, components separated by ',' or line ends.
VLM_HOT void ReadPointsOrRects(Place& p, const FormatItem& item) {
    const int32_t components = item.letter == 'P' ? 2 : 4;
    for (int32_t e = 0; e < item.count; ++e) {
        uint8_t* element =
            item.array ? p.dest + static_cast<ptrdiff_t>(e) * components * 4 : p.dest;
        for (int32_t k = 0; k < components; ++k) {
            int32_t value;
            if (!QuickNumber<false, true>(p, &value)) {
                value = TakeInteger(p, ',', kCR);
                Close(p);
            }
            Store(element + k * 4, value);
        }
        if (!item.array) Advance(p);
    }
    if (item.array) Advance(p);
}

// O, W, Y, Z: slots filled at run time; the line is skipped.
VLM_HOT void ReadSlot(Place& p) {
    void* none = nullptr;
    Store(p.dest, none);
    ScanNear(p, kCR);
    SkipLineEndHere(p);
    Advance(p);
}

// Where the next value begins: an '=' (the value follows it), a '-', or a
// digit at the start of a line. The start of the image counts as the start
// of a line. False when the image ends first.
VLM_HOT bool FindValue(Place& p) {
    const uint8_t* const data = p.data;
    const int32_t size = p.size;
    for (int32_t pos = p.pos; pos < size; ++pos) {
        const uint8_t byte = data[pos];
        if (byte == '=') {
            p.pos = pos + 1;
            return true;
        }
        if (byte == '-' ||
            (IsDigit(byte) && (pos == 0 || data[pos - 1] == kCR || data[pos - 1] == kLF))) {
            p.pos = pos;
            return true;
        }
    }
    if (p.pos < size) p.pos = size;
    return false;
}

// The letters read on the cursor itself (F, T and the handle letters).
ZvErr ReadOnCursor(ReadState& state, const FormatItem& item) {
    switch (item.letter) {
        case 'F':
            return ReadFractions(state, item);
        case 'T':
            return ReadCode(state);
        case 'H':
            return ReadTextHandle(state);
        case 'M':
            return ReadStringListHandle(state);
        case 'N':
            return ReadMarkerGroups(state, item.count);
        default:
            return kZvErrNone;  // a letter that reads and stores nothing
    }
}

// One item at the place, pos on its first value.
VLM_HOT ZvErr ReadStepAt(ReadState& state, Place& p, const ReadStep& step) {
    const FormatItem& item = step.item;
    switch (step.kind) {
        case StepKind::kOneInteger:
            StoreWidth(p.dest, step.width, IntegerUnit(p));
            Advance(p);
            return kZvErrNone;
        case StepKind::kIntegers:
            ReadIntegers(p, item, step.width);
            return kZvErrNone;
        case StepKind::kSlot:
            ReadSlot(p);
            return kZvErrNone;
        case StepKind::kText:
            ReadText(p, item);
            return kZvErrNone;
        case StepKind::kBytes:
            ReadCharacters(p, item);
            return kZvErrNone;
        case StepKind::kPoints:
            ReadPointsOrRects(p, item);
            return kZvErrNone;
        case StepKind::kOneFraction: {
            float value = 0.0f;
            if (QuickFraction(p, &value)) {
                Store(p.dest, value);
                Advance(p);
                return kZvErrNone;
            }
            break;
        }
        case StepKind::kOnCursor:
        default:
            break;
    }
    state.cursor.pos = p.pos;
    state.spec.dest = p.dest;
    state.spec.packing = p.packing;
    const ZvErr err = ReadOnCursor(state, item);
    p.pos = state.cursor.pos;
    p.dest = state.spec.dest;
    p.packing = state.spec.packing;
    return err;
}

// The read loop over the steps: those made before in order (`steps`,
// `count` of them), or made from the description's format as they come.
template <bool kMade>
ZvErr ReadStepsOf(ReadState& state, const ReadStep* steps, int32_t count) {
    StreamCursor& c = state.cursor;
    StructSpec& spec = state.spec;
    Place p{c.data, c.size, c.pos, spec.dest, spec.packing};
    const char* format = spec.format;
    ZvErr err = kZvErrNone;
    for (int32_t next = 0; kMade ? next < count : *format != 0; ++next) {
        ReadStep made;
        if (!kMade) made = MakeReadStep(ParseFormatItem(format));
        const ReadStep& step = kMade ? steps[next] : made;
        if (!QuickToValue(p) && !FindValue(p)) {
            err = ReportBadValue(state.parser);
            break;
        }
        if (step.kind == StepKind::kOneInteger) {
            // The item most items are, ahead of the others' dispatch.
            StoreWidth(p.dest, step.width, IntegerUnit(p));
            Advance(p);
        } else {
            err = ReadStepAt(state, p, step);
        }
        format += step.item.length;
        if (err != kZvErrNone) break;
    }
    c.pos = p.pos;
    spec.dest = p.dest;
    spec.packing = p.packing;
    spec.format = format;
    return err;
}

}  // namespace

ZvErr ReadItems(ReadState& state, const ReadStep* steps, int32_t count) {
    return steps ? ReadStepsOf<true>(state, steps, count) : ReadStepsOf<false>(state, nullptr, 0);
}

ZvErr ReportBadValue(const Vlm_Parser& parser) {
    ShowUserMessage(parser.suites(), "Vlm_Parser::ReadStruct", kMsgErrorReadingProject);
    return kZvErrAlreadyReported;
}

void ReadState::DisposeHandles() {
    handles.ForEach([this](const MadeHandles::Made& made) {
        ZvMemHandle current = nullptr;
        std::memcpy(&current, made.first, sizeof current);
        if (current == made.second) {
            current = nullptr;
            std::memcpy(made.first, &current, sizeof current);
        }
        (void)parser.suites().memory->DisposeHandle(made.second);
    });
    handles.clear();
}

ZvErr ReadValueItem(ReadState& state, const FormatItem& item) {
    Place p{state.cursor.data, state.cursor.size, state.cursor.pos, state.spec.dest,
            state.spec.packing};
    const ZvErr err = ReadStepAt(state, p, MakeReadStep(item));
    state.cursor.pos = p.pos;
    state.spec.dest = p.dest;
    state.spec.packing = p.packing;
    return err;
}

}  // namespace vlm
