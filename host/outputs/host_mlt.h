// The host composition as MLT XML: what the open editors and melt (MLT 7)
// read, written from the host's tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "outputs/text_buffer.h"
#include "state/host_state.h"

namespace zvh {

// A layer's span in whole output frames, [begin, begin + count), in one of
// the groups of tracks that the export packs separately.
struct TrackSpan {
    int64_t begin = 0;
    int64_t count = 0;
};

// The groups of tracks that the export packs apart, bottom to top in its
// file: video shown; solids whose video is off (kept for their names and
// markers); files with neither picture nor sound on; sound.
enum TrackGroup : int32_t {
    kVideoTracks = 0,
    kHiddenTracks = 1,
    kMutedTracks = 2,
    kSoundTracks = 3,
    kTrackGroups = 4
};
// The group of a layer whose source is a footage, placeholder or solid item.
TrackGroup TrackGroupOf(const Layer& layer, const Item& source);

// Packs spans given from the bottom of the stack up into tracks: each goes
// into the lowest track above every track that holds a span overlapping it
// (track 0 when none does). Spans with a count below 1 get -1. O(n log n).
std::vector<int32_t> PackTracks(const std::vector<TrackSpan>& spans);

// The first composition as an MLT document; file_name is what the report's
// "export" names. False when the project has no composition. Records the
// export in state.exported.
bool MltDocument(HostState& state, const std::string& file_name, TextBuffer* out);

}  // namespace zvh
