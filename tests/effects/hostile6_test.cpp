// Version-6 filter sections that the file gets wrong: each is the file's
// error, told once, with nothing read or written outside its bounds and
// nothing left held.
#include <gtest/gtest.h>

#include "audit_expect.h"
#include "effects_host.h"

namespace {

using nlohmann::json;
using vljw::FilterParam;
using vljw::HostEffectFilter;
using vlm_test::CountMessage;

json Config() {
    return {{"media", vlm_test::MediaFor6()}, {"effects", vlm_test::ExampleEffects6()}};
}

std::string WithFilters(const std::string& sections) {
    vljw::ProjectBuilder p = vlm_test::BaseProject6();
    p.Track("TRAK", 1).clips[0].extra_sections = sections;
    return p.Build();
}

HostEffectFilter OneEntry(std::vector<FilterParam> params) {
    HostEffectFilter f;
    f.entries.push_back({0, 3, std::move(params)});
    return f;
}

struct HostileCase {
    const char* name;
    std::string text;
    int32_t result;
    std::string message;  // shown exactly once; empty: nothing shown
};

TEST(Hostile6, FilterSectionsTheFileGetsWrong) {
    const std::string read_error = ": Error reading project file.";
    // An entry that declares more parameters than the first.
    HostEffectFilter wider = OneEntry({FilterParam::Integer(1, 1)});
    wider.entries.push_back({10, 3, {FilterParam::Integer(1, 1), FilterParam::Integer(2, 1)}});
    // Counts far beyond what the file holds.
    HostEffectFilter many_entries = OneEntry({FilterParam::Integer(1, 1)});
    many_entries.entry_count_override = 50000000;
    HostEffectFilter many_params = OneEntry({FilterParam::Integer(1, 1)});
    many_params.param_count_overrides = {1000000000};
    // A descriptor whose keyframe data section is not there.
    std::string no_data = vljw::WriteFilterSections({OneEntry({FilterParam::Integer(1, 1)})});
    no_data.replace(no_data.find("[ZVSD]"), 6, "[ZVSX]");
    // Types that the importer cannot read.
    HostEffectFilter type_n = OneEntry({FilterParam::Integer(1, 1)});
    type_n.entries[0].params[0].letter = 'N';
    HostEffectFilter type_s = OneEntry({FilterParam::Integer(1, 1)});
    type_s.entries[0].params[0].letter = 'S';
    HostEffectFilter zero_entries = OneEntry({});
    zero_entries.entry_count_override = 0;

    const HostileCase cases[] = {
        {"entry wider than the first", WithFilters(vljw::WriteFilterSections({wider})), 1,
         "Vlm_Importer6::LoadZVVideoFilter" + read_error},
        {"entry count beyond the file", WithFilters(vljw::WriteFilterSections({many_entries})), 1,
         "Vlm_Parser6::ReadZVSXDesc" + read_error},
        {"parameter count beyond the file", WithFilters(vljw::WriteFilterSections({many_params})),
         1, "Vlm_Parser6::ReadZVSKDesc" + read_error},
        {"no keyframe data", WithFilters(no_data), 1,
         "Vlm_Importer6::LoadTrackVideoFilters_p" + read_error},
        {"type without a value format", WithFilters(vljw::WriteFilterSections({type_n})), 1,
         "Vlm_Importer6::LoadZVVideoFilter: Internal processing error."},
        {"letter naming no type", WithFilters(vljw::WriteFilterSections({type_s})), 1, ""},
        {"no entries", WithFilters(vljw::WriteFilterSections({zero_entries})), 1,
         "Vlm_Parser6::ReadZVSXDesc" + read_error},
    };
    for (const HostileCase& c : cases) {
        const auto run = vlm_test::Import6(c.text, Config());
        EXPECT_EQ(run.result, c.result) << c.name;
        const std::vector<std::string> shown =
            c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message};
        EXPECT_EQ(vlm_test::Messages(run.doc), shown) << c.name;
        EXPECT_CLEAN_AUDIT(run.doc) << c.name;
    }
}

// The last clip's filters run to the end of the file without an end tag: the
// clip records, which would end them, stand before the track here.
TEST(Hostile6, FiltersWithoutEndTagEndTheImport) {
    vljw::ProjectBuilder p = vlm_test::BaseProject6();
    p.StandardTracks(false);
    p.Track("TRAK", 1).clips[0].extra_sections =
        vljw::WriteFilterSections(vlm_test::ExampleFilters6());
    std::string text = p.Build();
    const size_t track = text.find("[TRK1]");
    const size_t clips = text.find("[CLIP]");
    ASSERT_LT(track, clips);
    text = text.substr(0, track) + text.substr(clips) + text.substr(track, clips - track);
    const auto run = vlm_test::Import6(text, Config());
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(vlm_test::Messages(run.doc),
              std::vector<std::string>{
                  "Vlm_Importer6::LoadTrackVideoFilters_p: Error reading project file."});
    EXPECT_CLEAN_AUDIT(run.doc);
}

// Any number of filters on one clip takes constant stack.
TEST(Hostile6, HundredThousandFiltersOnOneClip) {
    HostEffectFilter plain;
    plain.host_effect = false;
    std::string sections = "[RBPT]\r\n";
    const std::string one = vljw::WriteFilter(plain);
    sections.reserve(one.size() * 100000 + 200);
    for (int i = 0; i < 100000; ++i) sections += one;
    sections += vljw::WriteFilter(OneEntry({FilterParam::Integer(7, 1)}));
    const auto run = vlm_test::Import6(WithFilters(sections), Config());
    ASSERT_EQ(run.result, 0);
    EXPECT_EQ(run.doc["compositions"][0]["layers"][0]["effects"].size(), 1u);
    EXPECT_CLEAN_AUDIT(run.doc);
}

}  // namespace
