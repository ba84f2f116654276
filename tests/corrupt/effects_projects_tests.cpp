// Version-6 projects whose filters are hostile, written with the project's
// writer: a clip with a hundred thousand filters, keyframe records with more
// parameters than their descriptor, descriptor counts at the 32-bit limits.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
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

const json& OnlyLayer(const json& doc) { return doc.at("compositions").at(0).at("layers").at(0); }

TEST(EffectsProjects, OneFilterIsApplied) {
    const vlm_test::HostRun run = ImportCleanly(
        "one filter", ProjectWithFilters(vlmh::FilterListSections({Blur()})), EffectsHost());
    ExpectOutcome("one filter", run, Imports(1));
    ASSERT_EQ(LayerCount(run.doc), 1u);
    EXPECT_EQ(OnlyLayer(run.doc)["effects"].size(), 1u);
}

TEST(EffectsProjects, AHundredThousandFiltersOnOneClip) {
    std::string filters = "[RBPT]\r\n";
    const std::string one = vlmh::HostEffectFilterSections(Blur());
    filters.reserve(one.size() * 100000 + 16);
    for (int i = 0; i < 100000; ++i) filters += one;
    const vlm_test::HostRun run =
        ImportCleanly("100000 filters", ProjectWithFilters(filters), EffectsHost());
    // Every filter becomes an effect of the one layer.
    ExpectOutcome("100000 filters", run, Imports(1));
    ASSERT_EQ(LayerCount(run.doc), 1u);
    EXPECT_EQ(OnlyLayer(run.doc)["effects"].size(), 100000u);
}

TEST(EffectsProjects, HostileDescriptors) {
    const std::string effect_info = "Error reading effect info. Some effects will be skipped.";
    const std::string missing = "Some effects are missing and cannot be applied.";
    struct Case {
        const char* name;
        std::function<void(vlmh::HostEffectFilter&)> change;  // of the plain blur
        Outcome expected;
    };
    const Case cases[] = {
        // A record wider than its descriptor is read as far as the descriptor
        // lays it out.
        {"zvsd_more_params_than_descriptor",
         [](auto& f) {
             f.letters = "FFF";
             f.declared_params = 1;
         },
         Imports(1)},
        // Five codes declared, one written: the second "letter" is the closing
        // quote, which names no type.
        {"zvsd_fewer_params_than_descriptor",
         [](auto& f) {
             f.letters = "F";
             f.declared_params = 5;
         },
         Outcome{1, {}, 0}},
        {"second_entry_more_params",
         [](auto& f) {
             f.letters = "F";
             f.times = {0, 30};
             f.declared_params = 1;
         },
         Imports(1)},
        {"param_count_2_31", [](auto& f) { f.declared_params = 2147483647; },
         Refused(ReadError("Vlm_Parser6::ReadZVSKDesc"))},
        {"param_count_negative", [](auto& f) { f.declared_params = -3; },
         Refused(ReadError("Vlm_Parser6::ReadZVSKDesc"))},
        {"entry_count_2_31", [](auto& f) { f.declared_entries = 2147483647; },
         Refused(ReadError("Vlm_Parser6::ReadZVSXDesc"))},
        {"entry_count_negative", [](auto& f) { f.declared_entries = -1; },
         Refused(ReadError("Vlm_Parser6::ReadZVSXDesc"))},
        {"entry_count_zero", [](auto& f) { f.declared_entries = 0; },
         Refused(ReadError("Vlm_Parser6::ReadZVSXDesc"))},
        // The one documented refusal without a message.
        {"letter_without_type", [](auto& f) { f.letters = "S"; }, Outcome{1, {}, 0}},
        {"letter_without_value", [](auto& f) { f.letters = "N"; },
         Refused(InternalError("Vlm_Importer6::LoadZVVideoFilter"))},
        // The catalog's blur has parameters of other host types than most of
        // these letters give: the effect is made and the rest skipped, once.
        {"every_type",
         [](auto& f) {
             f.letters = "IFABCTPDHLR";
             f.times = {0, 15, 30};
         },
         Outcome{0, {effect_info}, 1}},
        {"keyframe_time_at_limit",
         [](auto& f) {
             f.times = {2147483647, -2147483647 - 1};
         },
         Imports(1)},
        {"filter_names_unknown_file", [](auto& f) { f.file_id = 999; },
         Outcome{0, {InternalError("Vlm_Importer6::ApplyEffects"), missing}, 1}},
    };
    for (const Case& c : cases) {
        vlmh::HostEffectFilter filter = Blur();
        c.change(filter);
        const vlm_test::HostRun run = ImportCleanly(
            c.name, ProjectWithFilters(vlmh::FilterListSections({filter})), EffectsHost());
        ExpectOutcome(c.name, run, c.expected);
    }
}

TEST(EffectsProjects, FiltersCutShort) {
    const std::string whole = ProjectWithFilters(vlmh::FilterListSections({Blur()}));
    const size_t start = whole.find("[RBPT]");
    ASSERT_NE(start, std::string::npos);
    // Wherever the cut falls, the filters lack their end and the clip its
    // layer: the import is refused with one message, which names the step
    // that met the end.
    for (size_t length = start; length < whole.size(); length += 7) {
        const std::string what = "filters cut at byte " + std::to_string(length);
        const vlm_test::HostRun run = ImportCleanly(what, whole.substr(0, length), EffectsHost());
        EXPECT_EQ(run.result, 1) << what;
        EXPECT_EQ(run.doc.value("messages", json::array()).size(), 1u) << what;
        EXPECT_EQ(LayerCount(run.doc), 0u) << what;
    }
}

}  // namespace
}  // namespace vlm_corrupt
