/*
 * Parses ';'-ended fields by moving one shared cursor: the number reader scans on a local
 * position, stores it back, then has SkipPast drop the rest of the field, so its output is written
 * only when a ';' exists.
 */
#include "effects/descriptor_text.h"

namespace vlm {

bool SkipPast(StreamCursor& cursor, uint8_t c) {
    while (cursor.pos < cursor.size) {
        if (cursor.data[cursor.pos++] == c) return true;
    }
    return false;
}

bool ReadNumberField(StreamCursor& cursor, int32_t* out_value) {
    int32_t p = cursor.pos;
    const int32_t end = cursor.size;
    auto at = [&](int32_t i) { return cursor.data[i]; };
    auto is_blank = [](uint8_t b) {
        return b == ' ' || b == '\t' || b == '\r' || b == '\n' || b == '\v' || b == '\f';
    };
    while (p < end && at(p) != ';' && is_blank(at(p))) ++p;
    bool negative = false;
    if (p < end && (at(p) == '+' || at(p) == '-')) {
        negative = at(p) == '-';
        ++p;
    }
    uint32_t value = 0;
    while (p < end && at(p) >= '0' && at(p) <= '9') {
        value = value * 10u + static_cast<uint32_t>(at(p) - '0');
        ++p;
    }
    // Unsigned negation keeps the wrap defined: "-5;" gives 4294967291, stored as -5.
    if (negative) value = 0u - value;
    cursor.pos = p;
    if (!SkipPast(cursor, ';')) return false;
    *out_value = static_cast<int32_t>(value);
    return true;
}

}  // namespace vlm
