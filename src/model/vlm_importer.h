// The importer: one object per import that loads the project into its
// containers and builds it in the host. Vlm_Importer5 and Vlm_Importer6
// implement the 33 virtual operations for their file versions; everything
// else is shared and lives here.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "format/stream_cursor.h"
#include "importer_types.h"
#include "model/clip_map.h"
#include "model/file_map.h"
#include "model/record_blocks.h"
#include "model/walk_blocks.h"
#include "services/suite_set.h"

namespace vlm {

class Vlm_Importer {
public:
    Vlm_Importer(const SuiteSet* suites, uint32_t platform);

    // ---- The 33 slots, in their fixed order. ----
    virtual ~Vlm_Importer();                                                          // 0
    virtual ZvErr LoadClipRecs(StreamCursor& cursor) = 0;                             // 1
    virtual ZvErr AddMoreMarkersToClip(ClipRec* clip, int16_t count,
                                       ClipMarkerList* list) = 0;                     // 2
    virtual ZvErr ConvertNativeClipMarkersToVlmMarkers(const ClipRec* clip,
                                                       std::vector<VlmMarker>* markers,
                                                       bool relative) = 0;            // 3
    virtual ZvErr LoadTimelineMarkers(StreamCursor& cursor) = 0;                      // 4
    virtual ZvErr LoadMoreTimelineMarkers(StreamCursor& cursor,
                                          std::vector<VlmMarker>* markers) = 0;       // 5
    virtual ZvErr RetrieveProjectItemFolderItems(const ProjRec* item,
                                                 FolderItems** out_list) = 0;         // 6
    virtual ZvErr DisposeProjectItemStuff(ProjRec* item) = 0;                         // 7
    virtual void DisposeProjectItemFolderItems(FolderItems* list) = 0;                // 8
    virtual ZvErr LoadIntoNewFileRec(StreamCursor& cursor, FileRec** out_file) = 0;   // 9
    virtual ZvErr RetrieveFileFilepath(const FileEntry* entry, char* buffer,
                                       int32_t size) = 0;                             // 10
    virtual ZvErr GetFileFileType(const FileRec* file, uint32_t* out_type) = 0;       // 11
    virtual ZvErr GetFileFileID(const FileRec* file, int16_t* out_id) = 0;            // 12
    virtual ZvErr LoadIntoNewProjRec(StreamCursor& cursor, ProjRec** out_item) = 0;   // 13
    virtual ZvErr CreateProjectItemFolderItems(ProjRec* item) = 0;                    // 14
    virtual ZvErr ProjectItemIsFolder(const ProjRec* item, bool* out_is_folder) = 0;  // 15
    virtual ZvErr LoadIntoNewTrackRec(StreamCursor& cursor, TrackRec** out_track,
                                      uint32_t kind, int32_t index) = 0;              // 16
    virtual ZvErr RetrieveProjectItemClipRec(const ProjRec* item, ClipRec** out_clip) = 0;  // 17
    virtual ZvErr ProjectItemClipIsTrack(const ClipRec* clip, bool* out_is_track) = 0; // 18
    virtual ZvErr RetrieveProjectItemStartAndEnd(const TrackRec* track, int32_t* out_start,
                                                 int32_t* out_end) = 0;               // 19
    virtual ZvErr RetrieveProjectItemName(const ProjRec* item, char* buffer,
                                          int32_t size) = 0;                          // 20
    virtual ZvErr RetrieveTrackClipRec(const TrackRec* track, ClipRec** out_clip) = 0;  // 21
    virtual ZvErr FileIsSequence(const FileRec* file, bool* out_is_sequence) = 0;     // 22
    virtual ZvErr GetLayerIDFromRTFile(const FileRec* file, int32_t* out_layer_id) = 0;  // 23
    virtual ZvErr GetClipTitle(const ClipRec* clip, char* buffer, int32_t size,
                               bool* out_has_title) = 0;                              // 24
    virtual ZvErr GetClipRateDirectionLockaspect(const ClipRec* clip, float* out_rate,
                                                 uint8_t* out_direction,
                                                 uint8_t* out_lock_aspect) = 0;       // 25
    virtual ZvErr GetFileTitle(const FileRec* file, char* buffer, int32_t size,
                               bool* out_has_title) = 0;                              // 26
    virtual ZvErr GetClipFileID(const ClipRec* clip, int16_t* out_file_id) = 0;       // 27
    virtual ZvErr GetClipFootageType(const FileRec* file, const ClipRec* clip,
                                     int32_t* out_footage_type, bool audio_track) = 0;  // 28
    virtual ZvErr UpdateSolidColorForColorMattes(const FileRec* file,
                                                 uint8_t argb[4]) = 0;                // 29
    virtual ZvErr GetTimesFromClipAndTrack(const ClipRec* clip, const TrackRec* track,
                                           ZvTime* source_in, ZvTime* source_out,
                                           ZvTime* timeline_start, ZvTime* timeline_end,
                                           bool whole_track) = 0;                     // 30
    virtual ZvErr GetFootageDuration(const ClipRec* clip, ZvTime* out_duration) = 0;  // 31
    virtual ZvErr ApplyEffects(const TrackRec* track, ZvLayer layer, int32_t* missing,
                               int32_t* failed) = 0;                                  // 32

    // ---- Release of records that loading made but did not keep (not slots:
    // they follow the 33). A null record is ignored. ----
    virtual void ReleaseFileRec(FileRec* file) = 0;
    virtual void ReleaseTrackRec(TrackRec* track) = 0;

    // A hint for the layer walk, which calls it for the clips ahead: asks the
    // processor for what a track clip's records point to (the clip's extra
    // markers, version 6: the track clip's filters), `depth` steps down that
    // chain, each once the step before it may have arrived (0 first). The
    // records themselves are asked for already. Reads nothing that it does
    // not need to find the next step and changes nothing; by default it does
    // nothing.
    virtual void PrefetchClipLinks(const TrackRec* track, const ClipRec* clip, int depth) const {
        (void)track;
        (void)clip;
        (void)depth;
    }

    // Before the layer walk: lays the clip records out for the walk, so that
    // they can go as it passes them (ImporterSlots::ArrangeClipsForWalk). By
    // default it does nothing.
    virtual void ArrangeClipsForWalk() {}

    // ---- Loading (model/). ----
    ZvErr LoadProject(StreamCursor& cursor);
    ZvErr LoadFileRecs(StreamCursor& cursor);
    ZvErr LoadProjectItems(StreamCursor& cursor, FolderItems* list);
    ZvErr LoadTrack(StreamCursor& cursor, uint32_t kind, int32_t index);
    ZvErr LoadClipMarkers(StreamCursor& cursor);  // markers/
    // Releases every item of the list and, through folders, their children.
    void DisposeProjectItems(FolderItems* list);

    // ---- Building (build/, markers/). ----
    ZvErr NewCompAndMasterFolder(const char* name, ZvItem target);
    ZvErr AddFootageToPWp(ZvItem folder, const FolderItems* items);
    ZvErr AddFootageItemToPWp(ZvItem folder, const ClipRec* clip, ZvItem* out_item);
    ZvErr CreatePlaceholder(const char* path, const ZvTime* duration, ZvFootage* out_footage);
    ZvErr ConvertTrackClipsToLayers();
    ZvErr UpdateSolidDimensionsForColorMattes(const FileEntry* entry, int32_t* width,
                                              int32_t* height);
    ZvErr HandleTimeAndDimensionStretch(const ClipRec* clip, ZvLayer layer,
                                        const ZvTime* in_point, const ZvTime* out_point);
    ZvErr StretchLayerToFitComp(ZvLayer layer, uint8_t lock_aspect);
    ZvErr SetLayerTime(int32_t which, ZvLayer layer, const ZvTime* time);
    ZvErr SetClipLayerTimes(const ClipRec* clip, const TrackRec* track, ZvLayer layer,
                            ZvItem footage_item, int32_t footage_type, ZvTime* out_in_point,
                            ZvTime* out_out_point, ZvTime* out_end_time);
    ZvErr UpdateLatestClipEnd(ZvLayer layer, int32_t footage_type, const ZvTime* out_point,
                              const ZvTime* end_time);
    ZvErr SetCompDurationToLatestClipEnd();
    ZvErr AddMarkersToLayer(ZvLayer layer, const std::vector<VlmMarker>& markers);
    ZvErr AddTimelineMarkersToComp();
    ZvErr FinishImport();
    bool IsVectorStillFileType(uint32_t file_type) const;

    // ---- Names and paths (build/). ----
    ZvErr CreateAndCleanFullPath(const char* folder, const char* file_name, char* out,
                                 int32_t out_size);
    ZvErr CleanItemName(char* name, char separator, int32_t size);
    ZvErr CleanAndTruncItemname(const char* source, char* destination, int32_t size);
    ZvErr TextHandleToSingleString(ZvMemHandle handle, uint32_t size, char* destination);

    // What the marker budget starts from before the file's own share: room
    // for one clip's full list of 32,767 markers and more.
    static constexpr uint64_t kMarkerBudgetAllowance = 64ull << 20;

    // ---- State (read by tests too). ----
    const SuiteSet& suites() const { return *suites_; }
    uint32_t platform() const { return platform_; }
    int32_t timebase() const { return project_settings_.timebase; }
    const ProjectSettingsRec& project_settings() const { return project_settings_; }
    const VideoSettingsRec& video_settings() const { return video_settings_; }
    const FileMap& file_map() const { return file_map_; }
    const ClipMap& clip_map() const { return clip_map_; }
    const std::vector<TrackClipEntry>& track_clips() const { return track_clips_; }
    const std::vector<VlmMarker>& timeline_markers() const { return timeline_markers_; }
    const FolderItems& project_items() const { return project_items_; }
    const FootageTable& footage_table() const { return footage_table_; }
    ZvComp composition() const { return composition_; }
    ZvItem master_folder() const { return master_folder_; }

protected:
    // The shared slot logic of the versions (model/importer_slots.h).
    template <class Records>
    friend struct ImporterSlots;

    // Fields in their fixed order.
    const SuiteSet* suites_;
    uint32_t platform_;
    ZvComp composition_ = nullptr;
    ZvItem master_folder_ = nullptr;
    ProjectSettingsRec project_settings_{};
    VideoSettingsRec video_settings_{};
    FileMap file_map_;
    ClipMap clip_map_;
    std::vector<TrackClipEntry> track_clips_;
    std::vector<VlmMarker> timeline_markers_;
    // Bytes of marker blocks that the import may still hand to the host. A
    // clip's markers go onto every layer made of it, and a short list of
    // times can stand for 32,767 markers, so a small file could otherwise
    // make the host hold markers without end; the budget keeps them in
    // proportion to the file (LoadProject adds twice its size).
    uint64_t marker_budget_ = kMarkerBudgetAllowance;
    FolderItems project_items_;
    FootageTable footage_table_;

    // State of one layer walk.
    // The blocks that the records of each kind come from (model/record_blocks.h).
    mutable RecordBlocks file_blocks_;
    mutable RecordBlocks clip_blocks_;
    mutable RecordBlocks track_blocks_;
    mutable RecordBlocks item_blocks_;
    // The file entries' volume names and file names.
    RecordBlocks name_blocks_;
    // The footage table's paths.
    RecordBlocks footage_paths_;
    // The clip records in the order of the layer walk, once it begins.
    WalkBlocks walk_clips_;

    ZvCompRef walk_comp_ref_ = nullptr;
    ZvTime latest_clip_end_{0, 600};

    // Frees what the base owns; the versions free their records first.
    void DisposeBase();

private:
    class TrackLookahead;  // project_loader.cpp
};

// Creates the importer of a header version: 7 and above version 6, else 5.
// Returns null when memory runs out.
Vlm_Importer* CreateImporter(int32_t header_version, const SuiteSet* suites, uint32_t platform);

}  // namespace vlm
