/*
 * Stands in for a loaded project: the Add methods copy a test's values into deques and put
 * pointers to those copies, cast to the importer's record types, into the containers of the base
 * class. When a build step walks these containers it passes the pointers back to the slots, which
 * cast them to the fakes again and answer from their fields. Clips are referred to by the index
 * that AddClip returns, so a clip must be added before a track clip or item that uses it is looked
 * up. The destructor empties the containers again before the base class sees them.
 */
#include "fake_importer.h"

#include <cstring>

namespace vlm_test {

using vlm::ClipRec;
using vlm::FileRec;
using vlm::ProjRec;
using vlm::TrackRec;

namespace {

// The records that the slots hand around are the fakes themselves.
const FakeFile* AsFile(const FileRec* f) { return reinterpret_cast<const FakeFile*>(f); }
// Holds only for pointers that came from clip_rec; the bytes of a real clip record would be
// misread. The same goes for the other casts and their Add methods.
const FakeClip* AsClip(const ClipRec* c) { return reinterpret_cast<const FakeClip*>(c); }
const FakeTrack* AsTrack(const TrackRec* t) { return reinterpret_cast<const FakeTrack*>(t); }
const FakeItem* AsItem(const ProjRec* p) { return reinterpret_cast<const FakeItem*>(p); }

// Cuts text that is too long and still succeeds: "beach" into 4 bytes gives "bea" and the
// terminator.
ZvErr CopyText(const std::string& text, char* buffer, int32_t size) {
    // Checked before the size is cast: a size of 0 would become a huge count once 1 is taken from
    // the unsigned value.
    if (buffer == nullptr || size <= 0) return 3;
    std::strncpy(buffer, text.c_str(), static_cast<size_t>(size) - 1);
    // strncpy writes no terminator when the text fills the count.
    buffer[size - 1] = 0;
    return 0;
}

}  // namespace

FakeImporter::FakeImporter(const vlm::SuiteSet* suites, uint32_t platform)
    : Vlm_Importer(suites, platform) {}

FakeImporter::~FakeImporter() {
    // Nothing of the containers is owned by the base: empty them before it runs.
    for (auto& entry : file_map_) entry.second.file = nullptr;
    // The entries point into the deques of this class, which are destroyed after this body but
    // before the base destructor runs. Anything left here would reach the base as a dangling
    // pointer.
    file_map_.clear();
    clip_map_.clear();
    track_clips_.clear();
    project_items_.clear();
}

// Nothing is checked, so a test can pass zero or negative values on to the build step that must
// refuse them.
void FakeImporter::SetTimeline(int32_t width, int32_t height, int32_t timebase,
                               int32_t frame_rate) {
    video_settings_.frame_width = width;
    video_settings_.frame_height = height;
    video_settings_.frame_rate = frame_rate;
    project_settings_.timebase = timebase;
}

// A second file with the same id replaces the map entry, while the earlier record stays in the
// deque.
void FakeImporter::AddFile(int16_t id, const FakeFile& file) {
    files_.push_back(file);
    vlm::FileEntry entry;
    entry.file = reinterpret_cast<FileRec*>(&files_.back());
    std::memcpy(entry.data.rect, file.rect, sizeof file.rect);
    // Taken from the stored copy, not from the argument, which may be a temporary.
    entry.file_name = files_.back().file_name.c_str();
    file_map_[id] = entry;
}

int32_t FakeImporter::AddClip(const FakeClip& clip) {
    clips_.push_back(clip);
    return static_cast<int32_t>(clips_.size() - 1);
}

// The index is not checked and must be one that AddClip returned.
ClipRec* FakeImporter::clip_rec(int32_t index) {
    return reinterpret_cast<ClipRec*>(&clips_[static_cast<size_t>(index)]);
}

// Start and end count ticks of the timeline's timebase: at 30, a start of 30 and an end of 120
// mean second 1 to second 4. Whether the track is audio is kept in the entry, not in the record.
void FakeImporter::AddTrackClip(int32_t clip, int32_t start, int32_t end, bool audio) {
    tracks_.push_back(FakeTrack{clip, start, end});
    vlm::TrackClipEntry entry;
    entry.track = reinterpret_cast<TrackRec*>(&tracks_.back());
    entry.audio_track = audio;
    track_clips_.push_back(entry);
}

// The pointer returned stays valid while more items are added. The item itself is held by the
// importer; the parent's list has only a pointer to it.
FakeItem* FakeImporter::AddClipItem(int32_t clip, FakeItem* parent) {
    items_.push_back(FakeItem{});
    FakeItem* item = &items_.back();
    item->clip = clip;
    (parent ? parent->children : project_items_).push_back(reinterpret_cast<ProjRec*>(item));
    return item;
}

// The folder's clip index keeps its default of 0 and means nothing, so the folder flag has to be
// asked before the clip.
FakeItem* FakeImporter::AddFolder(const std::string& name, FakeItem* parent) {
    items_.push_back(FakeItem{});
    FakeItem* item = &items_.back();
    item->folder = true;
    item->name = name;
    (parent ? parent->children : project_items_).push_back(reinterpret_cast<ProjRec*>(item));
    return item;
}

ZvErr FakeImporter::ConvertNativeClipMarkersToVlmMarkers(const ClipRec* clip,
                                                         std::vector<vlm::VlmMarker>* markers,
                                                         bool) {
    // Appends, so markers already in the caller's list stay in front. The times go out as the test
    // set them, whatever the unnamed flag says.
    for (const auto& m : AsClip(clip)->markers) markers->push_back(m);
    return 0;
}

ZvErr FakeImporter::RetrieveProjectItemFolderItems(const ProjRec* item, vlm::FolderItems** out) {
    // The caller gets the fake's own list, not a copy, and the list type is not const. A clip
    // reference, or a folder set to have no children, gives null and still reports success.
    FakeItem* fake = const_cast<FakeItem*>(AsItem(item));
    *out = (fake->folder && fake->has_children) ? &fake->children : nullptr;
    return 0;
}

ZvErr FakeImporter::RetrieveFileFilepath(const vlm::FileEntry* entry, char* buffer, int32_t size) {
    return CopyText(AsFile(entry->file)->path, buffer, size);
}

ZvErr FakeImporter::GetFileFileType(const FileRec* file, uint32_t* out_type) {
    *out_type = AsFile(file)->type;
    return 0;
}

ZvErr FakeImporter::ProjectItemIsFolder(const ProjRec* item, bool* out_is_folder) {
    *out_is_folder = AsItem(item)->folder;
    return 0;
}

ZvErr FakeImporter::RetrieveProjectItemClipRec(const ProjRec* item, ClipRec** out_clip) {
    *out_clip = clip_rec(AsItem(item)->clip);
    return 0;
}

ZvErr FakeImporter::RetrieveProjectItemName(const ProjRec* item, char* buffer, int32_t size) {
    return CopyText(AsItem(item)->name, buffer, size);
}

ZvErr FakeImporter::RetrieveTrackClipRec(const TrackRec* track, ClipRec** out_clip) {
    *out_clip = clip_rec(AsTrack(track)->clip);
    return 0;
}

ZvErr FakeImporter::FileIsSequence(const FileRec* file, bool* out_is_sequence) {
    *out_is_sequence = AsFile(file)->sequence;
    return 0;
}

ZvErr FakeImporter::GetLayerIDFromRTFile(const FileRec* file, int32_t* out_layer_id) {
    *out_layer_id = AsFile(file)->layer_id;
    return 0;
}

ZvErr FakeImporter::GetClipTitle(const ClipRec* clip, char* buffer, int32_t size, bool* out_has) {
    *out_has = !AsClip(clip)->title.empty();
    return CopyText(AsClip(clip)->title, buffer, size);
}

ZvErr FakeImporter::GetClipRateDirectionLockaspect(const ClipRec* clip, float* out_rate,
                                                   uint8_t* out_direction,
                                                   uint8_t* out_lock_aspect) {
    *out_rate = AsClip(clip)->rate;
    *out_direction = AsClip(clip)->reverse;
    *out_lock_aspect = AsClip(clip)->lock_aspect;
    return 0;
}

ZvErr FakeImporter::GetFileTitle(const FileRec* file, char* buffer, int32_t size, bool* out_has) {
    *out_has = !AsFile(file)->title.empty();
    return CopyText(AsFile(file)->title, buffer, size);
}

ZvErr FakeImporter::GetClipFileID(const ClipRec* clip, int16_t* out_file_id) {
    *out_file_id = AsClip(clip)->file_id;
    return 0;
}

// Neither the file nor the audio flag plays a part: the test decides the type for each clip.
ZvErr FakeImporter::GetClipFootageType(const FileRec*, const ClipRec* clip,
                                       int32_t* out_footage_type, bool) {
    *out_footage_type = AsClip(clip)->footage_type;
    return 0;
}

ZvErr FakeImporter::UpdateSolidColorForColorMattes(const FileRec* file, uint8_t argb[4]) {
    // Without a matte the colour is left as the caller had it, and the result is success either
    // way.
    if (AsFile(file)->has_matte) std::memcpy(argb, AsFile(file)->matte, 4);
    return 0;
}

ZvErr FakeImporter::GetTimesFromClipAndTrack(const ClipRec* clip, const TrackRec* track,
                                             ZvTime* source_in, ZvTime* source_out,
                                             ZvTime* timeline_start, ZvTime* timeline_end, bool) {
    // Read at the time of the call, so SetTimeline may come before or after AddTrackClip. Source
    // times carry their own scale from the clip; only the timeline times use this one. Build does
    // not get here with a zero or negative timebase, because its first step refuses those.
    const uint32_t timebase = static_cast<uint32_t>(project_settings_.timebase);
    *source_in = AsClip(clip)->source_in;
    *source_out = AsClip(clip)->source_out;
    *timeline_start = ZvTime{AsTrack(track)->start, timebase};
    *timeline_end = ZvTime{AsTrack(track)->end, timebase};
    return 0;
}

ZvErr FakeImporter::GetFootageDuration(const ClipRec* clip, ZvTime* out_duration) {
    *out_duration = AsClip(clip)->footage_duration;
    return 0;
}

ZvErr FakeImporter::ApplyEffects(const TrackRec* track, ZvLayer, int32_t* missing,
                                 int32_t* failed) {
    // Adds to the caller's counts and applies nothing to the layer. A clip with one missing effect
    // that is used by two track clips adds 2 in all.
    const FakeClip* c = &clips_[static_cast<size_t>(AsTrack(track)->clip)];
    *missing += c->missing_effects;
    *failed += c->failed_effects;
    return 0;
}

}  // namespace vlm_test
