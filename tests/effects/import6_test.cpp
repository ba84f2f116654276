// Whole version-6 imports: the clip's host-effect filters become applied
// effects with keyframes, missing and failing effects are told once.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "audit_expect.h"
#include "effects_host.h"
#include "temp_files.h"
#include "zvhost_runner.h"

namespace {

using nlohmann::json;
using vlm_test::Messages;

const char* const kMissing = "Some effects are missing and cannot be applied.";
const char* const kFailed = "Error reading effect info. Some effects will be skipped.";

json Config(json effects = vlm_test::ExampleEffects6()) {
    return {{"media", vlm_test::MediaFor6()}, {"effects", effects}};
}

const json& OnlyLayer(const json& doc) {
    static const json none;
    for (const json& comp : doc["compositions"]) {
        for (const json& layer : comp["layers"]) {
            if (layer.value("name", "") != "Timeline markers") return layer;
        }
    }
    ADD_FAILURE() << "no clip layer";
    return none;
}

// (param, time value) -> value, for one applied effect.
std::map<std::pair<int, int>, std::vector<double>> Keys(const json& effect) {
    std::map<std::pair<int, int>, std::vector<double>> out;
    for (const json& k : effect["keyframes"]) {
        out[{k["param"].get<int>(), k["time"]["value"].get<int>()}] =
            k["value"].get<std::vector<double>>();
    }
    return out;
}

TEST(Import6, FiltersBecomeEffectsWithTheirKeyframes) {
    const auto run = vlm_test::Import6(vlm_test::ExampleProject6(), Config());
    ASSERT_EQ(run.result, 0) << run.doc.dump(1);
    const json& layer = OnlyLayer(run.doc);
    ASSERT_EQ(layer["effects"].size(), 2u) << layer.dump(1);
    EXPECT_EQ(layer["effects"][0]["match_name"], "XVNT Gaussian Blur");
    EXPECT_EQ(layer["effects"][1]["match_name"], "xvnt tint");

    const auto blur = Keys(layer["effects"][0]);
    // F, C and I at both times; the layer parameter is skipped and the point,
    // whose host type is not the catalog's, gets none.
    EXPECT_EQ(blur.size(), 6u);
    EXPECT_EQ(blur.at({1, 0}), (std::vector<double>{1.5, 0, 0, 0}));
    EXPECT_EQ(blur.at({1, 90}), (std::vector<double>{8.0, 0, 0, 0}));
    EXPECT_EQ(blur.at({2, 0}), (std::vector<double>{1.0, 0.0, 128 / 255.0, 1.0}));
    EXPECT_EQ(blur.at({4, 90}), (std::vector<double>{-2, 0, 0, 0}));
    EXPECT_EQ(blur.count({3, 0}), 0u);
    EXPECT_EQ(blur.count({5, 0}), 0u);
    for (const json& k : layer["effects"][0]["keyframes"]) EXPECT_EQ(k["time"]["scale"], 30);

    const auto tint = Keys(layer["effects"][1]);
    EXPECT_EQ(tint.at({1, 30}), (std::vector<double>{0.25, 0, 0, 0}));
    EXPECT_EQ(tint.at({2, 30}), (std::vector<double>{3, 0, 0, 0}));

    EXPECT_EQ(Messages(run.doc), std::vector<std::string>{kMissing});
    EXPECT_CLEAN_AUDIT(run.doc);
}

TEST(Import6, NoEffectsInstalledCountsEveryFilterMissingOnce) {
    const auto run = vlm_test::Import6(vlm_test::ExampleProject6(), Config(json::array()));
    ASSERT_EQ(run.result, 0);
    EXPECT_TRUE(OnlyLayer(run.doc).value("effects", json::array()).empty());
    EXPECT_EQ(Messages(run.doc), std::vector<std::string>{kMissing});
    EXPECT_CLEAN_AUDIT(run.doc);
}

// A host failure while applying an effect or setting a keyframe: what was
// done stays, the rest of the clip's filters are skipped, message 7 once.
TEST(Import6, HostFailuresWhileApplyingAreToldOnce) {
    for (const char* fault : {"Effect 9", "Keyframe 2@3", "Keyframe 5", "Stream 4@2", "Effect 3"}) {
        json config = Config();
        config["fail"] = {fault};
        const auto run = vlm_test::Import6(vlm_test::ExampleProject6(), config);
        EXPECT_EQ(run.result, 0) << fault;
        // The missing effect comes after the failure, so it is not looked for.
        EXPECT_EQ(Messages(run.doc), std::vector<std::string>{kFailed}) << fault;
        EXPECT_CLEAN_AUDIT(run.doc) << fault;
    }
}

TEST(Import6, HostFailuresWhileLookingCountAsMissing) {
    for (const char* fault : {"Effect 11", "Effect 12", "Effect 14@2"}) {
        json config = Config();
        config["fail"] = {fault};
        const auto run = vlm_test::Import6(vlm_test::ExampleProject6(), config);
        EXPECT_EQ(run.result, 0) << fault;
        EXPECT_EQ(Messages(run.doc), std::vector<std::string>{kMissing}) << fault;
        EXPECT_CLEAN_AUDIT(run.doc) << fault;
    }
}

// The filter's effect file is unknown or its name has no blank.
TEST(Import6, FilterNamingNoEffectIsAnInternalError) {
    for (const auto& [file_id, name] :
         {std::pair<int32_t, const char*>{99, "Plugin Gaussian Blur"}, {3, "NoBlank"}}) {
        vljw::ProjectBuilder p = vlm_test::BaseProject6();
        vljw::HostEffectFilter f;
        f.entries.push_back({0, file_id, {vljw::FilterParam::Integer(1, 1)}});
        p.Track("TRAK", 1).clips[0].extra_sections = vljw::WriteFilterSections({f, f});
        std::string text = p.Build();
        if (std::string(name) == "NoBlank") {
            const auto at = text.find("Plugin Gaussian Blur");
            text.replace(at, 20, "NoBlankxxxxxxxxxxxxx");
        }
        const auto run = vlm_test::Import6(text, Config());
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(Messages(run.doc),
                  (std::vector<std::string>{
                      "Vlm_Importer6::ApplyEffects: Internal processing error.", kMissing}));
        EXPECT_CLEAN_AUDIT(run.doc);
    }
}

// Version-6 timeline markers carry four texts each; the texts of the last
// numbered entry come in handles like the others' and go back like them.
TEST(Import6, TimelineMarkersKeepTheirTexts) {
    vljw::ProjectBuilder p = vlm_test::BaseProject6();
    auto& numbered = p.NumberedTimelineMarkers();
    numbered[2].time = 60;
    numbered[2].texts = {"chapter", "a comment", "", "url"};
    numbered[9].time = 240;
    numbered[9].texts = {"last", "", "of ten", "entries"};
    p.AddTimelineMarker(150).texts = {"extra", "", std::string(200, 'x'), ""};
    const auto run = vlm_test::Import6(p.Build(), Config());
    ASSERT_EQ(run.result, 0) << run.doc.dump(1);
    const json* markers = nullptr;
    for (const json& layer : run.doc["compositions"][0]["layers"]) {
        if (layer["name"] == "Timeline markers") markers = &layer["markers"];
    }
    ASSERT_NE(markers, nullptr);
    ASSERT_EQ(markers->size(), 3u) << markers->dump(1);
    EXPECT_EQ((*markers)[0]["texts"], json({"chapter", "a comment", "", "url"}));
    EXPECT_EQ((*markers)[0]["time"]["value"], 60);
    EXPECT_EQ((*markers)[1]["texts"][0], "extra");
    EXPECT_EQ((*markers)[1]["texts"][2].get<std::string>().size(), 127u);
    EXPECT_EQ((*markers)[2]["texts"], json({"last", "", "of ten", "entries"}));
    EXPECT_EQ((*markers)[2]["time"]["value"], 240);
    EXPECT_CLEAN_AUDIT(run.doc);
}

// The path of a footage file by platform; generated media by its file name.
TEST(Import6, FootagePathByPlatform) {
    for (const char* platform : {"PWIN", "PMAC", "POTH"}) {
        vljw::ProjectBuilder p = vlm_test::BaseProject6(platform);
        json media = vlm_test::MediaFor6();
        media.push_back(media[0]);
        media[1]["path"] = "Media HD";
        const auto run = vlm_test::Import6(p.Build(), {{"media", media}});
        ASSERT_EQ(run.result, 0) << platform;
        std::string path = "<none>";
        for (const json& item : run.doc["items"]) {
            if (item.contains("path")) path = item["path"];
        }
        const std::string expected = std::string(platform) == "PWIN"   ? "C:\\Media\\a.avi"
                                     : std::string(platform) == "PMAC" ? "Media HD"
                                                                       : "";
        EXPECT_EQ(path, expected) << platform;
        EXPECT_CLEAN_AUDIT(run.doc) << platform;
    }
}

// The example in examples/v6 through zvhost, as a user runs it.
TEST(Import6, ExampleProjectThroughZvhost) {
    const std::string dir = std::string(VLM_EXAMPLES_DIR) + "/v6/";
    const auto run =
        vlm_test::RunZvhost({"import", "--json", "--media", dir + "media.json", "--effects",
                             dir + "effects.json", dir + "effects_project.vlj"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    ASSERT_FALSE(run.json.is_null());
    const json& layer = OnlyLayer(run.json);
    ASSERT_EQ(layer["effects"].size(), 2u);
    EXPECT_EQ(Keys(layer["effects"][0]).size(), 6u);
    EXPECT_EQ(Messages(run.json), std::vector<std::string>{kMissing});
    EXPECT_CLEAN_AUDIT(run.json);
}

}  // namespace
