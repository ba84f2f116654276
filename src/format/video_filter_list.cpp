#include "format/video_filter_list.h"

namespace vlm {

void FreeVideoFilterList(VideoFilterList* list) {
    if (!list) return;
    for (VideoFilterEntry& entry : *list) {
        delete entry.keyframes;
        entry.keyframes = nullptr;
    }
    delete list;
}

}  // namespace vlm
