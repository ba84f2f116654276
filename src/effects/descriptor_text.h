// Scanning helpers for the descriptor text of host-effect filters: fields end
// at ';' and every scan stops at the end of the image.
#pragma once

#include <cstdint>

#include "format/stream_cursor.h"

namespace vlm {

// Moves pos past the next `c`; false, with pos at the end, when there is none.
bool SkipPast(StreamCursor& cursor, uint8_t c);

// Reads the text up to the next ';' as a decimal number (blanks, an optional
// sign, digits up to the first other byte; wraps modulo 2 to the 32nd) and
// moves past the ';'. False, with pos at the end, when there is no ';'.
bool ReadNumberField(StreamCursor& cursor, int32_t* out_value);

}  // namespace vlm
