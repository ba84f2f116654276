// The filter sections that follow a version-6 track clip record: the
// host-effect filters are kept with the record, the others passed over.
#include "format/video_filter_list.h"
#include "format/file_types.h"
#include "format/four_cc.h"
#include "format/records6.h"
#include "format/vlm_parser.h"
#include "model/vlm_importer6.h"
#include "services/user_messages.h"
#include "services/verification.h"

namespace vlm {

namespace {

constexpr uint32_t kTagFilters = FourCC("RBPT");
constexpr uint32_t kTagFilter = FourCC("VFID");
constexpr uint32_t kTagHostEffect = FourCC("ZVSK");
constexpr uint32_t kTagClip = FourCC("CLIP");

// The section of a track of any kind and index, as the loader's scans take
// them: "TRK" and a digit, and every tag that starts with "TA" or "TS".
bool IsAnyTrackTag(uint32_t tag) {
    const uint32_t first_two = tag >> 16;
    return (tag >> 8) == (FourCC("TRK") >> 8) || first_two == (FourCC("TA") >> 16) ||
           first_two == (FourCC("TS") >> 16);
}

}  // namespace

// A clip's filters end where the next section of any track or a clip record
// begins. Ending only at the own track's next index would let the search run
// into a following track (a second "TS" track, track 3 after track 1): that
// track's filters would go to this clip and its clips be lost.
bool Vlm_Importer6::IsTrackEndTag(uint32_t tag, uint32_t kind, int32_t index) {
    (void)index;
    if (kind == kTrackKindVideo || kind == kTrackKindSuper) {
        return IsAnyTrackTag(tag) || tag == kTagClip;
    }
    return true;
}

ZvErr Vlm_Importer6::LoadTrackVideoFilters(StreamCursor& cursor, TrackRec* track, uint32_t kind,
                                           int32_t index) {
    if (!track) {
        VLM_REPORT_INVALID("Velmora Import:LoadTrackVideoFilters: invalid parameter.");
        return kZvErrBadParameter;
    }
    Vlm_Parser parser(*suites_);
    const int32_t start = cursor.pos;
    uint32_t tag = 0;
    ZvErr err = kZvErrNone;
    for (;;) {
        err = parser.GetNextTag(cursor, tag);
        if (err != kZvErrNone || tag == kTagFilters || IsTrackEndTag(tag, kind, index)) break;
    }
    if (err == kZvEndOfData) {
        ShowUserMessage(*suites_, "Vlm_Importer6::LoadTrackVideoFilters", kMsgErrorReadingProject);
        cursor.pos = start;
        return kZvErrAlreadyReported;
    }
    if (err != kZvErrNone || tag != kTagFilters) {
        cursor.pos = start;
        return err;  // 0 after an end tag: the record has no filters
    }

    SkipToNextLine(cursor);
    OwnedVideoFilterList list(new VideoFilterList);
    err = LoadTrackVideoFilters_p(cursor, track, kind, index, list.get());
    if (err != kZvErrNone) return err;
    TrackKeep6* track6 = reinterpret_cast<TrackKeep6*>(track);
    FreeVideoFilterList(track6->video_filters);
    track6->video_filters = list.release();
    return kZvErrNone;
}

// One filter after another, until the record's end tag. A loop rather than a
// call per filter, so that any number of filters takes constant stack.
ZvErr Vlm_Importer6::LoadTrackVideoFilters_p(StreamCursor& cursor, TrackRec* track, uint32_t kind,
                                             int32_t index, VideoFilterList* list) {
    constexpr const char* kContext = "Vlm_Importer6::LoadTrackVideoFilters_p";
    if (!track || !list) {
        VLM_REPORT_INVALID("Velmora Import:LoadTrackVideoFilters_p: invalid parameter.");
        return kZvErrBadParameter;
    }
    Vlm_Parser parser(*suites_);
    auto file_error = [&](ZvErr err) {
        if (err != kZvEndOfData) return err;
        ShowUserMessage(*suites_, kContext, kMsgErrorReadingProject);
        return static_cast<ZvErr>(kZvErrAlreadyReported);
    };
    for (;;) {
        // The next filter, or the end of this record's filters.
        const int32_t search_start = cursor.pos;
        uint32_t tag = 0;
        ZvErr err = kZvErrNone;
        for (;;) {
            err = parser.GetNextTag(cursor, tag);
            if (err != kZvErrNone || tag == kTagFilter || IsTrackEndTag(tag, kind, index)) break;
        }
        if (err != kZvErrNone || tag != kTagFilter) {
            cursor.pos = search_start;
            return file_error(err);  // 0 after an end tag
        }

        // The filter's first tag is passed over; its second says whether it
        // describes a host effect.
        SkipToNextLine(cursor);
        const int32_t filter_start = cursor.pos;
        err = parser.GetNextTag(cursor, tag);
        if (err == kZvErrNone) err = parser.GetNextTag(cursor, tag);
        if (err != kZvErrNone) {
            cursor.pos = filter_start;
            return file_error(err);
        }
        if (tag == kTagHostEffect) {
            SkipToNextLine(cursor);
            err = LoadZVVideoFilter(cursor, track, list);
            if (err != kZvErrNone) return file_error(err);
        }
    }
}

}  // namespace vlm
