#include "effects_host.h"

#include <gtest/gtest.h>

#include "services/module_state.h"
#include "temp_files.h"

namespace vlm_test {

EffectsHost::EffectsHost(const nlohmann::json& config) {
    EXPECT_EQ(fixture_.Start(config), 0);
    suites_ = std::make_unique<vlm::SuiteSet>(vlm::Module().basic);
}

EffectsHost::~EffectsHost() {
    if (!finished_) (void)Finish();
}

nlohmann::json EffectsHost::Finish() {
    suites_.reset();
    finished_ = true;
    (void)fixture_.Shutdown();
    return fixture_.Document();
}

std::vector<std::string> Messages(const nlohmann::json& doc) {
    std::vector<std::string> out;
    for (const auto& m : doc.value("messages", nlohmann::json::array())) out.push_back(m);
    return out;
}

int CountMessage(const nlohmann::json& doc, const std::string& text) {
    int n = 0;
    for (const std::string& m : Messages(doc)) n += (m == text);
    return n;
}

vljw::ProjectBuilder BaseProject6(const std::string& platform) {
    vljw::ProjectBuilder p(6, platform);
    p.Settings(30, 720, 480, 30);
    auto& f = p.AddFile(1, "AVI ", 1);
    f.file_name = "C:\\Media\\a.avi";
    f.volume_name = "Media HD";
    for (const auto& [id, name] : {std::pair<int32_t, const char*>{3, "Plugin Gaussian Blur"},
                                   {4, "Plugin Tint"},
                                   {5, "Plugin Missing Effect"}}) {
        auto& e = p.AddFile(id, "VFlt", 4);
        e.module_name = name;
    }
    auto& c = p.AddClip(10, 1);
    c.in_point = 0;
    c.out_point = 300;
    c.duration = 300;
    c.scale = 30;
    p.AddBinItem(10, "clip a");
    p.Track("TRAK", 1).clips.push_back({10, 0, 300, ""});
    return p;
}

nlohmann::json MediaFor6() {
    return nlohmann::json::array({{{"path", "C:\\Media\\a.avi"},
                                   {"width", 720},
                                   {"height", 480},
                                   {"pixel_aspect", {1, 1}},
                                   {"duration", {300, 30}},
                                   {"flags", 0}}});
}

HostRun Import6(const std::string& text, const nlohmann::json& config) {
    TempFile file(text);
    HostFixture fixture;
    return fixture.Import(file.path(), config);
}

}  // namespace vlm_test

namespace vlm_test {

std::vector<vljw::HostEffectFilter> ExampleFilters6() {
    using vljw::FilterParam;
    vljw::HostEffectFilter blur;
    FilterParam mismatched = FilterParam::PointXY(10, 20, 6);  // the catalog says 7
    blur.entries.push_back({0,
                            3,
                            {FilterParam::Fixed(1.5, 2), FilterParam::Color(255, 0, 128, 255, 5),
                             FilterParam::Layer(), FilterParam::Integer(4, 1), mismatched}});
    blur.entries.push_back({90,
                            3,
                            {FilterParam::Fixed(8.0, 2), FilterParam::Color(255, 255, 0, 0, 5),
                             FilterParam::Layer(), FilterParam::Integer(-2, 1), mismatched}});
    vljw::HostEffectFilter other;
    other.host_effect = false;
    vljw::HostEffectFilter tint;
    tint.entries.push_back({30, 4, {FilterParam::Float(0.25, 10), FilterParam::Popup(3, 7)}});
    vljw::HostEffectFilter missing;
    missing.entries.push_back({0, 5, {FilterParam::Angle(-0.5, 3)}});
    return {blur, other, tint, missing};
}

std::string ExampleProject6() {
    vljw::ProjectBuilder p = BaseProject6();
    p.Track("TRAK", 1).clips[0].extra_sections = vljw::WriteFilterSections(ExampleFilters6());
    return p.Build();
}

nlohmann::json ExampleEffects6() {
    return nlohmann::json::array(
        {{{"match_name", "XVNT Gaussian Blur"}, {"params", {0, 2, 5, 0, 1, 7}}},
         {{"match_name", "xvnt tint"}, {"params", {0, 10, 7}}}});
}

}  // namespace vlm_test
