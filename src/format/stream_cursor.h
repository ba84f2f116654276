// The parse position over a file image. The image has no terminating byte:
// every scan is bounded by `size`.
#pragma once

#include <cstdint>

namespace vlm {

struct StreamCursor {
    const uint8_t* data = nullptr;
    int32_t pos = 0;
    int32_t size = 0;

    bool AtEnd() const { return pos >= size; }
    // The byte at pos; callers check AtEnd() first.
    uint8_t Peek() const { return data[pos]; }
};

}  // namespace vlm
