// What the records point to beyond their own fields: the lists that loading
// attaches to a record after it is read (a folder's children, a clip's extra
// marker times, a version-6 clip's video filters). The records of both
// versions hold them, and the importer's containers own them.
#pragma once

#include <cstdint>
#include <vector>

namespace vlm {

// Version-specific records, reached through the importer's slots only; each
// version casts them to its own layout.
struct FileRec;
struct ProjRec;
struct TrackRec;
struct ClipRec;

using FolderItems = std::vector<ProjRec*>;    // children of a folder item
using ClipMarkerList = std::vector<int32_t>;  // extra marker times of a clip

// One parameter keyframe of a host effect.
struct ParamKeyframe {
    int32_t time_value = 0;
    uint32_t time_scale = 0;
    int32_t host_param_type = 0;
    uint8_t value[32] = {};
    int32_t host_param_index = 0;
};
using ParamKeyframeList = std::vector<ParamKeyframe>;

// One host-effect filter of a version-6 track clip.
struct VideoFilterEntry {
    int32_t file_id = 0;                     // low 16 bits: the FileEntry that names the effect
    ParamKeyframeList* keyframes = nullptr;  // owned
    // False when a value of it is no finite number: the host takes no such
    // value, so the effect is not applied.
    bool readable = true;
};
using VideoFilterList = std::vector<VideoFilterEntry>;

}  // namespace vlm
