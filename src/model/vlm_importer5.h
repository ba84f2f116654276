// The importer of version-5 project files (header versions below 7).
#pragma once

#include "format/records5.h"
#include "model/vlm_importer.h"

namespace vlm {

// The version-5 record layouts, as the shared slot logic takes them
// (model/importer_slots.h).
struct Records5 {
    using File = FileRec5;
    using Proj = ProjHead5;     // what an item keeps
    using ProjRead = ProjRec5;  // what a section is read into
    using Track = TrackHead5;
    using TrackRead = TrackRec5;
    using Clip = ClipKeep5;
    using ClipRead = ClipRec5;
    // Each record has a format string and a packing table, which describe the same layout and have
    // to change together. The function names are part of what ImporterSlots expects from its
    // template argument, so Records5 and Records6 keep them identical.
    static const char* FileFormat() { return kFileRec5Format; }
    static const int32_t* FilePacking() { return kFileRec5Packing; }
    // This describes ProjRec5, the type a section is read into, not the ProjHead5 that is kept.
    // Tracks and clips follow the same split, while a file record uses FileRec5 for both purposes.
    static const char* ProjFormat() { return kProjRec5Format; }
    static const int32_t* ProjPacking() { return kProjRec5Packing; }
    static const char* TrackFormat() { return kTrackRec5Format; }
    static const int32_t* TrackPacking() { return kTrackRec5Packing; }
    static const char* ClipFormat() { return kClipRec5Format; }
    static const int32_t* ClipPacking() { return kClipRec5Packing; }
    // The shared code is one template for several versions, so it cannot name the calling class
    // itself; these strings supply that. They are plain literals and do not follow a rename of the
    // method.
    static constexpr const char* kCtxRetrieveProjectItemClipRec =
        "Vlm_Importer5::RetrieveProjectItemClipRec";
    static constexpr const char* kCtxProjectItemClipIsTrack =
        "Vlm_Importer5::ProjectItemClipIsTrack";
    static constexpr const char* kCtxRetrieveTrackClipRec = "Vlm_Importer5::RetrieveTrackClipRec";
    // Nothing is freed because a version-5 track record holds no filter list, but the function has
    // to exist to match Records6, where it does real work. If TrackHead5 ever gained a pointer to
    // memory it owns, the release would belong here.
    static void FreeTrack(Track* /*track*/) {}
};

// Binds the abstract importer slots to the version-5 layouts. The class adds no data members, so
// whatever state its methods work on lives in the base. Callers see only general record types such
// as ClipRec and TrackRec, so a record has to go back to an importer of the version that created
// it.
class Vlm_Importer5 final : public Vlm_Importer {
public:
    Vlm_Importer5(const SuiteSet* suites, uint32_t platform) : Vlm_Importer(suites, platform) {}
    // Defined in the .cpp file because its body needs ImporterSlots, which keeps that template
    // header out of everything that includes this one.
    ~Vlm_Importer5() override;

    ZvErr LoadClipRecs(StreamCursor& cursor) override;
    ZvErr AddMoreMarkersToClip(ClipRec* clip, int16_t count, ClipMarkerList* list) override;
    ZvErr ConvertNativeClipMarkersToVlmMarkers(const ClipRec* clip, std::vector<VlmMarker>* markers,
                                               bool relative) override;
    ZvErr LoadTimelineMarkers(StreamCursor& cursor) override;
    ZvErr LoadMoreTimelineMarkers(StreamCursor& cursor, std::vector<VlmMarker>* markers) override;
    ZvErr RetrieveProjectItemFolderItems(const ProjRec* item, FolderItems** out_list) override;
    ZvErr DisposeProjectItemStuff(ProjRec* item) override;
    // Returns nothing, so unlike DisposeProjectItemStuff it cannot tell the caller about a
    // failure.
    void DisposeProjectItemFolderItems(FolderItems* list) override;
    ZvErr LoadIntoNewFileRec(StreamCursor& cursor, FileRec** out_file) override;
    ZvErr RetrieveFileFilepath(const FileEntry* entry, char* buffer, int32_t size) override;
    ZvErr GetFileFileType(const FileRec* file, uint32_t* out_type) override;
    ZvErr GetFileFileID(const FileRec* file, int16_t* out_id) override;
    ZvErr LoadIntoNewProjRec(StreamCursor& cursor, ProjRec** out_item) override;
    ZvErr CreateProjectItemFolderItems(ProjRec* item) override;
    ZvErr ProjectItemIsFolder(const ProjRec* item, bool* out_is_folder) override;
    ZvErr LoadIntoNewTrackRec(StreamCursor& cursor, TrackRec** out_track, uint32_t kind,
                              int32_t index) override;
    ZvErr RetrieveProjectItemClipRec(const ProjRec* item, ClipRec** out_clip) override;
    ZvErr ProjectItemClipIsTrack(const ClipRec* clip, bool* out_is_track) override;
    ZvErr RetrieveProjectItemStartAndEnd(const TrackRec* track, int32_t* out_start,
                                         int32_t* out_end) override;
    ZvErr RetrieveProjectItemName(const ProjRec* item, char* buffer, int32_t size) override;
    ZvErr RetrieveTrackClipRec(const TrackRec* track, ClipRec** out_clip) override;
    ZvErr FileIsSequence(const FileRec* file, bool* out_is_sequence) override;
    ZvErr GetLayerIDFromRTFile(const FileRec* file, int32_t* out_layer_id) override;
    ZvErr GetClipTitle(const ClipRec* clip, char* buffer, int32_t size,
                       bool* out_has_title) override;
    ZvErr GetClipRateDirectionLockaspect(const ClipRec* clip, float* out_rate,
                                         uint8_t* out_direction, uint8_t* out_lock_aspect) override;
    ZvErr GetFileTitle(const FileRec* file, char* buffer, int32_t size,
                       bool* out_has_title) override;
    ZvErr GetClipFileID(const ClipRec* clip, int16_t* out_file_id) override;
    ZvErr GetClipFootageType(const FileRec* file, const ClipRec* clip, int32_t* out_footage_type,
                             bool audio_track) override;
    // The array bound is not enforced, since such a parameter is really a pointer. The caller has
    // to provide room for four bytes, ordered alpha, red, green, blue.
    ZvErr UpdateSolidColorForColorMattes(const FileRec* file, uint8_t argb[4]) override;
    ZvErr GetTimesFromClipAndTrack(const ClipRec* clip, const TrackRec* track, ZvTime* source_in,
                                   ZvTime* source_out, ZvTime* timeline_start, ZvTime* timeline_end,
                                   bool whole_track) override;
    ZvErr GetFootageDuration(const ClipRec* clip, ZvTime* out_duration) override;
    ZvErr ApplyEffects(const TrackRec* track, ZvLayer layer, int32_t* missing,
                       int32_t* failed) override;

    void ReleaseFileRec(FileRec* file) override;
    void ReleaseTrackRec(TrackRec* track) override;
    // Const because prefetching only hints at coming reads; an override must not change the
    // importer or the records.
    void PrefetchClipLinks(const TrackRec* track, const ClipRec* clip, int depth) const override;
    void ArrangeClipsForWalk() override;
};

}  // namespace vlm
