// A realistic Velmora project of N timeline clips, deterministic for a seed:
// files of every kind, nested bins, every track kind, clip and timeline
// markers, video filters with keyframes (version 6), and the media manifest
// and effects catalog that zvhost needs to import it.
#pragma once

#include <cstdint>
#include <string>

namespace vljgen {

struct GeneratorOptions {
    int version = 5;       // 5 or 6
    int32_t clips = 1000;  // timeline clips (one clip record each)
    uint64_t seed = 1;
    bool double_byte = false;     // names in code page 932, part of them double-byte
    int32_t marker_percent = 20;  // clips with numbered markers
    int32_t list_percent = 10;    // clips with a further marker list
    int32_t filter_percent = 12;  // version 6: video clips with filters
};

struct GeneratedProject {
    std::string text;          // the project file
    std::string media_json;    // --media manifest
    std::string effects_json;  // --effects catalog
    // What was made, for the summary line.
    int32_t files = 0, clips = 0, bins = 0, tracks = 0, filters = 0, clip_markers = 0,
            timeline_markers = 0;
};

GeneratedProject GenerateProject(const GeneratorOptions& options);

}  // namespace vljgen
