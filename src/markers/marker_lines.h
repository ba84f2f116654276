// Helpers of the marker loaders.
#pragma once

#include <cstdint>

#include "format/stream_cursor.h"
#include "model/importer_types.h"

namespace vlm {

// Reads up to `count` marker time lines (the leading decimal digits of each
// line) from the cursor into `times`, stopping at the end of the image; the
// entries that the image does not hold are left out (and read as 0).
void ReadMarkerTimes(StreamCursor& cursor, int32_t count, ClipMarkerList& times);

// A zeroed marker with the number k written as its first text.
VlmMarker NumberedMarker(int k, int32_t time_value, uint32_t time_scale);

}  // namespace vlm
