// An importer whose project is set up by the test instead of loaded from a
// file: every slot answers from plain records held here, so the build steps
// run against the substitute host with exactly the clip and file values that
// a test names.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "model/vlm_importer.h"

namespace vlm_test {

// The values of one file as a test sets them; AddFile takes a copy, so changing the original
// afterwards has no effect.
struct FakeFile {
    uint32_t type = 0;
    std::string path;   // the full path that slot 10 gives
    std::string title;  // empty: no title
    // Reaches the build steps through the map entry that AddFile fills, not through a slot.
    std::string file_name;
    bool sequence = false;
    int32_t layer_id = 0;    // of a layered image document
    bool has_matte = false;  // a colour matte's own colour
    uint8_t matte[4] = {};   // alpha, red, green, blue
    int32_t rect[4] = {};    // left, top, right, bottom
};

// The defaults describe a clip that plays its whole footage forwards: 0/30 to 90/30 is three
// seconds, the same as the footage duration. A test then names only the values it is about.
struct FakeClip {
    // The id under which the file was given to AddFile. Nothing checks that such a file exists.
    int16_t file_id = 0;
    std::string title;
    float rate = 100.0f;
    // Handed out as the direction by GetClipRateDirectionLockaspect.
    uint8_t reverse = 0;
    uint8_t lock_aspect = 0;
    int32_t footage_type = 3;
    // Source times have their own scale, which need not be the timeline's timebase: 90/30 is three
    // seconds on any timeline.
    ZvTime source_in{0, 30};
    ZvTime source_out{90, 30};
    ZvTime footage_duration{90, 30};
    std::vector<vlm::VlmMarker> markers;  // what slot 3 gives
    int32_t missing_effects = 0;          // what slot 32 counts
    int32_t failed_effects = 0;
};

// AddTrackClip fills this with braces in the order clip, start, end, so the order of the members
// must stay.
struct FakeTrack {
    int32_t clip = 0;  // index into the clips
    // In ticks of the project's timebase; GetTimesFromClipAndTrack adds the scale.
    int32_t start = 0;
    int32_t end = 0;
};

// One type for both kinds of item: a folder uses the name and children, a clip reference uses the
// clip index.
struct FakeItem {
    bool folder = false;
    std::string name;
    int32_t clip = 0;  // a clip reference: index into the clips
    // Set to false, a folder answers with a null list instead of an empty one, so a test can try
    // both.
    bool has_children = true;
    // Pointers to other items of the same importer, put here by AddClipItem and AddFolder; the
    // list does not own them.
    vlm::FolderItems children;
};

// Slots read the records when they are called, so a test may go on changing a clip or an item up
// to the moment of Build. The loading slots are stubs, as no file is read. Everything handed out
// belongs to this object and ends with it.
class FakeImporter : public vlm::Vlm_Importer {
public:
    FakeImporter(const vlm::SuiteSet* suites, uint32_t platform);
    ~FakeImporter() override;

    void SetTimeline(int32_t width, int32_t height, int32_t timebase, int32_t frame_rate);
    void AddFile(int16_t id, const FakeFile& file);
    int32_t AddClip(const FakeClip& clip);  // returns its index
    void AddTrackClip(int32_t clip, int32_t start, int32_t end, bool audio = false);
    // Items: a clip reference or a folder; children go into the parent given
    // (null: the top level).
    FakeItem* AddClipItem(int32_t clip, FakeItem* parent = nullptr);
    // The pointer returned can be the parent of later items, which is how nested folders are made.
    FakeItem* AddFolder(const std::string& name, FakeItem* parent = nullptr);
    // Goes straight into the list of the base class, as the slots that would load timeline markers
    // do nothing here.
    void AddTimelineMarker(const vlm::VlmMarker& marker) { timeline_markers_.push_back(marker); }

    // For changing a clip after it was added. The index is not checked.
    FakeClip& clip(int32_t index) { return clips_[static_cast<size_t>(index)]; }
    // The top level only; deeper items are reached through the children of each folder. Build
    // hands this list to the footage step.
    const vlm::FolderItems& items() const { return project_items_; }
    vlm::ClipRec* clip_rec(int32_t index);

    // The 33 slots.
    ZvErr LoadClipRecs(vlm::StreamCursor&) override { return 0; }
    // Reports success and adds nothing: a fake clip has its complete marker list from the start.
    ZvErr AddMoreMarkersToClip(vlm::ClipRec*, int16_t, vlm::ClipMarkerList*) override { return 0; }
    ZvErr ConvertNativeClipMarkersToVlmMarkers(const vlm::ClipRec* clip,
                                               std::vector<vlm::VlmMarker>* markers,
                                               bool relative) override;
    ZvErr LoadTimelineMarkers(vlm::StreamCursor&) override { return 0; }
    ZvErr LoadMoreTimelineMarkers(vlm::StreamCursor&, std::vector<vlm::VlmMarker>*) override {
        return 0;
    }
    ZvErr RetrieveProjectItemFolderItems(const vlm::ProjRec* item,
                                         vlm::FolderItems** out_list) override;
    // Nothing to free here or in the next slot, as items and their lists are held by items_.
    ZvErr DisposeProjectItemStuff(vlm::ProjRec*) override { return 0; }
    void DisposeProjectItemFolderItems(vlm::FolderItems*) override {}
    // Succeeds without setting the output pointer, so this importer cannot be used to load a
    // stream.
    ZvErr LoadIntoNewFileRec(vlm::StreamCursor&, vlm::FileRec**) override { return 0; }
    ZvErr RetrieveFileFilepath(const vlm::FileEntry* entry, char* buffer, int32_t size) override;
    ZvErr GetFileFileType(const vlm::FileRec* file, uint32_t* out_type) override;
    // Leaves the id unset. The build tests get ids from GetClipFileID and the keys of the file map
    // instead.
    ZvErr GetFileFileID(const vlm::FileRec*, int16_t*) override { return 0; }
    ZvErr LoadIntoNewProjRec(vlm::StreamCursor&, vlm::ProjRec**) override { return 0; }
    ZvErr CreateProjectItemFolderItems(vlm::ProjRec*) override { return 0; }
    ZvErr ProjectItemIsFolder(const vlm::ProjRec* item, bool* out_is_folder) override;
    ZvErr LoadIntoNewTrackRec(vlm::StreamCursor&, vlm::TrackRec**, uint32_t, int32_t) override {
        return 0;
    }
    ZvErr RetrieveProjectItemClipRec(const vlm::ProjRec* item, vlm::ClipRec** out_clip) override;
    ZvErr ProjectItemClipIsTrack(const vlm::ClipRec*, bool*) override { return 0; }
    ZvErr RetrieveProjectItemStartAndEnd(const vlm::TrackRec*, int32_t*, int32_t*) override {
        return 0;
    }
    ZvErr RetrieveProjectItemName(const vlm::ProjRec* item, char* buffer, int32_t size) override;
    ZvErr RetrieveTrackClipRec(const vlm::TrackRec* track, vlm::ClipRec** out_clip) override;
    ZvErr FileIsSequence(const vlm::FileRec* file, bool* out_is_sequence) override;
    ZvErr GetLayerIDFromRTFile(const vlm::FileRec* file, int32_t* out_layer_id) override;
    ZvErr GetClipTitle(const vlm::ClipRec* clip, char* buffer, int32_t size,
                       bool* out_has_title) override;
    ZvErr GetClipRateDirectionLockaspect(const vlm::ClipRec* clip, float* out_rate,
                                         uint8_t* out_direction, uint8_t* out_lock_aspect) override;
    ZvErr GetFileTitle(const vlm::FileRec* file, char* buffer, int32_t size,
                       bool* out_has_title) override;
    ZvErr GetClipFileID(const vlm::ClipRec* clip, int16_t* out_file_id) override;
    ZvErr GetClipFootageType(const vlm::FileRec* file, const vlm::ClipRec* clip,
                             int32_t* out_footage_type, bool audio_track) override;
    ZvErr UpdateSolidColorForColorMattes(const vlm::FileRec* file, uint8_t argb[4]) override;
    ZvErr GetTimesFromClipAndTrack(const vlm::ClipRec* clip, const vlm::TrackRec* track,
                                   ZvTime* source_in, ZvTime* source_out, ZvTime* timeline_start,
                                   ZvTime* timeline_end, bool whole_track) override;
    ZvErr GetFootageDuration(const vlm::ClipRec* clip, ZvTime* out_duration) override;
    ZvErr ApplyEffects(const vlm::TrackRec* track, ZvLayer layer, int32_t* missing,
                       int32_t* failed) override;

    // The file and track records are elements of the deques below, so releasing one here would
    // free it twice.
    void ReleaseFileRec(vlm::FileRec*) override {}
    void ReleaseTrackRec(vlm::TrackRec*) override {}

private:
    // Deques, not vectors: push_back on a deque leaves the existing elements where they are. The
    // containers of the base class and the tests hold pointers to these elements, and a vector
    // that grew would make them dangle.
    std::deque<FakeFile> files_;
    std::deque<FakeClip> clips_;
    std::deque<FakeTrack> tracks_;
    std::deque<FakeItem> items_;
};

}  // namespace vlm_test
