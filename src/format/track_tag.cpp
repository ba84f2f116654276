// Section tags of the timeline's tracks.
#include <cstdio>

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
    char name[24] = {};
    const int length = std::snprintf(name, sizeof name, "%s%d", prefix, static_cast<int>(index));
    const size_t used = length < 0 ? 0 : (length < 4 ? static_cast<size_t>(length) : 4u);
    return PackFourCC(name, used);
}

}  // namespace vlm
