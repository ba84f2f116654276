// Version-6 timeline markers: ten numbered entries in "PFC0" and a list of
// further entries after "TMLM", each with a time and four texts. The texts
// come in memory handles that the marker takes a copy of; every handle the
// file gave is disposed of, whatever happens to its entry.
#include <new>

#include "format/four_cc.h"
#include "format/project_records.h"
#include "format/records6.h"
#include "format/vlm_parser.h"
#include "model/vlm_importer6.h"
#include "services/user_messages.h"
#include "services/verification.h"

namespace vlm {

namespace {

// Disposes of the text handles of entries when it goes out of scope.
class EntryHandles {
public:
    EntryHandles(const SuiteSet& suites, TimelineMarkerEntry6* entries, int count)
        : suites_(&suites), entries_(entries), count_(count) {}
    ~EntryHandles() {
        for (int i = 0; i < count_; ++i) {
            TimelineMarkerEntry6& e = entries_[i];
            for (ZvMemHandle* h : {&e.text1, &e.text2, &e.text3, &e.text4}) {
                if (*h) (void)suites_->memory->DisposeHandle(*h);
                *h = nullptr;
            }
        }
    }
    EntryHandles(const EntryHandles&) = delete;
    EntryHandles& operator=(const EntryHandles&) = delete;

private:
    const SuiteSet* suites_;
    TimelineMarkerEntry6* entries_;
    int count_;
};

// The marker of one entry: its four texts, each cut to its field, at the
// entry's time in the project timebase.
ZvErr MarkerFromEntry(Vlm_Importer& importer, const TimelineMarkerEntry6& entry, uint32_t timebase,
                      VlmMarker* marker) {
    const ZvMemHandle handles[4] = {entry.text1, entry.text2, entry.text3, entry.text4};
    const uint32_t sizes[4] = {kMarkerText1Size, kMarkerText2Size, kMarkerText3Size,
                               kMarkerText4Size};
    for (int t = 0; t < 4; ++t) {
        if (!handles[t]) continue;  // no text: the field stays empty
        const ZvErr err =
            importer.TextHandleToSingleString(handles[t], sizes[t], marker->text(t + 1));
        if (err != kZvErrNone) return err;
    }
    marker->time_value = entry.time;
    marker->time_scale = timebase;
    return kZvErrNone;
}

}  // namespace

ZvErr Vlm_Importer6::LoadTimelineMarkers(StreamCursor& cursor) {
    const Vlm_Parser parser(*suites_);
    TimelineRec6 timeline{};
    // All ten entries' handles go, those of unset entries and of a read that
    // failed part-way included.
    EntryHandles handles(*suites_, timeline.markers, 10);
    StructSpec spec(&timeline, kTimelineRec6Format, kTimelineRec6Packing);
    ZvErr err = parser.ReadStruct(cursor, FourCC("PFC0"), spec);
    if (err != kZvErrNone) {
        cursor.pos = 0;
        return err;
    }
    const uint32_t timebase = static_cast<uint32_t>(project_settings_.timebase);
    try {
        for (const TimelineMarkerEntry6& entry : timeline.markers) {
            if (entry.time == -1) continue;
            VlmMarker marker{};
            err = MarkerFromEntry(*this, entry, timebase, &marker);
            if (err != kZvErrNone) break;
            timeline_markers_.push_back(marker);
        }
    } catch (const std::bad_alloc&) {
        err = kZvErrOutOfMemory;
    }
    cursor.pos = 0;
    if (err != kZvErrNone) return err;
    return LoadMoreTimelineMarkers(cursor, &timeline_markers_);
}

ZvErr Vlm_Importer6::LoadMoreTimelineMarkers(StreamCursor& cursor,
                                             std::vector<VlmMarker>* markers) {
    if (!markers) {
        VLM_REPORT_INVALID("Velmora Import:LoadMoreTimelineMarkers: invalid parameter.");
        return kZvErrBadParameter;
    }
    const Vlm_Parser parser(*suites_);
    CountRec count{};
    StructSpec spec(&count, kCountFormat, kCountPacking);
    ZvErr err = parser.ReadStruct(cursor, FourCC("MRKT"), spec);
    if (err != kZvErrNone) return err;
    uint32_t tag = 0;
    err = parser.GetNextTag(cursor, tag);
    if (err == kZvErrNone && tag != FourCC("TMLM")) {
        ShowUserMessage(*suites_, "Vlm_Importer6::LoadMoreTimelineMarkers",
                        kMsgErrorReadingProject);
        return kZvErrAlreadyReported;
    }
    if (err != kZvErrNone) return err;
    SkipToNextLine(cursor);
    for (int32_t i = 0; i < count.count && err == kZvErrNone; ++i) {
        err = AppendTimelineMarkerEntry(cursor, markers);
    }
    return err;
}

// One "LLMMMM" entry read at the cursor, without a tag search.
ZvErr Vlm_Importer6::AppendTimelineMarkerEntry(StreamCursor& cursor,
                                               std::vector<VlmMarker>* markers) {
    const Vlm_Parser parser(*suites_);
    TimelineMarkerEntry6 entry{};
    EntryHandles handles(*suites_, &entry, 1);
    StructSpec spec(&entry, kTimelineMarkerEntry6Format, kTimelineMarkerEntry6Packing);
    ZvErr err = parser.ReadStruct(cursor, 0, spec);
    if (err != kZvErrNone) return err;
    VlmMarker marker{};
    err = MarkerFromEntry(*this, entry, static_cast<uint32_t>(project_settings_.timebase), &marker);
    if (err != kZvErrNone) return err;
    try {
        markers->push_back(marker);
    } catch (const std::bad_alloc&) {
        return kZvErrOutOfMemory;
    }
    return kZvErrNone;
}

}  // namespace vlm
