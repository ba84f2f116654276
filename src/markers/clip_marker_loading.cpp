// Loading of the markers: the clips' further marker lists ("CLPD", "MRKC",
// "CLPM") for both versions, and the version-5 timeline markers ("PFC0",
// "MRKT", "TMLM").
#include <cstdio>
#include <new>

#include "format/four_cc.h"
#include "format/project_records.h"
#include "format/records5.h"
#include "format/vlm_parser.h"
#include "markers/marker_lines.h"
#include "model/importer_slots.h"
#include "model/vlm_importer5.h"
#include "services/user_messages.h"

namespace vlm {

// Times past the end of the image are not stored: the list ends with the
// lines that are there, and readers take its missing entries as 0. So a
// count that the file cannot back makes no list larger than the file.
void ReadMarkerTimes(StreamCursor& cursor, int32_t count, ClipMarkerList& times) {
    // Room for as many times as the rest of the image can hold (a time and
    // its line end take two bytes at least), so that the list grows once.
    const int64_t left = cursor.pos < cursor.size ? (int64_t{cursor.size} - cursor.pos) / 2 : 0;
    if (count > 0) times.reserve(static_cast<size_t>(count < left ? count : left));
    for (int32_t i = 0; i < count && !cursor.AtEnd(); ++i) {
        times.push_back(ReadLeadingDigits(cursor));
        SkipToNextLine(cursor);
    }
}

// The tag after a count section must be `expected`; otherwise the file does
// not have the shape it should, which is shown once.
namespace {
ZvErr ExpectTag(const Vlm_Parser& parser, StreamCursor& cursor, uint32_t expected,
                const char* context) {
    uint32_t tag = 0;
    const ZvErr err = parser.GetNextTag(cursor, tag);
    if (err == kZvErrAlreadyReported) return err;  // a malformed tag, shown by the reader
    if (err != kZvErrNone || tag != expected) {
        ShowUserMessage(parser.suites(), context, kMsgErrorReadingProject);
        return kZvErrAlreadyReported;
    }
    return kZvErrNone;
}
}  // namespace

ZvErr Vlm_Importer::LoadClipMarkers(StreamCursor& cursor) {
    static const char* const kContext = "Vlm_Importer::LoadClipMarkers";
    const Vlm_Parser parser(*suites_);
    for (;;) {
        ClipIdRec id{};
        StructSpec id_spec(&id, kClipIdFormat, kClipIdPacking);
        ZvErr err = parser.ReadStruct(cursor, FourCC("CLPD"), id_spec);
        if (err != kZvErrNone) return err;
        CountRec count{};
        StructSpec count_spec(&count, kCountFormat, kCountPacking);
        err = parser.ReadStruct(cursor, FourCC("MRKC"), count_spec);
        if (err != kZvErrNone) return err;
        err = ExpectTag(parser, cursor, FourCC("CLPM"), kContext);
        if (err != kZvErrNone) return err;
        if (count.count == 0) continue;

        ClipMarkerList* list = new (std::nothrow) ClipMarkerList();
        if (!list) return kZvErrOutOfMemory;
        SkipToNextLine(cursor);
        try {
            ReadMarkerTimes(cursor, count.count, *list);
        } catch (const std::bad_alloc&) {
            delete list;
            return kZvErrOutOfMemory;
        }
        const auto it = clip_map_.find(id.clip_id);
        if (it == clip_map_.end() || !it->second) {
            ShowUserMessage(*suites_, kContext, kMsgInternalError);
            delete list;
            return kZvErrAlreadyReported;
        }
        err = AddMoreMarkersToClip(it->second, count.count, list);
        if (err != kZvErrNone) {
            delete list;
            return err;
        }
    }
}

// A zeroed marker for numbered marker k ("0" to "9" as its first text).
VlmMarker NumberedMarker(int k, int32_t time_value, uint32_t time_scale) {
    VlmMarker marker{};
    WriteDecimal(marker.text(1), kMarkerText1Size, k);
    marker.time_value = time_value;
    marker.time_scale = time_scale;
    return marker;
}

ZvErr Vlm_Importer5::LoadTimelineMarkers(StreamCursor& cursor) {
    const Vlm_Parser parser(*suites_);
    TimelineRec5 timeline{};
    StructSpec spec(&timeline, kTimelineRec5Format, kTimelineRec5Packing);
    ZvErr err = parser.ReadStruct(cursor, FourCC("PFC0"), spec);
    if (err != kZvErrNone) {
        cursor.pos = 0;
        return err;
    }
    const uint32_t timebase = static_cast<uint32_t>(project_settings_.timebase);
    try {
        for (int k = 0; k < 10; ++k) {
            if (timeline.markers[k] == -1) continue;
            timeline_markers_.push_back(NumberedMarker(k, timeline.markers[k], timebase));
        }
    } catch (const std::bad_alloc&) {
        return kZvErrOutOfMemory;
    }
    cursor.pos = 0;
    return LoadMoreTimelineMarkers(cursor, &timeline_markers_);
}

ZvErr Vlm_Importer5::LoadMoreTimelineMarkers(StreamCursor& cursor,
                                             std::vector<VlmMarker>* markers) {
    if (!markers)
        return ReportInvalid("Velmora Import:LoadMoreTimelineMarkers: invalid parameter.");
    const Vlm_Parser parser(*suites_);
    CountRec count{};
    StructSpec spec(&count, kCountFormat, kCountPacking);
    ZvErr err = parser.ReadStruct(cursor, FourCC("MRKT"), spec);
    if (err != kZvErrNone) return err;
    err = ExpectTag(parser, cursor, FourCC("TMLM"), "Vlm_Importer5::LoadMoreTimelineMarkers");
    if (err != kZvErrNone) return err;
    SkipToNextLine(cursor);
    const uint32_t timebase = static_cast<uint32_t>(project_settings_.timebase);
    try {
        // One marker per line that the file holds: a count beyond the end of
        // the image adds nothing for the lines that are not there.
        for (int32_t i = 0; i < count.count && !cursor.AtEnd(); ++i) {
            VlmMarker marker{};
            marker.time_value = ReadLeadingDigits(cursor);
            marker.time_scale = timebase;
            markers->push_back(marker);
            SkipToNextLine(cursor);
        }
    } catch (const std::bad_alloc&) {
        return kZvErrOutOfMemory;
    }
    return kZvErrNone;
}

}  // namespace vlm
