// Version-6 projects whose filters are hostile, written with the project's
// writer: a clip with a hundred thousand filters, keyframe records with more
// parameters than their descriptor, descriptor counts at the 32-bit limits.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "harness/filter_text.h"
#include "hostile_run.h"
#include "project_builder.h"

namespace vlm_corrupt {
namespace {

using nlohmann::json;

// The fuzzers' host: the clip's file is listed, "XVNT Gaussian Blur" installed.
json EffectsHost() {
    std::ifstream in(VLM_FUZZ_HOST_CONFIG);
    return json::parse(in, nullptr, false);
}

// One clip on TRK1 whose filter sections are `filters`.
std::string ProjectWithFilters(const std::string& filters) {
    vljw::ProjectBuilder p(6);
    p.Settings(30, 640, 480, 30);
    p.AddFile(1, "AVI ", 1).file_name = "C:\\Media\\clip.avi";
    p.AddFile(2, "VFlt", 1).module_name = "Plugin Gaussian Blur";
    auto& clip = p.AddClip(10, 1);
    clip.duration = 600;
    clip.in_point = 0;
    clip.out_point = 300;
    p.AddBinItem(10, "clip");
    p.Track("TRAK", 1).clips.push_back({10, 0, 300, filters});
    return p.Build();
}

vlmh::HostEffectFilter Blur() {
    vlmh::HostEffectFilter f;
    f.file_id = 2;
    f.letters = "F";
    return f;
}

TEST(EffectsProjects, OneFilterIsApplied) {
    const vlm_test::HostRun run = ImportCleanly(
        "one filter", ProjectWithFilters(vlmh::FilterListSections({Blur()})), EffectsHost());
    EXPECT_EQ(run.result, 0);
    ASSERT_EQ(LayerCount(run.doc), 1u);
    EXPECT_EQ(run.doc["compositions"][0]["layers"][0]["effects"].size(), 1u);
}

TEST(EffectsProjects, AHundredThousandFiltersOnOneClip) {
    std::string filters = "[RBPT]\r\n";
    const std::string one = vlmh::HostEffectFilterSections(Blur());
    filters.reserve(one.size() * 100000 + 16);
    for (int i = 0; i < 100000; ++i) filters += one;
    const vlm_test::HostRun run =
        ImportCleanly("100000 filters", ProjectWithFilters(filters), EffectsHost());
    if (run.result == 0) {
        ASSERT_EQ(LayerCount(run.doc), 1u);
        EXPECT_EQ(run.doc["compositions"][0]["layers"][0]["effects"].size(), 100000u);
    }
}

TEST(EffectsProjects, HostileDescriptors) {
    struct Case {
        const char* name;
        vlmh::HostEffectFilter filter;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, auto change) {
        vlmh::HostEffectFilter f = Blur();
        change(f);
        cases.push_back({name, f});
    };
    // The record holds three parameters per entry, the descriptor declares one.
    add("zvsd_more_params_than_descriptor", [](auto& f) {
        f.letters = "FFF";
        f.declared_params = 1;
    });
    add("zvsd_fewer_params_than_descriptor", [](auto& f) {
        f.letters = "F";
        f.declared_params = 5;
    });
    add("second_entry_more_params", [](auto& f) {
        f.letters = "F";
        f.times = {0, 30};
        f.declared_params = 1;
    });
    add("param_count_2_31", [](auto& f) { f.declared_params = 2147483647; });
    add("param_count_negative", [](auto& f) { f.declared_params = -3; });
    add("entry_count_2_31", [](auto& f) { f.declared_entries = 2147483647; });
    add("entry_count_negative", [](auto& f) { f.declared_entries = -1; });
    add("entry_count_zero", [](auto& f) { f.declared_entries = 0; });
    add("letter_without_type", [](auto& f) { f.letters = "S"; });
    add("letter_without_value", [](auto& f) { f.letters = "N"; });
    add("every_type", [](auto& f) {
        f.letters = "IFABCTPDHLR";
        f.times = {0, 15, 30};
    });
    add("keyframe_time_at_limit", [](auto& f) { f.times = {2147483647, -2147483647 - 1}; });
    add("filter_names_unknown_file", [](auto& f) { f.file_id = 999; });
    for (const Case& c : cases) {
        ImportCleanly(c.name, ProjectWithFilters(vlmh::FilterListSections({c.filter})),
                      EffectsHost());
    }
}

TEST(EffectsProjects, FiltersCutShort) {
    const std::string whole = ProjectWithFilters(vlmh::FilterListSections({Blur()}));
    const size_t start = whole.find("[RBPT]");
    ASSERT_NE(start, std::string::npos);
    for (size_t length = start; length < whole.size(); length += 7) {
        ImportCleanly("filters cut at byte " + std::to_string(length), whole.substr(0, length),
                      EffectsHost());
    }
}

}  // namespace
}  // namespace vlm_corrupt
