// The records and entries that the importer's containers hold.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "zelvane/zv_types.h"
#include "format/project_records.h"
#include "format/record_links.h"

namespace vlm {


// The track clip list's element.
struct TrackClipEntry {
    TrackRec* track = nullptr;  // owned
    bool audio_track = false;
    // The clip record that the track's clip ID named when the track was
    // loaded. The clip map does not change after loading, so this is the
    // record that a lookup at any later time gives.
    const ClipRec* clip = nullptr;
};

// The scale of a clip's time. `named` is the scale the computation takes (the
// clip's time scale, or the project timebase where the clip's times are in
// it); it stands when it is positive. A clip without footage duration (-1)
// has its times in the project timebase, which stands in for a named scale
// of 0 or less. Otherwise 0: the time has no scale, and the operation that
// wanted it refuses the file (message 3), so that no time without a positive
// scale reaches the host.
constexpr uint32_t ClipTimeScale(int32_t named, int32_t clip_duration, int32_t timebase) {
    if (named > 0) return static_cast<uint32_t>(named);
    if (clip_duration == -1 && timebase > 0) return static_cast<uint32_t>(timebase);
    return 0;
}

// One marker as it goes to the host: a 1344-byte block of four texts.
constexpr int kMarkerBlockSize = 1344;
constexpr int kMarkerText1Offset = 0, kMarkerText1Size = 64;
constexpr int kMarkerText2Offset = 64, kMarkerText2Size = 1024;
constexpr int kMarkerText3Offset = 1088, kMarkerText3Size = 128;
constexpr int kMarkerText4Offset = 1216, kMarkerText4Size = 128;

// `value` in decimal into a text of `size` bytes, terminated, as "%d" writes
// it (cut to size - 1 characters).
inline void WriteDecimal(char* text, int size, int32_t value) {
    char digits[16];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value);
    size_t n = static_cast<size_t>(r.ptr - digits);
    if (size <= 0) return;
    if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
    std::memcpy(text, digits, n);
    text[n] = '\0';
}

struct VlmMarker {
    uint8_t block[kMarkerBlockSize] = {};
    int32_t time_value = 0;
    uint32_t time_scale = 0;

    char* text(int n) {  // n from 1 to 4
        static const int offsets[4] = {kMarkerText1Offset, kMarkerText2Offset, kMarkerText3Offset,
                                       kMarkerText4Offset};
        return reinterpret_cast<char*>(block + offsets[n - 1]);
    }
};

// The footage table's key: a path and a layer ID (-2 whole file, -1 vector
// still, else the layer of a layered image document).
constexpr int kPathSize = 260;
struct FootageKey {
    char path[kPathSize] = {};
    int32_t layer_id = -2;
};
// Path without regard to letter case (U_stricmp), then layer ID.
struct FootageKeyLess {
    bool operator()(const FootageKey& a, const FootageKey& b) const;
};
// The footage table's own key: the same path and layer ID, the path a text
// of its own length that lives in the importer's name blocks as long as the
// table does (a lookup's key may point to any text that outlives the lookup).
// A path is at most kPathSize - 1 bytes and ends with its zero, as U_CopyString
// into a FootageKey leaves it.
struct FootageTableKey {
    const char* path = "";
    int32_t layer_id = -2;
};
// The footage table looks keys up by hash: equal keys are those of which
// neither is FootageKeyLess than the other (U_stricmp of the paths is 0 and
// the layer IDs are the same). The hash folds ASCII letters and counts every
// byte of 0x80 and above alike, so that any two paths that letter-case
// comparison calls equal hash alike, whatever the code page.
struct FootageKeyHash {
    size_t operator()(const FootageTableKey& key) const;
};
struct FootageKeyEqual {
    bool operator()(const FootageTableKey& a, const FootageTableKey& b) const;
};
using FootageTable = std::unordered_map<FootageTableKey, ZvItem, FootageKeyHash, FootageKeyEqual>;

// What a file entry keeps of the file's "FDAT" section: its frame.
struct FileFrame {
    int32_t rect[4] = {};  // left, top, right, bottom
};

// The file map's value.
struct FileEntry {
    FileRec* file = nullptr;  // owned, freed by the importer's version
    FileFrame data;
    // The file's volume name: "" when it has none (a Windows project reads
    // none), else a text of the importer's that lives as long as it does.
    // Most files have none, and those that have one mostly share it.
    const char* volume_name = "";
    // The file's name (at most 255 bytes): "" when it has none, else a text
    // of the importer's of its own length that lives as long as it does.
    const char* file_name = "";
    // The footage table's entry that the footage or layer step last found or
    // made under this file's key. The table never drops or moves an entry
    // while the importer lives (a later item of the same key takes the
    // entry's value), so a clip of the file whose key has the same bytes and
    // layer ID as that entry's gets the entry's value: the table's answer for
    // that key, without a lookup.
    const FootageTable::value_type* footage_node = nullptr;
};

// Footage types of GetClipFootageType.
enum FootageType : int32_t {
    kFootageOther = -1,
    kFootageSolid = 0,
    kFootageStartsLate = 1,
    kFootageAudioLike = 2,
    kFootageVideoLike = 3,
    kFootageKind3Plain = 4,
};

}  // namespace vlm
