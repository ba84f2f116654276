// Ownership of a track clip's video filter list: the list owns each entry's
// keyframe list.
#pragma once

#include <memory>

#include "format/record_links.h"

namespace vlm {

// Frees every entry's keyframe list, then the list; null is ignored.
void FreeVideoFilterList(VideoFilterList* list);

struct VideoFilterListDeleter {
    void operator()(VideoFilterList* list) const { FreeVideoFilterList(list); }
};
using OwnedVideoFilterList = std::unique_ptr<VideoFilterList, VideoFilterListDeleter>;

}  // namespace vlm
