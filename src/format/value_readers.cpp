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

// Stores the low bits of an integer in the letter's width.
void StoreInteger(uint8_t* at, char letter, int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    switch (letter) {
        case 'B':
        case 'C':
            Store(at, static_cast<uint8_t>(bits & 0xFFu));
            break;
        case 'S':
            Store(at, static_cast<uint16_t>(bits & 0xFFFFu));
            break;
        default:
            Store(at, value);
            break;
    }
}

// One integer at pos: the value of a B, I, L or S unit (0 for an empty one
// at a CR), stored in the letter's width; the cursor past the value.
void ReadOneIntegerAt(StreamCursor& c, char letter, uint8_t* dest) {
    int32_t integer = 0;
    if (!ByteIs(c, kCR)) {
        const bool negative = ByteIs(c, '-');
        if (negative) ++c.pos;
        if (!TakePlainInteger(c, kCR, ',', &integer)) {
            NumberText text;
            TakeText(c, kCR, ',', text);
            integer = ConvertInteger(text.bytes, text.length);
        }
        if (negative) integer = static_cast<int32_t>(0u - static_cast<uint32_t>(integer));
    }
    CloseValue(c);
    StoreInteger(dest, letter, integer);
}

// B, F, I, L, S: a repeat or an array of numbers.
ZvErr ReadNumbers(ReadState& state, const FormatItem& item) {
    StreamCursor& c = state.cursor;
    StructSpec& spec = state.spec;
    if (item.letter != 'F') {
        // Integers, each on its own line or after a ',': the loop below for
        // these letters, without its fraction branches. Once a line has ended
        // at a CR, the rest are 0.
        const int32_t step = LetterWidth(item.letter);
        bool line_ended = false;
        for (int32_t i = 0; i < item.count; ++i) {
            if (ByteIs(c, kCR)) line_ended = true;
            uint8_t* at = item.array ? spec.dest + static_cast<ptrdiff_t>(i) * step : spec.dest;
            if (line_ended) {
                CloseValue(c);
                StoreInteger(at, item.letter, 0);
            } else {
                ReadOneIntegerAt(c, item.letter, at);
            }
            if (!item.array) {
                AdvanceUnit(spec);
                if (i + 1 < item.count &&
                    !(ByteIs(c, '-') || (!c.AtEnd() && IsDigit(c.Peek())))) {
                    SkipPastNextEquals(c);
                }
            }
        }
        if (item.array) AdvanceUnit(spec);
        return kZvErrNone;
    }
    const int32_t width = LetterWidth(item.letter);
    bool line_ended = false;
    for (int32_t i = 0; i < item.count; ++i) {
        if (ByteIs(c, kCR)) line_ended = true;
        int32_t integer = 0;
        float fraction = 0.0f;
        if (!line_ended) {
            const bool negative = ByteIs(c, '-');
            if (negative) ++c.pos;
            if (item.letter == 'F') {
                NumberText text;
                TakeText(c, kCR, ',', text);
                fraction = ConvertFraction(text.bytes, text.length);
                if (negative) fraction = -fraction;
            } else {
                if (!TakePlainInteger(c, kCR, ',', &integer)) {
                    NumberText text;
                    TakeText(c, kCR, ',', text);
                    integer = ConvertInteger(text.bytes, text.length);
                }
                if (negative) integer = static_cast<int32_t>(0u - static_cast<uint32_t>(integer));
            }
        }
        CloseValue(c);
        uint8_t* at = item.array ? spec.dest + static_cast<ptrdiff_t>(i) * width : spec.dest;
        if (item.letter == 'F') {
            Store(at, fraction);
        } else {
            StoreInteger(at, item.letter, integer);
        }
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

// C with a repeat count: one byte-sized number per line.
ZvErr ReadCharacters(ReadState& state, const FormatItem& item) {
    StreamCursor& c = state.cursor;
    StructSpec& spec = state.spec;
    bool line_ended = false;
    for (int32_t i = 0; i < item.count; ++i) {
        if (ByteIs(c, kCR)) line_ended = true;
        int32_t value = 0;
        if (!line_ended && !TakePlainInteger(c, kCR, kCR, &value)) {
            NumberText text;
            TakeText(c, kCR, kCR, text);
            value = ConvertInteger(text.bytes, text.length);
        }
        if (i + 1 < item.count) {
            if (ByteIs(c, kCR)) SkipLineEnd(c);
            if (c.AtEnd() || !IsDigit(c.Peek())) SkipPastNextEquals(c);
        }
        StoreInteger(spec.dest, 'C', value);
        AdvanceUnit(spec);
    }
    CloseValue(c);
    return kZvErrNone;
}

// C[n]: the rest of the line as text. At most n - 1 characters are kept so
// that the terminating zero stays inside the field; the bytes of a longer
// text that were not kept are not consumed.
ZvErr ReadText(ReadState& state, const FormatItem& item) {
    StreamCursor& c = state.cursor;
    StructSpec& spec = state.spec;
    const int32_t capacity = item.count;
    if (capacity > 0) {
        std::memset(spec.dest, 0, static_cast<size_t>(capacity));
        if (!c.AtEnd() && c.Peek() != kCR) {
            const int32_t most = capacity - 1 < c.size - c.pos ? capacity - 1 : c.size - c.pos;
            const void* cr = std::memchr(c.data + c.pos, kCR, static_cast<size_t>(most));
            const int32_t length =
                cr ? static_cast<int32_t>(static_cast<const uint8_t*>(cr) - (c.data + c.pos))
                   : most;
            std::memcpy(spec.dest, c.data + c.pos, static_cast<size_t>(length));
            c.pos += length;
        }
    }
    AdvanceUnit(spec);
    CloseValue(c);
    return kZvErrNone;
}

// P and R: points and rectangles, components separated by ',' or line ends.
ZvErr ReadPointsOrRects(ReadState& state, const FormatItem& item) {
    StreamCursor& c = state.cursor;
    StructSpec& spec = state.spec;
    const int32_t components = item.letter == 'P' ? 2 : 4;
    for (int32_t e = 0; e < item.count; ++e) {
        uint8_t* element =
            item.array ? spec.dest + static_cast<ptrdiff_t>(e) * components * 4 : spec.dest;
        for (int32_t k = 0; k < components; ++k) {
            int32_t value = 0;
            if (!TakePlainInteger(c, ',', kCR, &value)) {
                NumberText text;
                TakeText(c, ',', kCR, text);
                value = ConvertInteger(text.bytes, text.length);
            }
            Store(element + k * 4, value);
            CloseValue(c);
        }
        if (!item.array) AdvanceUnit(spec);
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

// O, W, Y, Z: slots filled at run time; the line is skipped.
ZvErr ReadSlot(ReadState& state) {
    void* none = nullptr;
    Store(state.spec.dest, none);
    ScanToNear(state.cursor, kCR);
    SkipLineEnd(state.cursor);
    AdvanceUnit(state.spec);
    return kZvErrNone;
}

}  // namespace

void ReadOneInteger(StreamCursor& c, char letter, uint8_t* dest) {
    ReadOneIntegerAt(c, letter, dest);
}

ZvErr ReportBadValue(const Vlm_Parser& parser) {
    ShowUserMessage(parser.suites(), "Vlm_Parser::ReadStruct", kMsgErrorReadingProject);
    return kZvErrAlreadyReported;
}

void ReadState::DisposeHandles() {
    for (const auto& made : handles) {
        ZvMemHandle current = nullptr;
        std::memcpy(&current, made.first, sizeof current);
        if (current == made.second) {
            current = nullptr;
            std::memcpy(made.first, &current, sizeof current);
        }
        (void)parser.suites().memory->DisposeHandle(made.second);
    }
    handles.clear();
}

ZvErr ReadValueItem(ReadState& state, const FormatItem& item) {
    switch (item.letter) {
        case 'B':
        case 'F':
        case 'I':
        case 'L':
        case 'S':
            return ReadNumbers(state, item);
        case 'C':
            return item.array ? ReadText(state, item) : ReadCharacters(state, item);
        case 'P':
        case 'R':
            return ReadPointsOrRects(state, item);
        case 'T':
            return ReadCode(state);
        case 'H':
            return ReadTextHandle(state);
        case 'M':
            return ReadStringListHandle(state);
        case 'N':
            return ReadMarkerGroups(state, item.count);
        case 'O':
        case 'W':
        case 'Y':
        case 'Z':
            return ReadSlot(state);
        default:
            return kZvErrNone;  // a letter that reads and stores nothing
    }
}

}  // namespace vlm
