// Section tags of the timeline's tracks.
#include <charconv>
#include <cstring>

#include "format/file_types.h"

namespace vlm {

uint32_t BuildTrackTag(uint32_t kind, int32_t index) {
    const char* prefix = nullptr;
    if (kind == kTrackKindVideo) {
        prefix = "TRK";
    } else if (kind == kTrackKindSuper) {
        prefix = "TS";
    } else if (kind == kTrackKindAudio) {
        prefix = "TA";
    } else {
        return FourCC("TRAK");
    }
    // The prefix and the index in decimal, as "%s%d" writes them.
    char name[24] = {};
    size_t length = std::strlen(prefix);
    std::memcpy(name, prefix, length);
    const std::to_chars_result r = std::to_chars(name + length, name + sizeof name - 1, index);
    length = static_cast<size_t>(r.ptr - name);
    return PackFourCC(name, length < 4 ? length : 4u);
}

}  // namespace vlm
