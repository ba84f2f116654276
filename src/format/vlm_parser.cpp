// The tag search, the value search and the line helpers of the reader.
#include "format/vlm_parser.h"

#include <cstring>

#include "zelvane/zelvcore1.h"
#include "format/four_cc.h"
#include "format/packing.h"
#include "format/project_records.h"
#include "format/records5.h"
#include "format/records6.h"
#include "format/tag_index.h"
#include "format/text_scan.h"
#include "format/value_readers.h"
#include "services/suite_set.h"
#include "services/user_messages.h"

namespace vlm {

namespace {

// The cursor and result of a tag the index found.
ZvErr TakeTag(const SuiteSet& suites, const TagEntry& tag, StreamCursor& cursor, uint32_t& code) {
    cursor.pos = tag.end;
    switch (tag.kind) {
        case TagKind::kFound:
            code = tag.code;
            return kZvErrNone;
        case TagKind::kMalformed:
            ShowUserMessage(suites, "Vlm_Parser::GetNextTag", kMsgErrorReadingProject);
            return kZvErrAlreadyReported;
        case TagKind::kCutShort:
        default:
            return kZvEndOfData;
    }
}

const TagIndex* IndexOf(const StreamCursor& cursor) {
    return cursor.tags && cursor.tags->Covers(cursor.data, cursor.size) ? cursor.tags : nullptr;
}

}  // namespace

ZvErr Vlm_Parser::GetNextTag(StreamCursor& cursor, uint32_t& code) const {
    code = 0;
    if (cursor.pos < 0) cursor.pos = 0;
    if (const TagIndex* index = IndexOf(cursor)) {
        TagEntry tag;
        size_t next = 0;
        if (!index->Find(cursor.pos, &tag, &next)) {
            cursor.pos = cursor.size;
            return kZvEndOfData;
        }
        return TakeTag(suites(), tag, cursor, code);
    }
    return WalkToNextTag(cursor, code);
}

ZvErr Vlm_Parser::WalkToNextTag(StreamCursor& cursor, uint32_t& code) const {
    code = 0;
    if (cursor.pos < 0) cursor.pos = 0;
    const SuiteSet& set = suites();
    if (!set.HasLeadBytes()) {
        // Every byte begins a character: the first '[' opens the tag.
        ScanTo(cursor, '[');
    } else {
        // One forward walk from the search start, a character at a time: a
        // '[' opens a tag only where a character begins and it is not itself
        // a lead byte, as a walk from the start to each '[' would find.
        int32_t character_start = cursor.pos;
        for (; !cursor.AtEnd(); ++cursor.pos) {
            if (cursor.pos != character_start) continue;  // second byte of a pair
            const uint8_t byte = cursor.Peek();
            const bool is_lead = set.IsLeadByte(byte);
            character_start = cursor.pos + (is_lead ? 2 : 1);
            if (byte == '[' && !is_lead) break;
        }
    }
    if (cursor.AtEnd()) {
        cursor.pos = cursor.size;
        return kZvEndOfData;
    }
    const TagEntry tag = ReadTagAt(cursor.data, cursor.size, cursor.pos);
    return TakeTag(set, tag, cursor, code);
}

ZvErr Vlm_Parser::FindTagWithPrefix(StreamCursor& cursor, uint16_t prefix, uint32_t* code) const {
    *code = 0;
    if (cursor.pos < 0) cursor.pos = 0;
    if (const TagIndex* index = IndexOf(cursor)) {
        TagEntry found;
        int32_t start = 0;
        if (!index->FindFirst(
                cursor.pos, [prefix](uint32_t c) { return (c >> 16) == prefix; }, &found,
                &start)) {
            cursor.pos = cursor.size;
            return kZvEndOfData;
        }
        const ZvErr err = TakeTag(suites(), found, cursor, *code);
        if (err == kZvErrNone) cursor.pos = start;
        return err;
    }
    for (;;) {
        const int32_t mark = cursor.pos;
        const ZvErr err = WalkToNextTag(cursor, *code);
        if (err != kZvErrNone) return err;
        if ((*code >> 16) == prefix) {
            cursor.pos = mark;
            return kZvErrNone;
        }
    }
}

ZvErr Vlm_Parser::FindSection(StreamCursor& cursor, uint32_t tag) const {
    if (cursor.pos < 0) cursor.pos = 0;
    if (const TagIndex* index = IndexOf(cursor)) {
        TagEntry found;
        if (!index->FindCode(cursor.pos, tag, &found)) {
            cursor.pos = cursor.size;
            return kZvEndOfData;
        }
        uint32_t code = 0;
        return TakeTag(suites(), found, cursor, code);
    }
    uint32_t code = 0;
    do {
        const ZvErr err = WalkToNextTag(cursor, code);
        if (err != kZvErrNone) return err;
    } while (code != tag);
    return kZvErrNone;
}

namespace {

// The fixed record descriptions: constant, and checked when the plug-in is
// built, so a read of one needs no second check (the records read most come
// first). Their items are parsed once, on the first read of any of them.
struct Description {
    const char* format;
    const int32_t* packing;
};
const Description kChecked[] = {
    {kClipRec5Format, kClipRec5Packing},
    {kClipRec6Format, kClipRec6Packing},
    {kTrackRec5Format, kTrackRec5Packing},
    {kTrackRec6Format, kTrackRec6Packing},
    {kProjRec5Format, kProjRec5Packing},
    {kProjRec6Format, kProjRec6Packing},
    {kFileRec5Format, kFileRec5Packing},
    {kFileRec6Format, kFileRec6Packing},
    {kFileDataFormat, kFileDataPacking},
    {kName256Format, kName256Packing},
    {kName32Format, kName32Packing},
    {kCountFormat, kCountPacking},
    {kClipIdFormat, kClipIdPacking},
    {kTimelineMarkerEntry6Format, kTimelineMarkerEntry6Packing},
    {kTimelineRec5Format, kTimelineRec5Packing},
    {kTimelineRec6Format, kTimelineRec6Packing},
    {kHeaderFormat, kHeaderPacking},
    {kProjectSettingsFormat, kProjectSettingsPacking},
    {kVideoSettingsFormat, kVideoSettingsPacking},
};
constexpr size_t kCheckedCount = sizeof kChecked / sizeof kChecked[0];

// A description's items in order; count -1 when it has more than fit (it is
// then parsed as it is read, like any other).
constexpr int32_t kMaxCompiledItems = 64;
struct CompiledDescription {
    int32_t count = 0;
    ReadStep items[kMaxCompiledItems];
};

const CompiledDescription* CompiledFor(size_t index) {
    struct Table {
        CompiledDescription descriptions[kCheckedCount];
        Table() {
            for (size_t d = 0; d < kCheckedCount; ++d) {
                CompiledDescription& c = descriptions[d];
                for (const char* f = kChecked[d].format; *f != 0;) {
                    const FormatItem item = ParseFormatItem(f);
                    if (c.count == kMaxCompiledItems || item.length <= 0) {
                        c.count = -1;
                        break;
                    }
                    c.items[c.count++] = MakeReadStep(item);
                    f += item.length;
                }
            }
        }
    };
    static const Table kTable;
    const CompiledDescription& c = kTable.descriptions[index];
    return c.count < 0 ? nullptr : &c;
}

// The index of a fixed description in kChecked; kCheckedCount for any other.
size_t CheckedDescriptionIndex(const char* format, const int32_t* packing) {
    for (size_t i = 0; i < kCheckedCount; ++i) {
        if (kChecked[i].format == format && kChecked[i].packing == packing) return i;
    }
    return kCheckedCount;
}

}  // namespace

ZvErr Vlm_Parser::ReadStruct(StreamCursor& cursor, uint32_t tag, StructSpec& spec) const {
    // A description that would store outside its record is the caller's
    // fault, not the file's: refuse it before anything moves.
    const size_t checked =
        spec.dest != nullptr ? CheckedDescriptionIndex(spec.format, spec.packing) : kCheckedCount;
    const bool prechecked = checked != kCheckedCount;
    if (!prechecked && (CheckDescription(spec.format, spec.packing) != DescriptionCheck::kOk ||
                        (spec.dest == nullptr && CountFormatUnits(spec.format) != 0))) {
        U_ReportFailedVerification(0, __LINE__, 0,
                                   "Velmora Import:ReadStruct: invalid format description.");
        return kZvErrBadParameter;
    }
    if ((cursor.data == nullptr && cursor.size > 0) || cursor.size < 0) {
        U_ReportFailedVerification(0, __LINE__, 0, "Velmora Import:ReadStruct: invalid parameter.");
        return kZvErrBadParameter;
    }
    if (cursor.pos < 0) cursor.pos = 0;

    if (tag != 0) {
        const ZvErr err = FindSection(cursor, tag);
        if (err != kZvErrNone) return err;
        SkipLineEnd(cursor);
    }

    ReadState state(*this, cursor, spec);
    const CompiledDescription* compiled = prechecked ? CompiledFor(checked) : nullptr;
    const ZvErr err = compiled ? ReadItems(state, compiled->items, compiled->count)
                               : ReadItems(state, nullptr, 0);
    // The values stay, but the handles a failed read made go back.
    if (err != kZvErrNone) state.DisposeHandles();
    return err;
}

void SkipToNextLine(StreamCursor& cursor) { SkipLineEnd(cursor); }

bool StartsCharacterAt(const uint8_t* text, int32_t offset) {
    if (text == nullptr || offset < 0) return false;
    int32_t i = 0;
    while (i < offset) i += IsLeadByte(text[i]) ? 2 : 1;
    return i == offset && !IsLeadByte(text[offset]);
}

int32_t ReadLeadingDigits(StreamCursor& cursor) {
    if (cursor.pos < 0) cursor.pos = 0;
    uint32_t value = 0;
    for (; !cursor.AtEnd() && IsDigit(cursor.Peek()); ++cursor.pos) {
        value = value * 10u + static_cast<uint32_t>(cursor.Peek() - '0');
    }
    int32_t result;  // wraps modulo 2^32 like every number of the file
    std::memcpy(&result, &value, sizeof result);
    return result;
}

}  // namespace vlm
