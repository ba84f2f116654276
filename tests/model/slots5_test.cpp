// The answers of the version-5 slots, from records filled in place.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audit_expect.h"
#include "format/packing.h"
#include "format/records5.h"
#include "model_fixture.h"
#include "project_text.h"

namespace model_test {
namespace {

using vlm::ClipRec5;
using vlm::FileRec5;
using vlm::TrackRec5;

// The slots take records under the general record types, so these overloads hand a version-5
// record over by address, under the type that the slot expects. Nothing is copied: the slot works
// on the very object the test filled in, which has to outlive the call.
vlm::FileRec* AsRec(FileRec5& f) { return reinterpret_cast<vlm::FileRec*>(&f); }
vlm::ClipRec* AsRec(ClipRec5& c) { return reinterpret_cast<vlm::ClipRec*>(&c); }
vlm::TrackRec* AsRec(TrackRec5& t) { return reinterpret_cast<vlm::TrackRec*>(&t); }

// A clip at full speed with a duration, a scale of 1 and no point set. Everything else, the title
// and range_a included, is zero from the initialiser, so a test sets only the fields that it
// judges.
ClipRec5 MakeClip() {
    ClipRec5 c{};
    // Zero is a real position, so the points left at zero by the initialiser would read as set to
    // the very start.
    for (int32_t& p : c.points) p = -1;
    c.rate = 100;
    c.time_scale = 1;
    c.duration = 1000;
    return c;
}

// Each record is described three times: by its format string, by its packing table and by the C++
// struct. A field added to one of them has to be added to the other two, or the file's values land
// at the wrong offsets.
TEST(Records5, DescriptionsMatchTheLayouts) {
    struct Case {
        const char* format;
        const int32_t* packing;
        size_t size;
    };
    const Case cases[] = {
        {vlm::kFileRec5Format, vlm::kFileRec5Packing, sizeof(FileRec5)},
        {vlm::kProjRec5Format, vlm::kProjRec5Packing, sizeof(vlm::ProjRec5)},
        {vlm::kTrackRec5Format, vlm::kTrackRec5Packing, sizeof(TrackRec5)},
        {vlm::kClipRec5Format, vlm::kClipRec5Packing, sizeof(ClipRec5)},
        {vlm::kTimelineRec5Format, vlm::kTimelineRec5Packing, sizeof(vlm::TimelineRec5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // The counts are compared apart from the full check, so a failure tells a missing or
        // surplus entry from one that is merely of the wrong size or place.
        EXPECT_EQ(vlm::CountFormatUnits(c.format), vlm::CountPackingEntries(c.packing));
        EXPECT_EQ(vlm::CheckRecordDescription(c.format, c.packing, c.size),
                  vlm::DescriptionCheck::kOk);
    }
    // The loop would still pass if a unit were dropped from a format, its packing and its struct
    // alike. These fixed counts catch that.
    EXPECT_EQ(vlm::CountFormatUnits(vlm::kFileRec5Format), 10);
    EXPECT_EQ(vlm::CountFormatUnits(vlm::kProjRec5Format), 22);
    EXPECT_EQ(vlm::CountFormatUnits(vlm::kTrackRec5Format), 45);
    EXPECT_EQ(vlm::CountFormatUnits(vlm::kClipRec5Format), 30);
    EXPECT_EQ(vlm::CountFormatUnits(vlm::kTimelineRec5Format), 42);
}

// For a MooV file, kind 1 asks where the clip starts, while kind 3 looks at the audio flag and at
// footage_test. The COLR, VFlt and Ttl5 files give 0 whatever their kind.
TEST(Slots5, FootageTypeFollowsTheFileKind) {
    struct Case {
        const char* type;
        int32_t kind;
        int32_t in_point;
        int32_t scale;
        int32_t duration;
        int32_t footage_test;
        bool audio;
        int32_t expected;
    };
    // The late start is counted in seconds, in point over scale: 6960 / 1 is 116 * 60 and gives 1,
    // 6959 gives 3. With a duration of -1 the clip's scale of 1 is passed over, and 6960 * 600
    // units at 600 a second are the same 116 minutes.
    const Case cases[] = {
        {"MooV", 1, 6960, 1, 1000, 0, false, 1},      // 116 minutes: starts late
        {"MooV", 1, 6959, 1, 1000, 0, false, 3},      // a unit less does not
        {"MooV", 1, -1, 1, 1000, 0, false, 3},        // no in point
        {"MooV", 1, 6960, 0, 1000, 0, false, 3},      // a scale of 0 never starts late
        {"MooV", 1, 6960 * 600, 1, -1, 0, false, 1},  // no duration: the timebase (600)
        {"MooV", 2, 0, 1, 1000, 0, false, 2},        {"MooV", 3, 0, 1, 1000, 0, true, 2},
        {"MooV", 3, 0, 1, 1000, 0, false, 3},        {"MooV", 3, 0, 1, 1000, 7, false, 4},
        {"MooV", 9, 0, 1, 1000, 0, false, -1},       {"COLR", 1, 0, 1, 1000, 0, false, 0},
        {"VFlt", 2, 0, 1, 1000, 0, false, 0},        {"Ttl5", 3, 0, 1, 1000, 0, false, 0},
    };
    ModelHost host;
    // The timebase of 600 comes from these settings. The row without a duration depends on it.
    vlm::Vlm_Importer5& importer = host.Load(Settings(600));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " kind " + std::to_string(c.kind) + " in " +
                     std::to_string(c.in_point));
        FileRec5 file{};
        file.file_type = vlm::PackFourCC(c.type, 4);
        file.kind = c.kind;
        ClipRec5 clip = MakeClip();
        clip.points[0] = c.in_point;
        clip.time_scale = c.scale;
        clip.duration = c.duration;
        clip.footage_test = c.footage_test;
        // No row expects 99, so a slot that returns 0 without writing its answer fails. An unknown
        // kind such as 9 still returns 0 and shows only in the type, -1.
        int32_t type = 99;
        EXPECT_EQ(importer.GetClipFootageType(AsRec(file), AsRec(clip), &type, c.audio), 0);
        EXPECT_EQ(type, c.expected);
    }
    EXPECT_CLEAN_AUDIT(host.Finish());
}

// The source times are the points times rate / 100, cut to whole units, with out_adjust added to
// the out point afterwards. The track times come through unchanged by the rate.
TEST(Slots5, TimesFromClipAndTrack) {
    struct Case {
        const char* name;
        bool has_range;
        float rate;
        int32_t in, out, adjust, start, end;
        bool whole_track;
        int32_t duration;
        int32_t source_in, source_out;
        uint32_t scale;
    };
    // In the first row 100 and 300 at half speed become 50 and 150, and the adjustment of 2 makes
    // the out point 152. Without a range, or when the whole track is asked for, the source runs
    // from 0 to end - start, 1600 - 1000 = 600. At 33.3 percent 90 gives 29.97, so 29, and -90
    // gives -29.
    const Case cases[] = {
        {"range at half speed", true, 50, 100, 300, 2, 0, 0, false, 1000, 50, 152, 25},
        {"no range", false, 100, 100, 300, 0, 1000, 1600, false, 1000, 0, 600, 25},
        {"whole track", true, 100, 100, 300, 0, 1000, 1600, true, 1000, 0, 600, 25},
        {"no duration: timebase", true, 200, 10, 20, 0, 0, 0, false, -1, 20, 40, 600},
        {"rate beyond the range clamps", true, 1e30f, 10, 20, 0, 0, 0, false, 1000, 2147483647,
         2147483647, 25},
        // Products with a fraction are truncated toward zero, never rounded:
        // half a frame and more is dropped, below zero as above it.
        {"half speed from odd points", true, 50, 101, 301, 0, 0, 0, false, 1000, 50, 150, 25},
        {"a third of the speed", true, 33.3f, 90, 300, 0, 0, 0, false, 1000, 29, 99, 25},
        {"in point -1 at full speed", true, 100, -1, 300, 0, 0, 0, false, 1000, -1, 300, 25},
        {"negative points at half speed", true, 50, -101, -3, 0, 0, 0, false, 1000, -50, -1, 25},
        {"negative points at a third of the speed", true, 33.3f, -90, -300, 0, 0, 0, false, 1000,
         -29, -99, 25},
    };
    ModelHost host;
    vlm::Vlm_Importer5& importer = host.Load(Settings(600));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipRec5 clip = MakeClip();
        // range_a decides whether the two points count at all. At 0 they are ignored even though
        // they are filled in.
        clip.range_a = c.has_range ? 1 : 0;
        clip.rate = c.rate;
        clip.points[0] = c.in;
        clip.points[1] = c.out;
        clip.out_adjust = c.adjust;
        clip.duration = c.duration;
        // Every clip has the scale 25, so the one row that expects 600 shows the timebase taking
        // over when the duration is -1.
        clip.time_scale = 25;
        TrackRec5 track{};
        track.start = c.start;
        track.end = c.end;
        ZvTime in{}, out{}, start{}, end{};
        ASSERT_EQ(importer.GetTimesFromClipAndTrack(AsRec(clip), AsRec(track), &in, &out, &start,
                                                    &end, c.whole_track),
                  0);
        EXPECT_EQ(in.value, c.source_in);
        EXPECT_EQ(in.scale, c.scale);
        EXPECT_EQ(out.value, c.source_out);
        EXPECT_EQ(out.scale, c.scale);
        // Track positions are in the project's timebase, so their scale is 600 even where the
        // source times of the same clip are at 25.
        EXPECT_EQ(start.value, c.start);
        EXPECT_EQ(start.scale, 600u);
        EXPECT_EQ(end.value, c.end);
        EXPECT_EQ(end.scale, 600u);
    }
    EXPECT_CLEAN_AUDIT(host.Finish());
}

// The first four bytes of type_data hold the colour as red, green, blue and a fourth byte, while
// the answer puts alpha first. Bytes 8 to 11 hold the layer ID.
TEST(Slots5, ColourMattesAndLayerIds) {
    ModelHost host;
    vlm::Vlm_Importer5& importer = host.NewImporter();
    struct Case {
        const char* type;
        int32_t limit;
        uint8_t bytes[4];
        uint8_t expected[4];  // alpha, red, green, blue
    };
    // With a limit of 0 the fourth byte becomes alpha, so 1, 2, 3, 4 turns into 4, 1, 2, 3. With a
    // limit of 16 alpha is 255 although the fourth byte is 0.
    const Case cases[] = {
        {"COLR", 16, {255, 0, 0, 0}, {255, 255, 0, 0}},
        {"COLR", 0, {1, 2, 3, 4}, {4, 1, 2, 3}},
        {"COLR", 17, {255, 0, 0, 0}, {9, 9, 9, 9}},  // stays as the caller set it
        {"BLAK", 0, {255, 0, 0, 0}, {9, 9, 9, 9}},   // version 5: black video too
    };
    for (const Case& c : cases) {
        FileRec5 file{};
        file.file_type = vlm::PackFourCC(c.type, 4);
        file.colour_limit = c.limit;
        std::memcpy(file.type_data, c.bytes, 4);
        // No colour that is really written contains a 9, so four nines afterwards prove that the
        // slot left the array alone. It returns 0 in that case too.
        uint8_t argb[4] = {9, 9, 9, 9};
        EXPECT_EQ(importer.UpdateSolidColorForColorMattes(AsRec(file), argb), 0);
        EXPECT_EQ(std::vector<uint8_t>(argb, argb + 4),
                  std::vector<uint8_t>(c.expected, c.expected + 4));
    }
    FileRec5 layered{};
    // The ID is read with its high byte first, whatever the byte order of the machine: 1 * 256 + 2
    // = 258.
    layered.type_data[8] = 0;
    layered.type_data[9] = 0;
    layered.type_data[10] = 1;
    layered.type_data[11] = 2;
    int32_t id = 0;
    EXPECT_EQ(importer.GetLayerIDFromRTFile(AsRec(layered), &id), 0);
    EXPECT_EQ(id, 258);
    // A high byte of 0xFF makes the ID negative. It shows that all four bytes count and that the
    // top one is not masked off.
    layered.type_data[8] = 0xFF;
    EXPECT_EQ(importer.GetLayerIDFromRTFile(AsRec(layered), &id), 0);
    EXPECT_EQ(id, static_cast<int32_t>(0xFF000102u));
    EXPECT_CLEAN_AUDIT(host.Finish());
}

TEST(Slots5, TitlesRateDirectionAndSmallAnswers) {
    ModelHost host;
    vlm::Vlm_Importer5& importer = host.NewImporter();
    ClipRec5 clip = MakeClip();
    // Old text and a true flag go in, so an untitled clip passes only if the slot both empties the
    // buffer and clears the flag.
    char buffer[260] = "stale";
    bool has_title = true;
    EXPECT_EQ(importer.GetClipTitle(AsRec(clip), buffer, sizeof buffer, &has_title), 0);
    EXPECT_FALSE(has_title);
    EXPECT_STREQ(buffer, "");
    // A title that fills its whole field has no terminating zero of its own.
    std::memset(clip.title, 'x', sizeof clip.title);
    // The slot has to stop at the 32 bytes of the field and add the zero itself. Copying up to a
    // terminator would run on into the fields that follow.
    EXPECT_EQ(importer.GetClipTitle(AsRec(clip), buffer, sizeof buffer, &has_title), 0);
    EXPECT_TRUE(has_title);
    EXPECT_EQ(std::string(buffer), std::string(32, 'x'));

    FileRec5 file{};
    std::strcpy(file.title, "Scene");
    EXPECT_EQ(importer.GetFileTitle(AsRec(file), buffer, sizeof buffer, &has_title), 0);
    EXPECT_TRUE(has_title);
    EXPECT_STREQ(buffer, "Scene");

    clip.rate = 50;
    // Only the low byte is handed out: 0x1201 gives 0x01.
    clip.direction = 0x1201;
    clip.aspect_lock = 1;
    float rate = 0;
    uint8_t direction = 0, lock = 0;
    EXPECT_EQ(importer.GetClipRateDirectionLockaspect(AsRec(clip), &rate, &direction, &lock), 0);
    EXPECT_EQ(rate, 50.0f);
    EXPECT_EQ(direction, 1);
    EXPECT_EQ(lock, 1);

    // Four null arguments count as success here, unlike in the slots of the next test, which
    // return 3 and report.
    EXPECT_EQ(importer.ApplyEffects(nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_CLEAN_AUDIT(host.Finish());
}

// Each refused call returns 3 and leaves one message. The list at the end is compared whole and in
// order, so a new call here needs its message at the matching place.
TEST(Slots5, NullArgumentsAreReportedWithTheirMessages) {
    ModelHost host;
    vlm::Vlm_Importer5& importer = host.NewImporter();
    bool flag = true;
    vlm::ClipRec* clip = nullptr;
    EXPECT_EQ(importer.RetrieveProjectItemClipRec(nullptr, &clip), 3);
    EXPECT_EQ(importer.ProjectItemClipIsTrack(nullptr, &flag), 3);
    EXPECT_EQ(importer.GetClipTitle(nullptr, nullptr, 0, &flag), 3);
    // The flag began as true, so one of the two calls that received it has cleared it despite the
    // null record.
    EXPECT_FALSE(flag);
    EXPECT_EQ(importer.GetFileFileType(nullptr, nullptr), 3);
    vlm::StreamCursor cursor = CursorOver("");
    EXPECT_EQ(importer.LoadIntoNewFileRec(cursor, nullptr), 3);
    importer.DisposeProjectItemFolderItems(nullptr);  // ignored, nothing reported
    // The document is taken once and serves both the list of reports and the audit.
    const nlohmann::json doc = host.Finish();
    EXPECT_EQ(Reports(doc), (std::vector<std::string>{
                                "Velmora Import:RetrieveProjectItemClipRec: invalid parametesr.",
                                "Velmora Import:ProjectItemFileIsTrack: invalid parameter.",
                                "Velmora Import:GetClipTitle: invalid parameters.",
                                "Velmora Import:GetFileFileType: invalid parameter.",
                                "Velmora Import:LoadIntoNewFileRec: invalid parameter.",
                            }));
    EXPECT_CLEAN_AUDIT(doc);
}

}  // namespace
}  // namespace model_test
