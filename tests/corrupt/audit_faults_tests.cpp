// Faults that an outside audit found with hand-made projects, each shown by a
// project named for it and imported through zvhost as a user runs it: the
// exact result and messages, a clean audit and no contract violation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "audit_expect.h"
#include "filter_sections.h"
#include "project_builder.h"
#include "sanitizer_build.h"
#include "temp_files.h"
#include "zvhost_runner.h"

namespace vlm_corrupt {
namespace {

using nlohmann::json;

const char* const kReadError = "Error reading project file.";

json Media(const std::string& path) {
    return {{"path", path}, {"width", 720},   {"height", 480}, {"pixel_aspect", {1, 1}},
            {"duration", {300, 30}}, {"flags", 0}};
}

// The project written beside its media manifest and effects catalog, then
// `zvhost import --json` of it with the extra options.
vlm_test::ZvhostRun Import(const std::string& project, const json& media,
                           const json& effects = json::array(),
                           const std::vector<std::string>& options = {},
                           bool measured = false) {
    vlm_test::TempDir dir;
    const std::string path = dir.Write("project.vlj", project);
    std::vector<std::string> args = {"import", "--json",
                                     "--media", dir.WriteJson("media.json", {{"media", media}}),
                                     "--effects", dir.WriteJson("effects.json", {{"effects", effects}})};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(path);
    return measured ? vlm_test::RunZvhostMeasured(args) : vlm_test::RunZvhost(args);
}

std::vector<std::string> Messages(const json& doc) {
    std::vector<std::string> out;
    for (const json& m : doc.value("messages", json::array())) out.push_back(m);
    return out;
}

// The clip layers of the one composition, in the order they were made.
std::vector<json> ClipLayers(const json& doc) {
    std::vector<json> layers;
    for (const json& comp : doc.value("compositions", json::array())) {
        for (const json& layer : comp["layers"]) {
            if (layer.value("name", "") != "Timeline markers") layers.push_back(layer);
        }
    }
    std::sort(layers.begin(), layers.end(), [](const json& a, const json& b) {
        return a["made"].get<int>() < b["made"].get<int>();
    });
    return layers;
}

const json* ItemNamed(const json& doc, const std::string& name) {
    for (const json& item : doc["items"]) {
        if (item["name"] == name) return &item;
    }
    return nullptr;
}

json Time(int value, int scale) { return {{"value", value}, {"scale", scale}}; }

// What a JSON pointer names in the document, or null when there is nothing.
json Get(const json& doc, const std::string& pointer) {
    const json::json_pointer at(pointer);
    return doc.contains(at) ? doc.at(at) : json();
}

// A version-6 project with the two footage files a.avi (1) and b.avi (2) and
// the effect-naming files 3 ("Plugin Gaussian Blur") and 4 ("Plugin Tint").
vljw::ProjectBuilder EffectsBase() {
    vljw::ProjectBuilder p(6);
    p.Settings(30, 720, 480, 30);
    p.AddFile(1, "AVI ", 1).file_name = "C:\\Media\\a.avi";
    p.AddFile(2, "AVI ", 1).file_name = "C:\\Media\\b.avi";
    p.AddFile(3, "VFlt", 4).module_name = "Plugin Gaussian Blur";
    p.AddFile(4, "VFlt", 4).module_name = "Plugin Tint";
    for (int32_t clip : {10, 20}) {
        auto& c = p.AddClip(clip, clip / 10);
        c.in_point = 0;
        c.out_point = 300;
        c.duration = 300;
    }
    return p;
}

json EffectsMedia() { return {Media("C:\\Media\\a.avi"), Media("C:\\Media\\b.avi")}; }

json Catalog() {
    return {{{"match_name", "XVNT Gaussian Blur"}, {"params", {0, 2, 3, 1}}},
            {{"match_name", "xvnt tint"}, {"params", {0, 10}}}};
}

std::string BlurFilter() {
    vljw::HostEffectFilter blur;
    blur.entries.push_back({0, 3, {vljw::FilterParam::Fixed(1.5, 2)}});
    return vljw::WriteFilterSections({blur});
}

std::string TintFilter() {
    vljw::HostEffectFilter tint;
    tint.entries.push_back({30, 4, {vljw::FilterParam::Float(0.25, 10)}});
    return vljw::WriteFilterSections({tint});
}

// ---- A clip's filters end at the next section of any track. ----

// Two "TS" tracks, filters on the clip of each.
std::string FiltersOnTwoSuperimposeTracks() {
    vljw::ProjectBuilder p = EffectsBase();
    p.Track("TRKS", 1).clips.push_back({10, 0, 300, BlurFilter()});
    p.Track("TRKS", 2).clips.push_back({20, 0, 300, TintFilter()});
    return p.Build();
}

// Track 1 followed directly by track 3, not by track 2.
std::string FiltersOnVideoTrackFollowedByAnotherIndex() {
    vljw::ProjectBuilder p = EffectsBase();
    p.StandardTracks(false);
    p.Track("TRAK", 1).clips.push_back({10, 0, 300, BlurFilter()});
    p.Track("TRAK", 3).clips.push_back({20, 0, 300, TintFilter()});
    return p.Build();
}

void ExpectEachClipWithItsOwnFilter(const std::string& project) {
    const auto run = Import(project, EffectsMedia(), Catalog());
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(Messages(run.json), std::vector<std::string>{});
    const std::vector<json> layers = ClipLayers(run.json);
    ASSERT_EQ(layers.size(), 2u) << run.json["compositions"].dump();
    EXPECT_EQ(layers[0]["name"], "a.avi");
    EXPECT_EQ(layers[0]["effects"],
              json::parse(R"([{"match_name": "XVNT Gaussian Blur", "keyframes": [
                {"param": 1, "time": {"value": 0, "scale": 30}, "value": [1.5, 0, 0, 0]}]}])"));
    EXPECT_EQ(layers[1]["name"], "b.avi");
    EXPECT_EQ(layers[1]["effects"],
              json::parse(R"([{"match_name": "xvnt tint", "keyframes": [
                {"param": 1, "time": {"value": 30, "scale": 30}, "value": [0.25, 0, 0, 0]}]}])"));
    EXPECT_CLEAN_AUDIT(run.json);
}

TEST(AuditFaults, EachClipKeepsItsOwnFiltersWhateverTrackFollows) {
    {
        SCOPED_TRACE("two TS tracks");
        ExpectEachClipWithItsOwnFilter(FiltersOnTwoSuperimposeTracks());
    }
    {
        SCOPED_TRACE("TRK1 then TRK3");
        ExpectEachClipWithItsOwnFilter(FiltersOnVideoTrackFollowedByAnotherIndex());
    }
}

// ---- One rule for the scale of every clip time. ----

// A still (a clip without footage duration) or a clip of 300 units, whose
// clip time scale is `scale`, in a project of timebase 30; the file is in the
// manifest or not (a placeholder then), the clip carries a filter or markers.
struct ScaleCase {
    const char* name;
    int32_t duration;
    int32_t scale;
    bool file_present;
    bool filter;
    bool markers;
    int result;
    std::vector<std::string> messages;
    std::function<void(const json& doc)> check;
};

std::string ClipWithScale(const ScaleCase& c) {
    vljw::ProjectBuilder p = EffectsBase();
    auto& still = p.AddFile(5, "PNGf", 1);
    still.file_name = "C:\\Media\\still.png";
    auto& clip = p.AddClip(50, 5);
    clip.duration = c.duration;
    clip.scale = c.scale;
    clip.in_point = 0;
    clip.out_point = 150;
    if (c.markers) {
        clip.markers[0] = 60;
        p.AddClipMarkers(50, {90});
    }
    p.AddBinItem(50, "still");
    p.Track("TRAK", 1).clips.push_back({50, 0, 150, c.filter ? TintFilter() : ""});
    return p.Build();
}

void ExpectTimesInTimebase(const json& doc) {
    const std::vector<json> layers = ClipLayers(doc);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0]["in_point"], Time(0, 30));
    EXPECT_EQ(layers[0]["out_point"], Time(150, 30));
}

TEST(AuditFaults, ClipTimesTakeTheTimebaseOrAreRefusedWithoutAScale) {
    const std::vector<ScaleCase> cases = {
        {"missing still, scale 0", -1, 0, false, false, false, 0, {},
         [](const json& doc) {
             const json* placeholder = ItemNamed(doc, "still.png");
             ASSERT_NE(placeholder, nullptr);
             EXPECT_EQ((*placeholder)["kind"], "placeholder");
             EXPECT_EQ((*placeholder)["duration"], Time(0, 30));
             ExpectTimesInTimebase(doc);
         }},
        {"missing still, scale -1", -1, -1, false, false, false, 0, {},
         [](const json& doc) {
             const json* placeholder = ItemNamed(doc, "still.png");
             ASSERT_NE(placeholder, nullptr);
             EXPECT_EQ((*placeholder)["duration"], Time(0, 30));
         }},
        {"still present, scale 0", -1, 0, true, false, false, 0, {}, ExpectTimesInTimebase},
        {"still with a filter, scale 0", -1, 0, true, true, false, 0, {},
         [](const json& doc) {
             const std::vector<json> layers = ClipLayers(doc);
             ASSERT_EQ(layers.size(), 1u);
             EXPECT_EQ(Get(layers[0], "/effects/0/keyframes/0/time"), Time(30, 30));
         }},
        {"still with a filter, scale -1", -1, -1, true, true, false, 0, {},
         [](const json& doc) {
             const std::vector<json> layers = ClipLayers(doc);
             ASSERT_EQ(layers.size(), 1u);
             EXPECT_EQ(Get(layers[0], "/effects/0/keyframes/0/time"), Time(30, 30));
         }},
        {"still with markers, scale 0", -1, 0, true, false, true, 0, {},
         [](const json& doc) {
             const std::vector<json> layers = ClipLayers(doc);
             ASSERT_EQ(layers.size(), 1u);
             EXPECT_EQ(Get(layers[0], "/markers/0/time"), Time(60, 30));
             EXPECT_EQ(Get(layers[0], "/markers/1/time"), Time(90, 30));
         }},
        // A clip with a duration has no scale to fall back on.
        {"missing footage, scale 0", 300, 0, false, false, false, 1,
         {std::string("Vlm_Importer::CreatePlaceholder: ") + kReadError}, nullptr},
        {"footage, scale 0", 300, 0, true, false, false, 1,
         {std::string("Vlm_Importer::SetClipLayerTimes: ") + kReadError}, nullptr},
        {"footage with markers, scale -5", 300, -5, true, false, true, 1,
         {std::string("Vlm_Importer::SetClipLayerTimes: ") + kReadError}, nullptr},
        {"footage with a filter, scale 0", 300, 0, true, true, false, 1,
         {std::string("Vlm_Importer6::GenerateParamKeyframes: ") + kReadError},
         [](const json& doc) { EXPECT_TRUE(ClipLayers(doc).empty()); }},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        json media = EffectsMedia();
        if (c.file_present) media.push_back(Media("C:\\Media\\still.png"));
        const auto run = Import(ClipWithScale(c), media, Catalog());
        EXPECT_FALSE(run.json.is_null()) << run.err;
        if (run.json.is_null()) continue;
        EXPECT_EQ(run.json["result"], c.result);
        EXPECT_EQ(Messages(run.json), c.messages);
        if (c.check) c.check(run.json);
        EXPECT_CLEAN_AUDIT(run.json);
    }
}

// ---- Double-byte names: the trailing separator is looked for by character. ----

// A colour matte titled "Matte " + the character, and a missing file whose
// name ends in it; the character's second byte is a backslash.
std::string NamesEndingInDoubleByteBackslash(const std::string& character) {
    vljw::ProjectBuilder p(5);
    p.Settings(30, 720, 480, 30);
    auto& matte = p.AddFile(1, "COLR", 1);
    matte.type_data = {255, 0, 0, 255};
    matte.frame = {0, 0, 720, 480};
    p.AddFile(2, "AVI ", 1).file_name = "C:\\Media\\clip" + character;
    auto& title = p.AddClip(10, 1);
    title.title = "Matte " + character;
    title.in_point = 0;
    title.out_point = 90;
    auto& clip = p.AddClip(20, 2);
    clip.in_point = 0;
    clip.out_point = 90;
    clip.duration = 300;
    p.Track("TRAK", 1).clips.push_back({10, 0, 90, ""});
    p.Track("TRAK", 1).clips.push_back({20, 90, 180, ""});
    return p.Build();
}

TEST(AuditFaults, ANameEndingInADoubleByteCharacterKeepsItsSecondByte) {
    // The document shows the character in UTF-8.
    struct Case {
        int codepage;
        std::string character;  // lead byte, then 0x5C
        std::string matte, placeholder;
    };
    const std::vector<Case> cases = {
        {932, "\x95\x5C", "Matte \u8868", "clip\u8868"},
        {936, "\x81\x5C", "Matte \u4E57", "clip\u4E57"},
        {950, "\xA5\x5C", "Matte \u529F", "clip\u529F"},
        // 0x5C is no second byte in 949: the pair is one character that the
        // code page lacks, U+FFFD in the document, still not a separator.
        {949, "\x81\x5C", "Matte \uFFFD", "clip\uFFFD"},
        // Without lead bytes the backslash is a separator of its own.
        {1252, "\x95\x5C", "Matte \u2022", "clip\u2022"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codepage);
        const auto run = Import(NamesEndingInDoubleByteBackslash(c.character), json::array(),
                                json::array(), {"--codepage", std::to_string(c.codepage)});
        EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
        if (run.json.is_null()) continue;
        EXPECT_EQ(Messages(run.json), std::vector<std::string>{});
        const std::vector<json> layers = ClipLayers(run.json);
        EXPECT_EQ(layers.size(), 2u);
        if (!layers.empty()) {
            EXPECT_EQ(layers[0]["name"], c.matte);
        }
        EXPECT_NE(ItemNamed(run.json, c.placeholder), nullptr) << run.json["items"].dump(1);
        EXPECT_CLEAN_AUDIT(run.json);
    }
}

// ---- A floating parameter beyond the float range. ----

// Clips 10 and 20 each carry a tint whose value is beyond the float range
// (+1e39, then -1e39), then a blur.
std::string FloatParameterBeyondTheFloatRange() {
    vljw::ProjectBuilder p = EffectsBase();
    for (const auto& [clip, sign] : {std::pair<int32_t, double>{10, 1.0}, {20, -1.0}}) {
        vljw::HostEffectFilter tint;
        tint.entries.push_back({30, 4, {vljw::FilterParam::Float(sign * 1e39, 10)}});
        vljw::HostEffectFilter blur;
        blur.entries.push_back({0, 3, {vljw::FilterParam::Fixed(1.5, 2)}});
        p.Track("TRAK", 1).clips.push_back(
            {clip, clip == 10 ? 0 : 300, clip == 10 ? 300 : 600,
             vljw::WriteFilterSections({tint, blur})});
    }
    return p.Build();
}

TEST(AuditFaults, AParameterThatIsNoFiniteNumberMakesItsEffectUnreadable) {
    const auto run = Import(FloatParameterBeyondTheFloatRange(), EffectsMedia(), Catalog());
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(Messages(run.json),
              std::vector<std::string>{"Error reading effect info. Some effects will be skipped."});
    const std::vector<json> layers = ClipLayers(run.json);
    ASSERT_EQ(layers.size(), 2u);
    for (const json& layer : layers) {
        EXPECT_EQ(Get(layer, "/effects/0/match_name"), "XVNT Gaussian Blur");
        EXPECT_EQ(layer["effects"].size(), 1u) << layer.dump();
    }
    // Every number of the compositions (times, scales, keyframe values) is one.
    std::function<bool(const json&)> has_null = [&](const json& j) {
        if (j.is_null()) return true;
        if (j.is_structured()) {
            for (const json& e : j) {
                if (has_null(e)) return true;
            }
        }
        return false;
    };
    EXPECT_FALSE(has_null(run.json["compositions"]));
    EXPECT_CLEAN_AUDIT(run.json);
}

// ---- The fit step asks for the source item's type and footage. ----

TEST(AuditFaults, TheFitStepEndsTheImportWhenTheItemTypeOrFootageCannotBeHad) {
    const std::string dir = std::string(VLM_EXAMPLES_DIR) + "/basic/";
    for (const char* fault : {"Item 4", "Footage 0"}) {
        SCOPED_TRACE(fault);
        const auto run = vlm_test::RunZvhost({"import", "--json", "--media", dir + "media.json",
                                              "--fail", fault, dir + "basic.vlj"});
        EXPECT_FALSE(run.json.is_null()) << run.err;
        if (run.json.is_null()) continue;
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.json["result"], 0x5A05);  // the injected host error, passed on
        EXPECT_EQ(Messages(run.json), std::vector<std::string>{});
        // The failure came at the first layer's fit: that layer stays, the
        // walk ends, the composition keeps its provisional length.
        EXPECT_EQ(ClipLayers(run.json).size(), 1u);
        EXPECT_CLEAN_AUDIT(run.json);
    }
}

// ---- What a filter's description allocates follows the file's bytes. ----

// One host-effect filter on clip 10 with the given parameter counts (all of
// the letter A), followed by a "ZVSD" section of two bytes per value: "=" and
// a line end. That is enough bytes for every value the descriptor declares,
// though not a record that reads (an array of 127 values takes 127 bytes at
// the least).
std::string FilterWithParamCounts(const std::vector<int32_t>& counts) {
    std::string descriptor = "Desc=\"" + std::to_string(counts.size()) + ";0;";
    int64_t units = 4;
    for (int32_t m : counts) {
        descriptor += "0;0;" + std::to_string(m) + ";";
        for (int32_t j = 0; j < m; ++j) descriptor += "A0;";
        units += 9 + 11 * static_cast<int64_t>(m);
    }
    descriptor += "\"";
    std::string data;
    data.reserve(static_cast<size_t>(units) * 2);
    for (int64_t u = 0; u < units; ++u) data += "=\r";
    vljw::ProjectBuilder p = EffectsBase();
    p.Track("TRAK", 1).clips.push_back(
        {10, 0, 300,
         "[RBPT]\r\nCount=1\r\n[VFID]\r\nId=1\r\n[VFNM]\r\nName=filter\r\n[ZVSK]\r\n[ZVPR]\r\n"
         "[ZVPS]\r\n" + descriptor + "\r\n[ZVSD]\r\n" + data + "\n"});
    return p.Build();
}

// A first entry of 4000 parameters and 3100 entries of one: every entry is
// laid out as wide as the first.
std::string EntriesAsWideAsAFirstEntryOf4000Parameters() {
    std::vector<int32_t> counts(3101, 1);
    counts[0] = 4000;
    return FilterWithParamCounts(counts);
}

// 150000 entries of one parameter, in few bytes each.
std::string EntriesOfOneParameterInTheFewestBytes() {
    return FilterWithParamCounts(std::vector<int32_t>(150000, 1));
}

// 3000 entries of four parameters as the writer writes them, every value in
// full: a large filter of an ordinary project.
std::string ALargeFilterWrittenInFull() {
    vljw::HostEffectFilter blur;
    for (int32_t i = 0; i < 3000; ++i) {
        blur.entries.push_back({i,
                                3,
                                {vljw::FilterParam::Fixed(1.5, 2), vljw::FilterParam::Angle(1, 3),
                                 vljw::FilterParam::Integer(i, 1), vljw::FilterParam::Layer()}});
    }
    vljw::ProjectBuilder p = EffectsBase();
    p.Track("TRAK", 1).clips.push_back({10, 0, 300, vljw::WriteFilterSections({blur})});
    return p.Build();
}

using vlm_test::kAddressSanitizer;

TEST(AuditFaults, AFilterDescriptionHoldsMemoryInProportionToTheFile) {
    if (const char* cmd = std::getenv("VLM_ZVHOST_CMD"); cmd != nullptr && *cmd != '\0') {
        GTEST_SKIP() << "the peak of a zvhost run is measured natively only";
    }
    if (kAddressSanitizer) GTEST_SKIP() << "the peak is measured without AddressSanitizer";
    // What zvhost itself takes, with a small project.
    const auto small = Import(FiltersOnTwoSuperimposeTracks(), EffectsMedia(), Catalog(), {}, true);
    ASSERT_EQ(small.exit_code, 0) << small.err;
    ASSERT_GT(small.peak_rss_kb, 0);

    const std::string refused = std::string("Vlm_Importer6::LoadZVVideoFilter: ") + kReadError;
    struct Case {
        const char* name;
        std::string project;
        int result;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {"first entry of 4000 parameters", EntriesAsWideAsAFirstEntryOf4000Parameters(), 1,
         {refused}},
        {"entries of one parameter", EntriesOfOneParameterInTheFewestBytes(), 1, {refused}},
        {"a large filter written in full", ALargeFilterWrittenInFull(), 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = Import(c.project, EffectsMedia(), Catalog(), {}, true);
        EXPECT_FALSE(run.json.is_null()) << run.err;
        if (run.json.is_null()) continue;
        EXPECT_EQ(run.json["result"], c.result);
        EXPECT_EQ(Messages(run.json), c.messages);
        const double file_mb = static_cast<double>(c.project.size()) / (1024.0 * 1024.0);
        const double held_mb = static_cast<double>(run.peak_rss_kb - small.peak_rss_kb) / 1024.0;
        EXPECT_LE(held_mb, 4.0 * file_mb + 64.0)
            << "file " << file_mb << " MB, peak " << run.peak_rss_kb / 1024 << " MB";
        EXPECT_CLEAN_AUDIT(run.json);
    }
}

// ---- A clip's markers on many layers stay in proportion to the file. ----

// Clip 10 says it has 32,767 further markers but the file holds one time
// (the rest count as 0), and the clip is on `layers` track clips: a file of a
// few kilobytes that would have the host hold `layers` x 32,767 markers.
std::string OneClipsFullMarkerListOnManyLayers(int layers) {
    vljw::ProjectBuilder p = EffectsBase();
    p.AddClipMarkers(10, {5}).count_override = 32767;
    for (int i = 0; i < layers; ++i)
        p.Track("TRAK", 1).clips.push_back({10, i * 300, i * 300 + 300, ""});
    return p.Build();
}

TEST(AuditFaults, AClipsMarkersOnManyLayersAreRefusedBeyondWhatTheFileAccountsFor) {
    const bool measured = std::getenv("VLM_ZVHOST_CMD") == nullptr && !kAddressSanitizer;
    const auto small =
        Import(FiltersOnTwoSuperimposeTracks(), EffectsMedia(), Catalog(), {}, measured);
    ASSERT_EQ(small.exit_code, 0) << small.err;

    // One layer of the full list imports: 32,767 markers, the first at 5.
    {
        const auto run = Import(OneClipsFullMarkerListOnManyLayers(1), EffectsMedia(), Catalog());
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const std::vector<json> layers = ClipLayers(run.json);
        ASSERT_EQ(layers.size(), 1u);
        EXPECT_EQ(layers[0]["markers"].size(), 32767u);
        EXPECT_EQ(Get(layers[0], "/markers/32766/time"), Time(5, 30));
        EXPECT_EQ(Messages(run.json), std::vector<std::string>{});
        EXPECT_CLEAN_AUDIT(run.json);
    }
    // Twenty layers of it: refused at the second layer, before the host
    // holds its markers.
    const std::string project = OneClipsFullMarkerListOnManyLayers(20);
    ASSERT_LT(project.size(), 16u * 1024u);
    const auto run = Import(project, EffectsMedia(), Catalog(), {}, measured);
    ASSERT_FALSE(run.json.is_null()) << run.err;
    EXPECT_EQ(run.json["result"], 1);
    EXPECT_EQ(
        Messages(run.json),
        std::vector<std::string>{std::string("Vlm_Importer::AddMarkersToLayer: ") + kReadError});
    EXPECT_EQ(ClipLayers(run.json).size(), 2u);
    EXPECT_CLEAN_AUDIT(run.json);
    if (measured) {
        const double file_mb = static_cast<double>(project.size()) / (1024.0 * 1024.0);
        const double held_mb = static_cast<double>(run.peak_rss_kb - small.peak_rss_kb) / 1024.0;
        EXPECT_LE(held_mb, 4.0 * file_mb + 64.0) << "peak " << run.peak_rss_kb / 1024 << " MB";
    }
}

// ---- Files dense with '[' stay in proportion to the file. ----

// A header and then one text repeated to `bytes`: every '[' of it a tag
// opener, most of them malformed ("[[[[") or whole ("[]", "[[[[[]").
std::string HeaderAndThen(const std::string& unit, size_t bytes) {
    std::string text = "[HEAD]\r\nFileCode=VLMP\r\nVersion=5\r\nBuild=96\r\nPlatform=PWIN\r\n";
    text.reserve(text.size() + bytes);
    while (text.size() + unit.size() <= bytes) text += unit;
    return text;
}

TEST(AuditFaults, AFileDenseWithTagOpenersHoldsMemoryInProportionToTheFile) {
    const bool measured = std::getenv("VLM_ZVHOST_CMD") == nullptr && !kAddressSanitizer;
    const auto small =
        Import(FiltersOnTwoSuperimposeTracks(), EffectsMedia(), Catalog(), {}, measured);
    ASSERT_EQ(small.exit_code, 0) << small.err;

    const std::string no_tag = "Vlm_Parser::GetNextTag: " + std::string(kReadError);
    const std::string no_comp = "Vlm_Importer::NewCompAndMasterFolder: " + std::string(kReadError);
    constexpr size_t kMiB = 1024 * 1024;
    struct Case {
        const char* name;
        std::string unit;
        size_t bytes;
        const char* codepage;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"10 MiB of '['", "[", 10 * kMiB, "1252", no_tag},
        {"10 MiB of '[', double-byte code page", "[", 10 * kMiB, "932", no_tag},
        {"tags within tags", "[[[[[]", 24 * kMiB, "1252", no_comp},
        {"tags within tags, double-byte code page", "[[[[[]", 24 * kMiB, "932", no_comp},
        {"empty tags, double-byte code page", "[]", 24 * kMiB, "932", no_comp},
        {"empty tags", "[]", 24 * kMiB, "1252", no_comp},
        {"one-letter tags, double-byte code page", "[A]", 24 * kMiB, "932", no_comp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string project = HeaderAndThen(c.unit, c.bytes);
        const auto run =
            Import(project, EffectsMedia(), Catalog(), {"--codepage", c.codepage}, measured);
        ASSERT_FALSE(run.json.is_null()) << run.err;
        EXPECT_EQ(run.json["result"], 1);
        EXPECT_EQ(Messages(run.json), std::vector<std::string>{c.message});
        EXPECT_CLEAN_AUDIT(run.json);
        if (measured) {
            const double file_mb = static_cast<double>(project.size()) / (1024.0 * 1024.0);
            const double held_mb =
                static_cast<double>(run.peak_rss_kb - small.peak_rss_kb) / 1024.0;
            EXPECT_LE(held_mb, 4.0 * file_mb + 64.0)
                << "file " << file_mb << " MB, peak " << run.peak_rss_kb / 1024 << " MB";
        }
    }
}

// ---- Markers at equal times keep the order in which they were given. ----

// The ten numbered timeline markers all at 150, then 32767 further ones at
// 300 distinct times, each named by its place.
std::string TimelineMarkersAtFewDistinctTimes(std::vector<std::pair<int, std::string>>* given) {
    vljw::ProjectBuilder p = EffectsBase();
    p.Track("TRAK", 1).clips.push_back({10, 0, 300, ""});
    for (int k = 0; k < 10; ++k) {
        p.NumberedTimelineMarkers()[static_cast<size_t>(k)].time = 150;
        p.NumberedTimelineMarkers()[static_cast<size_t>(k)].texts[0] = "n" + std::to_string(k);
        given->push_back({150, "n" + std::to_string(k)});
    }
    for (int i = 0; i < 32767; ++i) {
        const int time = (i * 7919) % 300;
        p.AddTimelineMarker(time).texts[0] = std::to_string(i);
        given->push_back({time, std::to_string(i)});
    }
    return p.Build();
}

TEST(AuditFaults, ManyMarkersAtEqualTimesKeepTheOrderTheyWereGiven) {
    std::vector<std::pair<int, std::string>> expected;
    const std::string project = TimelineMarkersAtFewDistinctTimes(&expected);
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto run = Import(project, EffectsMedia(), Catalog());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(Messages(run.json), std::vector<std::string>{});
    const json* markers = nullptr;
    for (const json& layer : run.json["compositions"][0]["layers"]) {
        if (layer["name"] == "Timeline markers") markers = &layer["markers"];
    }
    ASSERT_NE(markers, nullptr);
    ASSERT_EQ(markers->size(), expected.size());
    size_t out_of_place = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const json& m = (*markers)[i];
        if (m["time"] != Time(expected[i].first, 30) || m["texts"][0] != expected[i].second) {
            if (out_of_place++ == 0) ADD_FAILURE() << "marker " << i << ": " << m.dump();
        }
    }
    EXPECT_EQ(out_of_place, 0u);
    EXPECT_CLEAN_AUDIT(run.json);
}

}  // namespace
}  // namespace vlm_corrupt
