// The importer's base part: construction, the release of what the base owns,
// the release of the project item tree, and the choice of the version.
#include "model/vlm_importer.h"

#include <cstddef>
#include <new>

#include "model/importer_versions.h"

namespace vlm {

Vlm_Importer::Vlm_Importer(const SuiteSet* suites, uint32_t platform)
    : suites_(suites), platform_(platform) {}

// The versions have released their records by now; what is left are the
// containers themselves.
Vlm_Importer::~Vlm_Importer() { DisposeBase(); }

void Vlm_Importer::DisposeBase() {
    footage_table_.clear();
    FolderItems().swap(project_items_);
    std::vector<VlmMarker>().swap(timeline_markers_);
    std::vector<TrackClipEntry>().swap(track_clips_);
    clip_map_.clear();
    file_map_.clear();
}

// Children first, depth first, in list order: the same order as a recursive
// walk, but with the pending levels on an explicit stack, so that folders
// nested many thousands deep cannot exhaust the call stack.
void Vlm_Importer::DisposeProjectItems(FolderItems* list) {
    if (!list) return;
    struct Level {
        FolderItems* items;
        std::size_t next;
        ProjRec* owner;  // the folder item whose children these are; null at the top
    };
    try {
        std::vector<Level> stack;
        stack.push_back(Level{list, 0, nullptr});
        while (!stack.empty()) {
            Level& level = stack.back();
            if (level.next >= level.items->size()) {
                FolderItems* done = level.items;
                ProjRec* owner = level.owner;
                stack.pop_back();
                if (owner) {
                    DisposeProjectItemFolderItems(done);
                    (void)DisposeProjectItemStuff(owner);
                }
                continue;
            }
            ProjRec* item = (*level.items)[level.next++];
            if (!item) continue;
            FolderItems* children = nullptr;
            if (RetrieveProjectItemFolderItems(item, &children) == kZvErrNone && children) {
                stack.push_back(Level{children, 0, item});
                continue;
            }
            (void)DisposeProjectItemStuff(item);
        }
    } catch (const std::bad_alloc&) {
        // The walk's own stack could not grow: what it had not reached is
        // left behind rather than ending the process from a destructor.
    }
}

Vlm_Importer* CreateImporter(int32_t header_version, const SuiteSet* suites, uint32_t platform) {
    if (header_version >= 7) return NewImporter6(suites, platform);
    return NewImporter5(suites, platform);
}

}  // namespace vlm
