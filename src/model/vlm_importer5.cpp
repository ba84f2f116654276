// The version-5 importer: the shared slot logic over the version-5 layouts.
// Its timeline marker slots (4, 5) are in markers/clip_marker_loading.cpp.
#include "model/vlm_importer5.h"

#include <new>

#include "model/importer_slots.h"
#include "model/importer_versions.h"

namespace vlm {

using Slots5 = ImporterSlots<Records5>;

// The nothrow form turns a failed allocation into a null pointer instead of an exception, so a
// caller has to test the result before using it. The object comes back as its base type and
// belongs to the caller. Deleting it through that pointer still runs the version-5 destructor,
// since the base destructor is virtual.
Vlm_Importer* NewImporter5(const SuiteSet* suites, uint32_t platform) {
    return new (std::nothrow) Vlm_Importer5(suites, platform);
}

// The version's records go first, while the object is still of this version;
// the base part follows in the base destructor.
Vlm_Importer5::~Vlm_Importer5() { Slots5::DisposeRecords(*this); }

// The slot logic is static, so a step that needs the importer's own state gets it as `*this`.
// Forwarders that leave it out, such as AddMoreMarkersToClip, give the shared code nothing but
// their arguments.
ZvErr Vlm_Importer5::LoadClipRecs(StreamCursor& cursor) {
    return Slots5::LoadClipRecs(*this, cursor);
}
ZvErr Vlm_Importer5::AddMoreMarkersToClip(ClipRec* clip, int16_t count, ClipMarkerList* list) {
    return Slots5::AddMoreMarkersToClip(clip, count, list);
}
ZvErr Vlm_Importer5::ConvertNativeClipMarkersToVlmMarkers(const ClipRec* clip,
                                                          std::vector<VlmMarker>* markers,
                                                          bool relative) {
    return Slots5::ConvertNativeClipMarkersToVlmMarkers(*this, clip, markers, relative);
}
ZvErr Vlm_Importer5::RetrieveProjectItemFolderItems(const ProjRec* item, FolderItems** out_list) {
    return Slots5::RetrieveProjectItemFolderItems(item, out_list);
}
ZvErr Vlm_Importer5::DisposeProjectItemStuff(ProjRec* item) {
    return Slots5::DisposeProjectItemStuff(*this, item);
}
void Vlm_Importer5::DisposeProjectItemFolderItems(FolderItems* list) {
    Slots5::DisposeProjectItemFolderItems(list);
}
ZvErr Vlm_Importer5::LoadIntoNewFileRec(StreamCursor& cursor, FileRec** out_file) {
    return Slots5::LoadIntoNewFileRec(*this, cursor, out_file);
}
// The volume name and the file name joined.
ZvErr Vlm_Importer5::RetrieveFileFilepath(const FileEntry* entry, char* buffer, int32_t size) {
    // Both pointers are tested before `entry` is dereferenced below. `size` is not tested here but
    // handed on as it came.
    if (!entry || !buffer) {
        return ReportInvalid("Velmora Import:RetrieveFileFilepath: invalid parameters.");
    }
    // Both name parts go in whatever the file type or platform is. Version 6 differs: it looks up
    // the type first and then passes only one of the two.
    return CreateAndCleanFullPath(entry->volume_name, entry->file_name, buffer, size);
}
ZvErr Vlm_Importer5::GetFileFileType(const FileRec* file, uint32_t* out_type) {
    return Slots5::GetFileFileType(file, out_type);
}
ZvErr Vlm_Importer5::GetFileFileID(const FileRec* file, int16_t* out_id) {
    return Slots5::GetFileFileID(file, out_id);
}
ZvErr Vlm_Importer5::LoadIntoNewProjRec(StreamCursor& cursor, ProjRec** out_item) {
    return Slots5::LoadIntoNewProjRec(*this, cursor, out_item);
}
ZvErr Vlm_Importer5::CreateProjectItemFolderItems(ProjRec* item) {
    return Slots5::CreateProjectItemFolderItems(item);
}
ZvErr Vlm_Importer5::ProjectItemIsFolder(const ProjRec* item, bool* out_is_folder) {
    return Slots5::ProjectItemIsFolder(item, out_is_folder);
}
// The shared load is the whole job here. Version 6 continues after the same step by reading the
// clip's video filters from the cursor, so `kind` and `index` decide more there than in this
// forwarder.
ZvErr Vlm_Importer5::LoadIntoNewTrackRec(StreamCursor& cursor, TrackRec** out_track, uint32_t kind,
                                         int32_t index) {
    return Slots5::LoadIntoNewTrackRec(*this, cursor, out_track, kind, index);
}
ZvErr Vlm_Importer5::RetrieveProjectItemClipRec(const ProjRec* item, ClipRec** out_clip) {
    return Slots5::RetrieveProjectItemClipRec(*this, item, out_clip);
}
ZvErr Vlm_Importer5::ProjectItemClipIsTrack(const ClipRec* clip, bool* out_is_track) {
    return Slots5::ProjectItemClipIsTrack(*this, clip, out_is_track);
}
// Despite the name, the two positions are taken from a track clip record, not from a project item.
ZvErr Vlm_Importer5::RetrieveProjectItemStartAndEnd(const TrackRec* track, int32_t* out_start,
                                                    int32_t* out_end) {
    return Slots5::RetrieveProjectItemStartAndEnd(track, out_start, out_end);
}
ZvErr Vlm_Importer5::RetrieveProjectItemName(const ProjRec* item, char* buffer, int32_t size) {
    return Slots5::RetrieveProjectItemName(*this, item, buffer, size);
}
ZvErr Vlm_Importer5::RetrieveTrackClipRec(const TrackRec* track, ClipRec** out_clip) {
    return Slots5::RetrieveTrackClipRec(*this, track, out_clip);
}
ZvErr Vlm_Importer5::FileIsSequence(const FileRec* file, bool* out_is_sequence) {
    return Slots5::FileIsSequence(file, out_is_sequence);
}
ZvErr Vlm_Importer5::GetLayerIDFromRTFile(const FileRec* file, int32_t* out_layer_id) {
    return Slots5::GetLayerIDFromRTFile(file, out_layer_id);
}
ZvErr Vlm_Importer5::GetClipTitle(const ClipRec* clip, char* buffer, int32_t size,
                                  bool* out_has_title) {
    return Slots5::GetClipTitle(clip, buffer, size, out_has_title);
}
ZvErr Vlm_Importer5::GetClipRateDirectionLockaspect(const ClipRec* clip, float* out_rate,
                                                    uint8_t* out_direction,
                                                    uint8_t* out_lock_aspect) {
    // Direction and lock-aspect are both `uint8_t*`, so the compiler would accept them swapped.
    // Keep their order the same in the declaration, the definition and this call.
    return Slots5::GetClipRateDirectionLockaspect(clip, out_rate, out_direction, out_lock_aspect);
}
ZvErr Vlm_Importer5::GetFileTitle(const FileRec* file, char* buffer, int32_t size,
                                  bool* out_has_title) {
    return Slots5::GetFileTitle(file, buffer, size, out_has_title);
}
ZvErr Vlm_Importer5::GetClipFileID(const ClipRec* clip, int16_t* out_file_id) {
    return Slots5::GetClipFileID(clip, out_file_id);
}
ZvErr Vlm_Importer5::GetClipFootageType(const FileRec* file, const ClipRec* clip,
                                        int32_t* out_footage_type, bool audio_track) {
    return Slots5::GetClipFootageType(*this, file, clip, out_footage_type, audio_track);
}
// The result is exactly what the shared step leaves in `argb`. The extra case for black video
// exists only in the version-6 override.
ZvErr Vlm_Importer5::UpdateSolidColorForColorMattes(const FileRec* file, uint8_t argb[4]) {
    return Slots5::UpdateSolidColorForColorMattes(*this, file, argb);
}
ZvErr Vlm_Importer5::GetTimesFromClipAndTrack(const ClipRec* clip, const TrackRec* track,
                                              ZvTime* source_in, ZvTime* source_out,
                                              ZvTime* timeline_start, ZvTime* timeline_end,
                                              bool whole_track) {
    // The four times share one type, so a swapped pair would compile and silently exchange source
    // and timeline positions. The order is source in, source out, timeline start, timeline end.
    return Slots5::GetTimesFromClipAndTrack(*this, clip, track, source_in, source_out,
                                            timeline_start, timeline_end, whole_track);
}
ZvErr Vlm_Importer5::GetFootageDuration(const ClipRec* clip, ZvTime* out_duration) {
    return Slots5::GetFootageDuration(*this, clip, out_duration);
}
// Version-5 projects carry no host effects.
ZvErr Vlm_Importer5::ApplyEffects(const TrackRec*, ZvLayer, int32_t*, int32_t*) {
    // Success is reported without touching the layer or writing either counter. A caller that
    // reads the counters afterwards sees its own starting values, so it has to set them before the
    // call.
    return kZvErrNone;
}
void Vlm_Importer5::ReleaseFileRec(FileRec* file) { Slots5::ReleaseFile(file); }
void Vlm_Importer5::ReleaseTrackRec(TrackRec* track) { Slots5::ReleaseTrack(track); }
// There is no argument besides the importer, so the arranging works on the clips the importer
// itself holds.
void Vlm_Importer5::ArrangeClipsForWalk() { Slots5::ArrangeClipsForWalk(*this); }
// The track is ignored because a version-5 track clip has no filter list to follow. `depth` is
// passed on unchanged, so a caller can step through the depths in the same way for either version.
void Vlm_Importer5::PrefetchClipLinks(const TrackRec* /*track*/, const ClipRec* clip,
                                      int depth) const {
    Slots5::PrefetchClipLinks(clip, depth);
}

}  // namespace vlm
