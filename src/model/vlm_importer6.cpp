// The version-6 importer: the shared slot logic over the version-6 layouts,
// and the slots in which version 6 differs. Its timeline marker slots (4, 5)
// are in markers/timeline_markers6.cpp, its video filters and effects in
// effects/.
#include "model/vlm_importer6.h"

#include <new>

#include "format/file_types.h"
#include "model/importer_slots.h"
#include "model/importer_versions.h"

namespace vlm {

using Slots6 = ImporterSlots<Records6>;

// As with version 5, a failed allocation gives null rather than an exception, and the caller owns
// the object returned.
Vlm_Importer* NewImporter6(const SuiteSet* suites, uint32_t platform) {
    return new (std::nothrow) Vlm_Importer6(suites, platform);
}

Vlm_Importer6::Vlm_Importer6(const SuiteSet* suites, uint32_t platform)
    : Vlm_Importer(suites, platform) {}

// The version's records go first (each track clip record with its filters
// and their keyframes), while the object is still of this version; the base
// part follows in the base destructor.
Vlm_Importer6::~Vlm_Importer6() { Slots6::DisposeRecords(*this); }

// Slots6 is a separate instantiation of the shared template, so a call that looks the same as in
// version 5 reads and keeps the version-6 record types.
ZvErr Vlm_Importer6::LoadClipRecs(StreamCursor& cursor) {
    return Slots6::LoadClipRecs(*this, cursor);
}
ZvErr Vlm_Importer6::AddMoreMarkersToClip(ClipRec* clip, int16_t count, ClipMarkerList* list) {
    return Slots6::AddMoreMarkersToClip(clip, count, list);
}
ZvErr Vlm_Importer6::ConvertNativeClipMarkersToVlmMarkers(const ClipRec* clip,
                                                          std::vector<VlmMarker>* markers,
                                                          bool relative) {
    return Slots6::ConvertNativeClipMarkersToVlmMarkers(*this, clip, markers, relative);
}
ZvErr Vlm_Importer6::RetrieveProjectItemFolderItems(const ProjRec* item, FolderItems** out_list) {
    return Slots6::RetrieveProjectItemFolderItems(item, out_list);
}
ZvErr Vlm_Importer6::DisposeProjectItemStuff(ProjRec* item) {
    return Slots6::DisposeProjectItemStuff(*this, item);
}
void Vlm_Importer6::DisposeProjectItemFolderItems(FolderItems* list) {
    Slots6::DisposeProjectItemFolderItems(list);
}
ZvErr Vlm_Importer6::LoadIntoNewFileRec(StreamCursor& cursor, FileRec** out_file) {
    return Slots6::LoadIntoNewFileRec(*this, cursor, out_file);
}

// By platform and file type: generated media, editor modules and Windows
// projects take the file name, Mac projects the volume name; any other
// platform leaves the caller's (empty) buffer.
ZvErr Vlm_Importer6::RetrieveFileFilepath(const FileEntry* entry, char* buffer, int32_t size) {
    // This has to come first, because the type lookup below already reads `entry->file`.
    if (!entry || !buffer) {
        return ReportInvalid("Velmora Import:RetrieveFileFilepath: invalid parameters.");
    }
    uint32_t type = 0;
    // A failed lookup returns before anything is written to `buffer`, since without the type there
    // is no way to choose between the two names.
    const ZvErr err = GetFileFileType(entry->file, &type);
    if (err != kZvErrNone) return err;
    // The type tests come before the Mac branch on purpose. A synthetic file in a Mac project
    // therefore takes its file name here and never reaches the volume-name case.
    if (IsFootageTypeIgnored(type) || IsSyntheticFileType(type) || platform_ == kPlatformWindows) {
        return CreateAndCleanFullPath("", entry->file_name, buffer, size);
    }
    if (platform_ == kPlatformMac)
        return CreateAndCleanFullPath(entry->volume_name, "", buffer, size);
    // Success does not prove that a path was written. On a platform that is neither Windows nor
    // Mac the buffer is untouched, so the caller has to clear it beforehand and check it
    // afterwards.
    return kZvErrNone;
}

ZvErr Vlm_Importer6::GetFileFileType(const FileRec* file, uint32_t* out_type) {
    return Slots6::GetFileFileType(file, out_type);
}
ZvErr Vlm_Importer6::GetFileFileID(const FileRec* file, int16_t* out_id) {
    return Slots6::GetFileFileID(file, out_id);
}
ZvErr Vlm_Importer6::LoadIntoNewProjRec(StreamCursor& cursor, ProjRec** out_item) {
    return Slots6::LoadIntoNewProjRec(*this, cursor, out_item);
}
ZvErr Vlm_Importer6::CreateProjectItemFolderItems(ProjRec* item) {
    return Slots6::CreateProjectItemFolderItems(item);
}
ZvErr Vlm_Importer6::ProjectItemIsFolder(const ProjRec* item, bool* out_is_folder) {
    return Slots6::ProjectItemIsFolder(item, out_is_folder);
}

// The record, then the clip's video filters unless it lies on an audio track.
ZvErr Vlm_Importer6::LoadIntoNewTrackRec(StreamCursor& cursor, TrackRec** out_track, uint32_t kind,
                                         int32_t index) {
    // The record has to be loaded first: the filters are attached to it, and their sections come
    // after it in the stream.
    const ZvErr err = Slots6::LoadIntoNewTrackRec(*this, cursor, out_track, kind, index);
    // One exit serves two cases. A failed load returns its error, and an audio clip returns the
    // success already held in `err`, leaving the cursor where the record load put it.
    if (err != kZvErrNone || IsAudioTrack(kind, index)) return err;
    // `*out_track` is read only now that the load has succeeded. An error while reading filters
    // becomes the result of the whole call, even though the record itself was loaded.
    return LoadTrackVideoFilters(cursor, *out_track, kind, index);
}

ZvErr Vlm_Importer6::RetrieveProjectItemClipRec(const ProjRec* item, ClipRec** out_clip) {
    return Slots6::RetrieveProjectItemClipRec(*this, item, out_clip);
}
ZvErr Vlm_Importer6::ProjectItemClipIsTrack(const ClipRec* clip, bool* out_is_track) {
    return Slots6::ProjectItemClipIsTrack(*this, clip, out_is_track);
}
ZvErr Vlm_Importer6::RetrieveProjectItemStartAndEnd(const TrackRec* track, int32_t* out_start,
                                                    int32_t* out_end) {
    return Slots6::RetrieveProjectItemStartAndEnd(track, out_start, out_end);
}
ZvErr Vlm_Importer6::RetrieveProjectItemName(const ProjRec* item, char* buffer, int32_t size) {
    return Slots6::RetrieveProjectItemName(*this, item, buffer, size);
}
ZvErr Vlm_Importer6::RetrieveTrackClipRec(const TrackRec* track, ClipRec** out_clip) {
    return Slots6::RetrieveTrackClipRec(*this, track, out_clip);
}
ZvErr Vlm_Importer6::FileIsSequence(const FileRec* file, bool* out_is_sequence) {
    return Slots6::FileIsSequence(file, out_is_sequence);
}
ZvErr Vlm_Importer6::GetLayerIDFromRTFile(const FileRec* file, int32_t* out_layer_id) {
    return Slots6::GetLayerIDFromRTFile(file, out_layer_id);
}
ZvErr Vlm_Importer6::GetClipTitle(const ClipRec* clip, char* buffer, int32_t size,
                                  bool* out_has_title) {
    return Slots6::GetClipTitle(clip, buffer, size, out_has_title);
}
ZvErr Vlm_Importer6::GetClipRateDirectionLockaspect(const ClipRec* clip, float* out_rate,
                                                    uint8_t* out_direction,
                                                    uint8_t* out_lock_aspect) {
    return Slots6::GetClipRateDirectionLockaspect(clip, out_rate, out_direction, out_lock_aspect);
}
ZvErr Vlm_Importer6::GetFileTitle(const FileRec* file, char* buffer, int32_t size,
                                  bool* out_has_title) {
    return Slots6::GetFileTitle(file, buffer, size, out_has_title);
}
ZvErr Vlm_Importer6::GetClipFileID(const ClipRec* clip, int16_t* out_file_id) {
    return Slots6::GetClipFileID(clip, out_file_id);
}
ZvErr Vlm_Importer6::GetClipFootageType(const FileRec* file, const ClipRec* clip,
                                        int32_t* out_footage_type, bool audio_track) {
    return Slots6::GetClipFootageType(*this, file, clip, out_footage_type, audio_track);
}

// As version 5 for colour mattes; black video is opaque black.
ZvErr Vlm_Importer6::UpdateSolidColorForColorMattes(const FileRec* file, uint8_t argb[4]) {
    // The shared step runs first so that the black case below has the last word on `argb`. If it
    // fails, the type is not looked up at all.
    const ZvErr err = Slots6::UpdateSolidColorForColorMattes(*this, file, argb);
    if (err != kZvErrNone) return err;
    uint32_t type = 0;
    const ZvErr type_err = GetFileFileType(file, &type);
    if (type_err != kZvErrNone) return type_err;
    if (type == kTypeBlack) {
        // Alpha comes first, so black video ends as 255, 0, 0, 0. Any other type keeps what the
        // shared step left in the array.
        argb[0] = 255;
        argb[1] = 0;
        argb[2] = 0;
        argb[3] = 0;
    }
    return kZvErrNone;
}

ZvErr Vlm_Importer6::GetTimesFromClipAndTrack(const ClipRec* clip, const TrackRec* track,
                                              ZvTime* source_in, ZvTime* source_out,
                                              ZvTime* timeline_start, ZvTime* timeline_end,
                                              bool whole_track) {
    return Slots6::GetTimesFromClipAndTrack(*this, clip, track, source_in, source_out,
                                            timeline_start, timeline_end, whole_track);
}
ZvErr Vlm_Importer6::GetFootageDuration(const ClipRec* clip, ZvTime* out_duration) {
    return Slots6::GetFootageDuration(*this, clip, out_duration);
}
void Vlm_Importer6::ReleaseFileRec(FileRec* file) { Slots6::ReleaseFile(file); }
// Records6::FreeTrack gives the shared logic the means to free a track clip's filter list. It also
// sets the pointer to null, so a second call on the same record would not see the old list.
void Vlm_Importer6::ReleaseTrackRec(TrackRec* track) { Slots6::ReleaseTrack(track); }
void Vlm_Importer6::ArrangeClipsForWalk() { Slots6::ArrangeClipsForWalk(*this); }
// Besides the clip's extra markers, the track clip's filters: the list, its
// entries, then each filter's keyframe list and the entry of the file that
// names its effect, then the keyframes.
void Vlm_Importer6::PrefetchClipLinks(const TrackRec* track, const ClipRec* clip, int depth) const {
    // Done at every depth and ahead of the early returns, so a clip without a track or without
    // filters still gets its own links prefetched.
    Slots6::PrefetchClipLinks(clip, depth);
    if (!track) return;
    // The cast is unchecked and relies on the track record having been created by this importer as
    // a TrackKeep6. A record of another version would be read with the wrong layout.
    const VideoFilterList* filters = reinterpret_cast<const TrackKeep6*>(track)->video_filters;
    if (!filters) return;
    // Each depth follows pointers that the previous depth asked for, so callers should go upwards
    // from 0 and leave time in between. Here only the list's address is used; reading its contents
    // now would wait on the very memory being requested.
    if (depth == 0) {
        PrefetchLine(filters);
        return;
    }
    if (depth == 1) {
        // Calling `data()` reads the list object requested at depth 0. Only the start of the entry
        // array is asked for, so a long list is not covered completely.
        PrefetchLine(filters->data());
        return;
    }
    // Depths 2 and 3 share this loop, which reads the entries requested at depth 1. For any larger
    // depth neither branch matches and the loop has no effect.
    for (const VideoFilterEntry& filter : *filters) {
        if (depth == 2) {
            PrefetchLine(filter.keyframes);
            // Keeps the low 16 bits and reads them as signed, to match the 16-bit ids that key the
            // file map. For example, low bits of 0xFFFF give -1, and 0x0005 gives 5.
            const int16_t file_id = static_cast<int16_t>(static_cast<uint16_t>(filter.file_id));
            // An id with no entry in the map gives null and is skipped, so a filter naming an
            // unknown file does no harm here.
            if (const FileEntry* e = file_map_.Peek(file_id)) PrefetchLine(e->file_name);
        } else if (depth == 3 && filter.keyframes) {
            // `data()` dereferences the keyframe list, which is why this branch tests for null
            // while depth 2 only passed the address on. By now the list object should have arrived
            // from that earlier request.
            PrefetchLine(filter.keyframes->data());
        }
    }
}

}  // namespace vlm
