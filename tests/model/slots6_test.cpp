// What a version-6 import keeps of its clip and track clip records: every
// value that a slot gives comes from the field of the record that holds it,
// each clip and track clip its own, after loading a whole project.
#include <gtest/gtest.h>

#include <string>

#include "audit_expect.h"
#include "model/vlm_importer6.h"
#include "model_fixture.h"
#include "project_builder.h"

namespace {

using model_test::CursorOver;
using model_test::ModelHost;

// One row feeds both the project builder and the checks: the values of a clip record, then the
// start and end of the one track clip that uses it.
struct ClipCase {
    int32_t clip_id;
    double rate;
    int32_t direction;
    bool source_range;
    int32_t in_point, out_point;
    int32_t duration, scale;
    int32_t out_adjust, layer_test, footage_test, aspect_lock;
    std::string title;
    int32_t start, end;
};

// The rows differ in nearly every field, so a slot that reads a neighbouring field or another
// clip's record gives a visibly wrong number. The text is built, loaded as a whole project and
// then asked about slot by slot.
TEST(Slots6, EachClipAndTrackClipGivesItsOwnFields) {
    // The second row is the sparse one: no range, no duration, a scale of 0, no title and a
    // negative adjustment. The third has a title of 31 characters.
    const ClipCase cases[] = {
        {10, 75.0, 1, true, 40, 160, 900, 25, 7, 0, 3, 1, "First title", 5, 305},
        {11, 200.0, 0, false, 12, 96, -1, 0, -3, 0, 0, 0, "", 400, 480},
        {12, 50.0, 3, true, 8, 64, 500, 600, 0, 0, 9, 2, std::string(31, 't'), 1000, 1090},
    };
    vljw::ProjectBuilder p(6, "PWIN");
    p.Settings(30, 720, 480, 30);
    p.AddFile(1, "MooV", 3).file_name = "C:\\Media\\a.mov";
    for (const ClipCase& c : cases) {
        auto& clip = p.AddClip(c.clip_id, 1);
        clip.rate = c.rate;
        clip.direction = c.direction;
        clip.source_range = c.source_range;
        clip.in_point = c.in_point;
        clip.out_point = c.out_point;
        // The marker lies 10 units after the in point, and index 3 is what its text has to show
        // later.
        clip.markers[3] = c.in_point + 10;
        clip.duration = c.duration;
        clip.scale = c.scale;
        clip.out_adjust = c.out_adjust;
        clip.layer_test = c.layer_test;
        clip.footage_test = c.footage_test;
        clip.aspect_lock = c.aspect_lock;
        clip.title = c.title;
        p.AddBinItem(c.clip_id, "item");
        // Track clips are added in the order of the rows, which is why track_clips()[i] can be
        // checked against cases[i] below.
        p.Track("TRAK", 1).clips.push_back({c.clip_id, c.start, c.end, ""});
    }
    const std::string text = p.Build();

    ModelHost host;
    {
        // The importer lives in an inner block so that it is destroyed, and its records with it,
        // before the host is finished and audited.
        vlm::Vlm_Importer6 importer(&host.suites(), vlm::kPlatformWindows);
        vlm::StreamCursor cursor = CursorOver(text);
        ASSERT_EQ(importer.LoadProject(cursor), 0);
        ASSERT_EQ(importer.track_clips().size(), 3u);
        // All three clips were added to file 1, so one file record serves every round.
        const vlm::FileRec* file = importer.file_map().at(1).file;
        for (size_t i = 0; i < 3; ++i) {
            const ClipCase& c = cases[i];
            SCOPED_TRACE(c.clip_id);
            const vlm::TrackRec* track = importer.track_clips()[i].track;
            vlm::ClipRec* clip = nullptr;
            ASSERT_EQ(importer.RetrieveTrackClipRec(track, &clip), 0);
            // The pointers are compared, not the contents: the track clip has to lead to the
            // record in the clip map itself, not to a copy of it.
            EXPECT_EQ(clip, importer.clip_map().at(c.clip_id));

            int32_t start = 0, end = 0;
            ASSERT_EQ(importer.RetrieveProjectItemStartAndEnd(track, &start, &end), 0);
            EXPECT_EQ(start, c.start);
            EXPECT_EQ(end, c.end);

            float rate = 0;
            uint8_t direction = 0, lock = 0;
            ASSERT_EQ(importer.GetClipRateDirectionLockaspect(clip, &rate, &direction, &lock), 0);
            EXPECT_EQ(rate, static_cast<float>(c.rate));
            EXPECT_EQ(direction, c.direction);
            EXPECT_EQ(lock, c.aspect_lock);

            int16_t file_id = 0;
            ASSERT_EQ(importer.GetClipFileID(clip, &file_id), 0);
            EXPECT_EQ(file_id, 1);

            char title[64] = {};
            bool has_title = false;
            ASSERT_EQ(importer.GetClipTitle(clip, title, sizeof title, &has_title), 0);
            EXPECT_EQ(std::string(title), c.title);
            EXPECT_EQ(has_title, !c.title.empty());

            bool is_track = false;
            ASSERT_EQ(importer.ProjectItemClipIsTrack(clip, &is_track), 0);
            // Every row has a layer_test of 0, so the expected answer is true each time, and the
            // false set above shows that the slot wrote it.
            EXPECT_EQ(is_track, c.layer_test == 0);
            int32_t footage_type = 0;
            ASSERT_EQ(importer.GetClipFootageType(file, clip, &footage_type, false), 0);
            // The file is of kind 3 and no audio is asked for, so footage_test alone decides: set
            // for clips 10 and 12, zero for clip 11.
            EXPECT_EQ(footage_type,
                      c.footage_test != 0 ? vlm::kFootageKind3Plain : vlm::kFootageVideoLike);

            ZvTime duration{};
            ASSERT_EQ(importer.GetFootageDuration(clip, &duration), 0);
            // A duration of -1 is passed on as it stands. Only the scale reacts to it, through the
            // same ClipTimeScale helper that the expectation calls.
            EXPECT_EQ(duration.value, c.duration);
            EXPECT_EQ(duration.scale, vlm::ClipTimeScale(c.scale, c.duration, 30));

            ZvTime in{}, out{}, from{}, to{};
            ASSERT_EQ(importer.GetTimesFromClipAndTrack(clip, track, &in, &out, &from, &to, false),
                      0);
            // Clip 10 gives 0.75 * 40 = 30 and 0.75 * 160 + 7 = 127. Clip 11 has no range, so it
            // runs from 0 to 2 * (480 - 400) - 3 = 157. The adjustment is added after the rate and
            // is not scaled by it.
            const double factor = c.rate / 100.0;
            const int32_t in_base = c.source_range ? c.in_point : 0;
            const int32_t out_base = c.source_range ? c.out_point : c.end - c.start;
            EXPECT_EQ(in.value, static_cast<int32_t>(factor * in_base));
            EXPECT_EQ(out.value, static_cast<int32_t>(factor * out_base) + c.out_adjust);
            EXPECT_EQ(from.value, c.start);
            EXPECT_EQ(to.value, c.end);

            std::vector<vlm::VlmMarker> markers;
            ASSERT_EQ(importer.ConvertNativeClipMarkersToVlmMarkers(clip, &markers, true), 0);
            // Markers left unset must not come out, so the one set above is the only one.
            ASSERT_EQ(markers.size(), 1u);
            EXPECT_STREQ(markers[0].text(1), "3");
            // The time counts from the in point and is scaled by the rate, then truncated: 7.5
            // becomes 7 for clip 10, and clips 11 and 12 give 20 and 5. Clip 11 shows that this
            // holds without a source range too.
            EXPECT_EQ(markers[0].time_value, static_cast<int32_t>(10 * factor));
        }
    }
    EXPECT_CLEAN_AUDIT(host.Finish());
}

}  // namespace
