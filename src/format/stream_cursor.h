// The parse position over a file image. The image has no terminating byte:
// every scan is bounded by `size`.
#pragma once

#include <cstdint>

namespace vlm {

class TagIndex;

struct StreamCursor {
    const uint8_t* data = nullptr;
    int32_t pos = 0;
    int32_t size = 0;
    // The tags of this image, found once (format/tag_index.h); null, or an
    // index of other bytes, and the tag search walks the bytes itself.
    const TagIndex* tags = nullptr;

    bool AtEnd() const { return pos >= size; }
    // The byte at pos; callers check AtEnd() first.
    uint8_t Peek() const { return data[pos]; }
};

}  // namespace vlm
