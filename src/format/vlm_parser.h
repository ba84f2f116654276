// The tag stream reader: finds sections by their tags and reads their values
// into records by format and packing descriptions.
#pragma once

#include <cstdint>

#include "services/lead_byte.h"
#include "zelvane/zv_types.h"
#include "stream_cursor.h"
#include "description_cursor.h"

namespace vlm {

class SuiteSet;

class Vlm_Parser {
public:
    explicit Vlm_Parser(const SuiteSet& suites) : suites_(&suites) {}

    // Finds the next tag at or after pos; code is 0 unless the result is 0.
    // Results: 0, kZvEndOfData, 1 (malformed tag, reported).
    ZvErr GetNextTag(StreamCursor& cursor, uint32_t& code) const;

    // The same search as a walk over the bytes, whether or not the cursor
    // has a tag index (the index's answers are this walk's).
    ZvErr WalkToNextTag(StreamCursor& cursor, uint32_t& code) const;

    // Moves the cursor past the next tag `tag` (the same as GetNextTag until
    // it gives that code, or fails).
    ZvErr FindSection(StreamCursor& cursor, uint32_t tag) const;

    // GetNextTag again and again from pos until a tag whose code's first two
    // characters are `prefix` ("TA", "TS"): kZvErrNone with its code, and
    // pos where the search that found it started; else the first failure of
    // those searches, as GetNextTag gives it.
    ZvErr FindTagWithPrefix(StreamCursor& cursor, uint16_t prefix, uint32_t* code) const;

    // Finds the next section with `tag` (0: read at pos) and reads one value
    // per unit of spec.format into spec.dest.
    ZvErr ReadStruct(StreamCursor& cursor, uint32_t tag, StructSpec& spec) const;

    const SuiteSet& suites() const { return *suites_; }

private:
    const SuiteSet* suites_;
};

// Moves past the rest of the line: up to CR or LF, then one CR, then one LF.
void SkipToNextLine(StreamCursor& cursor);

// True when byte `offset` of text begins a character of the ANSI code page
// (a walk from the start of text). The tag search uses a forward walk of its
// own with the same result.
bool StartsCharacterAt(const uint8_t* text, int32_t offset);

// The run of decimal digits at pos as a number (no sign; none gives 0), as the
// marker time lists write them. Leaves pos after the digits.
int32_t ReadLeadingDigits(StreamCursor& cursor);

}  // namespace vlm
