// The importer of version-6 project files (header version 7). Its records are
// those of format/records6.h; beyond version 5 it reads each video track
// clip's host-effect filters and applies them to the clip's layer.
#pragma once

#include <cstdint>
#include <vector>

#include "format/records6.h"
#include "format/video_filter_list.h"
#include "model/vlm_importer.h"

namespace vlm {

// The version-6 record layouts, as the shared slot logic takes them
// (model/importer_slots.h).
struct Records6 {
    using File = FileRec6;
    using Proj = ProjHead6;       // what an item keeps
    using ProjRead = ProjRec6;    // what a section is read into
    using Track = TrackKeep6;     // what a track clip keeps
    using TrackRead = TrackRec6;  // what a section is read into
    using Clip = ClipKeep6;       // what a clip keeps
    using ClipRead = ClipRec6;    // what a section is read into
    static const char* FileFormat() { return kFileRec6Format; }
    static const int32_t* FilePacking() { return kFileRec6Packing; }
    static const char* ProjFormat() { return kProjRec6Format; }
    static const int32_t* ProjPacking() { return kProjRec6Packing; }
    static const char* TrackFormat() { return kTrackRec6Format; }
    static const int32_t* TrackPacking() { return kTrackRec6Packing; }
    static const char* ClipFormat() { return kClipRec6Format; }
    static const int32_t* ClipPacking() { return kClipRec6Packing; }
    static constexpr const char* kCtxRetrieveProjectItemClipRec =
        "Vlm_Importer6::RetrieveProjectItemClipRec";
    static constexpr const char* kCtxProjectItemClipIsTrack =
        "Vlm_Importer6::ProjectItemClipIsTrack";
    static constexpr const char* kCtxRetrieveTrackClipRec = "Vlm_Importer6::RetrieveTrackClipRec";
    // A track clip record owns its video filter list.
    static void FreeTrack(Track* track) {
        FreeVideoFilterList(track->video_filters);
        track->video_filters = nullptr;
    }
};

class Vlm_Importer6 : public Vlm_Importer {
public:
    Vlm_Importer6(const SuiteSet* suites, uint32_t platform);

    ~Vlm_Importer6() override;                                                                // 0
    ZvErr LoadClipRecs(StreamCursor& cursor) override;                                        // 1
    ZvErr AddMoreMarkersToClip(ClipRec* clip, int16_t count, ClipMarkerList* list) override;  // 2
    ZvErr ConvertNativeClipMarkersToVlmMarkers(const ClipRec* clip, std::vector<VlmMarker>* markers,
                                               bool relative) override;  // 3
    ZvErr LoadTimelineMarkers(StreamCursor& cursor) override;            // 4
    ZvErr LoadMoreTimelineMarkers(StreamCursor& cursor,
                                  std::vector<VlmMarker>* markers) override;  // 5
    ZvErr RetrieveProjectItemFolderItems(const ProjRec* item,
                                         FolderItems** out_list) override;                    // 6
    ZvErr DisposeProjectItemStuff(ProjRec* item) override;                                    // 7
    void DisposeProjectItemFolderItems(FolderItems* list) override;                           // 8
    ZvErr LoadIntoNewFileRec(StreamCursor& cursor, FileRec** out_file) override;              // 9
    ZvErr RetrieveFileFilepath(const FileEntry* entry, char* buffer, int32_t size) override;  // 10
    ZvErr GetFileFileType(const FileRec* file, uint32_t* out_type) override;                  // 11
    ZvErr GetFileFileID(const FileRec* file, int16_t* out_id) override;                       // 12
    ZvErr LoadIntoNewProjRec(StreamCursor& cursor, ProjRec** out_item) override;              // 13
    ZvErr CreateProjectItemFolderItems(ProjRec* item) override;                               // 14
    ZvErr ProjectItemIsFolder(const ProjRec* item, bool* out_is_folder) override;             // 15
    ZvErr LoadIntoNewTrackRec(StreamCursor& cursor, TrackRec** out_track, uint32_t kind,
                              int32_t index) override;                                   // 16
    ZvErr RetrieveProjectItemClipRec(const ProjRec* item, ClipRec** out_clip) override;  // 17
    ZvErr ProjectItemClipIsTrack(const ClipRec* clip, bool* out_is_track) override;      // 18
    ZvErr RetrieveProjectItemStartAndEnd(const TrackRec* track, int32_t* out_start,
                                         int32_t* out_end) override;                          // 19
    ZvErr RetrieveProjectItemName(const ProjRec* item, char* buffer, int32_t size) override;  // 20
    ZvErr RetrieveTrackClipRec(const TrackRec* track, ClipRec** out_clip) override;           // 21
    ZvErr FileIsSequence(const FileRec* file, bool* out_is_sequence) override;                // 22
    ZvErr GetLayerIDFromRTFile(const FileRec* file, int32_t* out_layer_id) override;          // 23
    ZvErr GetClipTitle(const ClipRec* clip, char* buffer, int32_t size,
                       bool* out_has_title) override;  // 24
    ZvErr GetClipRateDirectionLockaspect(const ClipRec* clip, float* out_rate,
                                         uint8_t* out_direction,
                                         uint8_t* out_lock_aspect) override;  // 25
    ZvErr GetFileTitle(const FileRec* file, char* buffer, int32_t size,
                       bool* out_has_title) override;                         // 26
    ZvErr GetClipFileID(const ClipRec* clip, int16_t* out_file_id) override;  // 27
    ZvErr GetClipFootageType(const FileRec* file, const ClipRec* clip, int32_t* out_footage_type,
                             bool audio_track) override;                                  // 28
    ZvErr UpdateSolidColorForColorMattes(const FileRec* file, uint8_t argb[4]) override;  // 29
    ZvErr GetTimesFromClipAndTrack(const ClipRec* clip, const TrackRec* track, ZvTime* source_in,
                                   ZvTime* source_out, ZvTime* timeline_start, ZvTime* timeline_end,
                                   bool whole_track) override;                     // 30
    ZvErr GetFootageDuration(const ClipRec* clip, ZvTime* out_duration) override;  // 31
    ZvErr ApplyEffects(const TrackRec* track, ZvLayer layer, int32_t* missing,
                       int32_t* failed) override;  // 32

    void ReleaseFileRec(FileRec* file) override;
    void ReleaseTrackRec(TrackRec* track) override;
    void PrefetchClipLinks(const TrackRec* track, const ClipRec* clip, int depth) const override;
    void ArrangeClipsForWalk() override;

    // ---- Video filters (effects/). ----
    // Finds the filter sections after a track clip record and keeps its
    // host-effect filters in the record's video filter list.
    ZvErr LoadTrackVideoFilters(StreamCursor& cursor, TrackRec* track, uint32_t kind,
                                int32_t index);
    // Reads the filters of one record, one after another, into `list`.
    ZvErr LoadTrackVideoFilters_p(StreamCursor& cursor, TrackRec* track, uint32_t kind,
                                  int32_t index, VideoFilterList* list);
    // Reads one host-effect filter's descriptor and keyframe data and appends
    // its entry to `list`.
    ZvErr LoadZVVideoFilter(StreamCursor& cursor, TrackRec* track, VideoFilterList* list);
    // Applies one installed effect to a layer and sets its keyframes.
    ZvErr ApplyEffect_p(const TrackRec* track, ZvLayer layer, ZvEffectRef effect,
                        const ParamKeyframeList* keyframes);
    // True when `tag` ends the filter sections of a record of (kind, index).
    static bool IsTrackEndTag(uint32_t tag, uint32_t kind, int32_t index);

private:
    // Reads one "LLMMMM" entry at the cursor and appends its marker.
    ZvErr AppendTimelineMarkerEntry(StreamCursor& cursor, std::vector<VlmMarker>* markers);
};

}  // namespace vlm
