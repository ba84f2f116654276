// Loading of clip and timeline markers, and their conversion for a layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audit_expect.h"
#include "format/records5.h"
#include "model_fixture.h"
#include "project_text.h"

namespace model_test {
namespace {

using vlm::ClipRec5;

std::string MarkerList(int32_t clip_id, int count, const std::string& lines) {
    return Section("CLPD", "L", {{1, std::to_string(clip_id)}}) + Count("MRKC", count) +
           "[CLPM]\r\n" + lines;
}

const ClipRec5& ClipOf(const vlm::Vlm_Importer& importer, int32_t id) {
    return *reinterpret_cast<const ClipRec5*>(importer.clip_map().at(id));
}

std::vector<int32_t> Values(const std::vector<vlm::VlmMarker>& markers) {
    std::vector<int32_t> v;
    for (const vlm::VlmMarker& m : markers) v.push_back(m.time_value);
    return v;
}

TEST(MarkerLoading, ClipMarkerLinesTakeTheirLeadingDigits) {
    ClipSpec a;
    a.clip_id = 1;
    ClipSpec b;
    b.clip_id = 2;
    const std::string text = Settings(600) + Clip(a) + Clip(b) +
                             MarkerList(1, 3, "-25\r\n00120\r\n7 frames\r\n") +
                             MarkerList(2, 1, "5\r\n") + MarkerList(2, 2, "8\r\n9\r\n") +
                             MarkerList(1, 0, "");  // keeps what clip 1 had
    ModelHost host;
    vlm::Vlm_Importer5& importer = host.Load(text);
    EXPECT_EQ(host.result(), 0);
    const ClipRec5& one = ClipOf(importer, 1);
    ASSERT_NE(one.marker_list, nullptr);
    EXPECT_EQ(one.marker_count, 3);
    EXPECT_EQ(*one.marker_list, (vlm::ClipMarkerList{0, 120, 7}));
    const ClipRec5& two = ClipOf(importer, 2);
    ASSERT_NE(two.marker_list, nullptr);
    EXPECT_EQ(*two.marker_list, (vlm::ClipMarkerList{8, 9}));  // the second list replaced the first
    EXPECT_CLEAN_AUDIT(host.Finish());
}

TEST(MarkerLoading, CountsBeyondTheEndOfTheFileMakeNoLargeList) {
    ClipSpec a;
    a.clip_id = 1;
    const std::string timeline =
        Section("PFC0", "L3L[10]L7S5C6S7C4IS6B[6]B[8]", {{4, "-1,-1,-1,-1,-1,-1,-1,-1,-1,-1"}}) +
        Count("MRKT", 30000);
    const std::string text = Settings(600) + Clip(a) + MarkerList(1, 30000, "4\r\n6\r\n") +
                             timeline + "[TMLM]\r\n11\r\n12";
    ModelHost host;
    vlm::Vlm_Importer5& importer = host.Load(text);
    EXPECT_EQ(host.result(), 0);
    const ClipRec5& clip = ClipOf(importer, 1);
    EXPECT_EQ(clip.marker_count, 30000);
    ASSERT_NE(clip.marker_list, nullptr);
    // The list holds what the file holds, a time per line to its end (the
    // leading digits of each line, 0 for a line without any); the rest of the
    // count reads as 0 without being stored.
    vlm::ClipMarkerList held = {4, 6};
    for (size_t at = timeline.find("\r\n"); at != std::string::npos;
         at = timeline.find("\r\n", at + 2)) {
        held.push_back(0);
    }
    held.insert(held.end(), {0, 11, 12});  // "[TMLM]" and its two lines
    EXPECT_EQ(*clip.marker_list, held);
    // The timeline list gets a marker per line that is there.
    EXPECT_EQ(Values(importer.timeline_markers()), (std::vector<int32_t>{11, 12}));
    EXPECT_CLEAN_AUDIT(host.Finish());
}

TEST(MarkerLoading, ConvertNumberedAndExtraMarkers) {
    ModelHost host;
    vlm::Vlm_Importer5& importer = host.Load(Settings(600));
    ClipRec5 clip{};
    for (int32_t& p : clip.points) p = -1;
    clip.rate = 50;
    clip.time_scale = 25;
    // Odd times at half speed: every product with a half is truncated toward zero.
    clip.points[0] = 101;      // in point
    clip.points[2 + 3] = 301;  // numbered marker 3
    clip.points[2 + 0] = 40;   // numbered marker 0
    vlm::ClipMarkerList* list = new vlm::ClipMarkerList{61, 500};
    ASSERT_EQ(importer.AddMoreMarkersToClip(reinterpret_cast<vlm::ClipRec*>(&clip), 3, list), 0);

    std::vector<vlm::VlmMarker> plain;
    ASSERT_EQ(importer.ConvertNativeClipMarkersToVlmMarkers(reinterpret_cast<vlm::ClipRec*>(&clip),
                                                            &plain, false),
              0);
    // Numbered 0 and 3, then the three extra times (the third is not in the list: 0).
    EXPECT_EQ(Values(plain), (std::vector<int32_t>{20, 150, 30, 250, 0}));
    ASSERT_EQ(plain.size(), 5u);
    EXPECT_STREQ(plain[0].text(1), "0");
    EXPECT_STREQ(plain[1].text(1), "3");
    EXPECT_STREQ(plain[2].text(1), "");
    EXPECT_EQ(plain[0].time_scale, 25u);
    EXPECT_EQ(plain[2].time_scale, 25u);

    std::vector<vlm::VlmMarker> relative;
    ASSERT_EQ(importer.ConvertNativeClipMarkersToVlmMarkers(reinterpret_cast<vlm::ClipRec*>(&clip),
                                                            &relative, true),
              0);
    EXPECT_EQ(Values(relative), (std::vector<int32_t>{-30, 100, -20, 199, -50}));
    EXPECT_EQ(relative[1].time_scale, 600u);  // numbered: the project timebase
    EXPECT_EQ(relative[3].time_scale, 25u);   // extra: the clip's scale
    delete clip.marker_list;

    EXPECT_EQ(importer.AddMoreMarkersToClip(nullptr, 0, nullptr), 3);
    EXPECT_CLEAN_AUDIT(host.Finish());
}

TEST(MarkerLoading, TimelineMarkers) {
    const std::string pfc0 =
        Section("PFC0", "L3L[10]L7S5C6S7C4IS6B[6]B[8]", {{4, "-1,-1,90,-1,-1,45,-1,-1,-1,-1"}});
    const std::string more = Count("MRKT", 2) + "[TMLM]\r\n300\r\nx\r\n";
    struct Case {
        const char* name;
        std::string text;
        std::vector<int32_t> values;
        std::vector<std::string> numbers;
    };
    const std::vector<Case> cases = {
        {"numbered then extra", pfc0 + more, {90, 45, 300, 0}, {"2", "5", "", ""}},
        {"no PFC0: none at all", more, {}, {}},
        {"count 0", pfc0 + Count("MRKT", 0) + "[TMLM]\r\n", {90, 45}, {"2", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelHost host;
        vlm::Vlm_Importer5& importer = host.Load(Settings(600) + c.text);
        EXPECT_EQ(host.result(), 0);
        EXPECT_EQ(Values(importer.timeline_markers()), c.values);
        std::vector<std::string> numbers;
        for (const vlm::VlmMarker& m : importer.timeline_markers()) {
            vlm::VlmMarker copy = m;
            numbers.push_back(copy.text(1));
            EXPECT_EQ(m.time_scale, 600u);
        }
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_CLEAN_AUDIT(host.Finish());
    }
}

}  // namespace
}  // namespace model_test
