// Bins as host folders, files as footage items and placeholders, and the
// footage table's keys.
#include "build_harness.h"
#include "model/importer_types.h"
#include "zelvane/zelvcore1.h"

namespace vlm_test {
namespace {

using vlm::FourCC;

constexpr const char* kPathA = "C:\\Media\\a.avi";
constexpr const char* kPathB = "C:\\Media\\b.avi";

FakeFile Plain(const std::string& path, uint32_t type = FourCC("AVI ")) {
    FakeFile f;
    f.type = type;
    f.path = path;
    return f;
}

FakeClip ClipOf(int16_t file_id, int32_t footage_type = 3) {
    FakeClip c;
    c.file_id = file_id;
    c.footage_type = footage_type;
    return c;
}

TEST_F(BuildTest, BinsBecomeFoldersInWalkOrder) {
    Start(json{{"media", {Medium(kPathA, 720, 480), Medium(kPathB, 720, 480)}}});
    imp().SetTimeline(720, 480, 30, 30);
    imp().AddFile(1, Plain(kPathA));
    imp().AddFile(2, Plain(kPathB));
    FakeItem* bin = imp().AddFolder("Bin 1");
    imp().AddClipItem(imp().AddClip(ClipOf(1)), bin);
    FakeItem* inner = imp().AddFolder("Inner", bin);
    FakeItem* empty = imp().AddFolder("No list", inner);
    empty->has_children = false;
    imp().AddClipItem(imp().AddClip(ClipOf(2)));
    ASSERT_EQ(Build("p.vlj"), kOk);
    const json doc = Finish();

    // Items in creation order: target, composition, master folder, then the
    // walk: Bin 1, A in it, Inner in it, the bin without a list, B at the top.
    const json& items = doc.at("items");
    ASSERT_EQ(items.size(), 8u);
    const int64_t master = items[2].at("id");
    EXPECT_EQ(items[3].at("name"), "Bin 1");
    EXPECT_EQ(items[3].at("parent"), master);
    EXPECT_EQ(items[4].at("kind"), "footage");
    EXPECT_EQ(items[4].at("path"), kPathA);
    EXPECT_EQ(items[4].at("parent"), items[3].at("id"));
    EXPECT_EQ(items[5].at("name"), "Inner");
    EXPECT_EQ(items[5].at("parent"), items[3].at("id"));
    EXPECT_EQ(items[6].at("name"), "No list");
    EXPECT_EQ(items[7].at("path"), kPathB);
    EXPECT_EQ(items[7].at("parent"), master);
    EXPECT_CLEAN_AUDIT(doc);
}

TEST_F(BuildTest, DeeplyNestedBinsAreWalkedWithoutRecursion) {
    Start(json{{"media", {Medium(kPathA, 720, 480)}}});
    imp().SetTimeline(720, 480, 30, 30);
    imp().AddFile(1, Plain(kPathA));
    constexpr int kDepth = 20000;
    FakeItem* parent = nullptr;
    for (int i = 0; i < kDepth; ++i) parent = imp().AddFolder("Bin", parent);
    imp().AddClipItem(imp().AddClip(ClipOf(1)), parent);
    ASSERT_EQ(Build(), kOk);
    const json doc = Finish();
    const json& items = doc.at("items");
    ASSERT_EQ(items.size(), 3u + kDepth + 1u);
    EXPECT_EQ(items.back().at("kind"), "footage");
    EXPECT_EQ(items.back().at("parent"), items[items.size() - 2].at("id"));
    EXPECT_CLEAN_AUDIT(doc);
}

TEST_F(BuildTest, GeneratedMediaAndPluginFilesGetNoFootageItem) {
    Start();
    imp().SetTimeline(720, 480, 30, 30);
    imp().AddFile(1, Plain("", FourCC("COLR")));
    imp().AddFile(2, Plain("", FourCC("VFlt")));
    FakeItem* bin = imp().AddFolder("Bin");
    imp().AddClipItem(imp().AddClip(ClipOf(1, 0)), bin);
    imp().AddClipItem(imp().AddClip(ClipOf(2, 0)), bin);
    ASSERT_EQ(Build(), kOk);
    const json doc = Finish();
    EXPECT_TRUE(ItemsOfKind(doc, "footage").empty());
    EXPECT_TRUE(ItemsOfKind(doc, "placeholder").empty());
    EXPECT_CLEAN_AUDIT(doc);
}

TEST_F(BuildTest, AFileTheHostCannotOpenBecomesAQuietPlaceholder) {
    Start();  // nothing in the manifest
    imp().SetTimeline(640, 360, 30, 30);
    imp().AddFile(1, Plain("C:\\Gone\\missing take.avi"));
    FakeClip clip = ClipOf(1);
    clip.footage_duration = ZvTime{450, 25};
    imp().AddClipItem(imp().AddClip(clip));
    imp().AddTrackClip(0, 0, 90);
    ASSERT_EQ(Build(), kOk);
    const json doc = Finish();
    const auto placeholders = ItemsOfKind(doc, "placeholder");
    ASSERT_EQ(placeholders.size(), 1u);
    EXPECT_EQ(placeholders[0].at("name"), "missing take.avi");
    EXPECT_EQ(placeholders[0].at("width"), 640);
    EXPECT_EQ(placeholders[0].at("height"), 360);
    EXPECT_EQ(placeholders[0].at("duration"), (json{{"value", 450}, {"scale", 25}}));
    // The track clip finds the placeholder in the table: one item, one layer.
    ASSERT_EQ(Layers(doc).size(), 1u);
    EXPECT_EQ(Layers(doc)[0].at("source"), placeholders[0].at("id"));
    EXPECT_TRUE(doc.at("messages").empty());
    EXPECT_CLEAN_AUDIT(doc);
}

TEST_F(BuildTest, AMissingStillBecomesAPlaceholderOfNoLength) {
    // A still has no footage duration (-1): its placeholder lasts 0 and its
    // layer the clip's time on the timeline.
    Start();
    imp().SetTimeline(640, 360, 30, 30);
    imp().AddFile(1, Plain("C:\\Gone\\poster.png"));
    FakeClip clip = ClipOf(1);
    clip.footage_duration = ZvTime{-1, 30};
    imp().AddClipItem(imp().AddClip(clip));
    imp().AddTrackClip(0, 30, 90);
    ASSERT_EQ(Build(), kOk);
    const json doc = Finish();
    const auto placeholders = ItemsOfKind(doc, "placeholder");
    ASSERT_EQ(placeholders.size(), 1u);
    EXPECT_EQ(placeholders[0].at("duration"), (json{{"value", 0}, {"scale", 30}}));
    ASSERT_EQ(Layers(doc).size(), 1u);
    EXPECT_TRUE(doc.at("messages").empty());
    EXPECT_CLEAN_AUDIT(doc);
}

TEST_F(BuildTest, APlaceholderWithoutTimeScaleIsRefused) {
    Start();
    imp().SetTimeline(640, 360, 30, 30);
    imp().AddFile(1, Plain("C:\\Gone\\x.avi"));
    FakeClip clip = ClipOf(1);
    clip.footage_duration = ZvTime{450, 0};
    imp().AddClipItem(imp().AddClip(clip));
    EXPECT_EQ(Build(), 1);
    const json doc = Finish();
    EXPECT_EQ(doc.at("messages"),
              json::array({"Vlm_Importer::CreatePlaceholder: Error reading project file."}));
    EXPECT_TRUE(ItemsOfKind(doc, "placeholder").empty());
    EXPECT_CLEAN_AUDIT(doc);  // the quiet section was ended
}

TEST_F(BuildTest, LayeredImagesAndVectorStillsCarryTheirOptions) {
    const char* psd = "C:\\Art\\poster.lyr";
    const char* vec = "C:\\Art\\logo.vdv";
    Start(json{{"media", {Medium(psd, 720, 480), Medium(vec, 720, 480)}}});
    imp().SetTimeline(720, 480, 30, 30);
    FakeFile layer3 = Plain(psd, FourCC("LYRD"));
    layer3.layer_id = 3;
    FakeFile layer5 = layer3;
    layer5.layer_id = 5;
    imp().AddFile(1, layer3);
    imp().AddFile(2, layer5);
    imp().AddFile(3, Plain(vec, FourCC("VDVD")));
    imp().AddClipItem(imp().AddClip(ClipOf(1)));
    imp().AddClipItem(imp().AddClip(ClipOf(2)));
    imp().AddClipItem(imp().AddClip(ClipOf(3)));
    ASSERT_EQ(Build(), kOk);
    // (path, 3) and (path, 5) are two keys; the vector still's key is -1.
    ASSERT_EQ(imp().footage_table().size(), 3u);
    const json doc = Finish();
    const auto footage = ItemsOfKind(doc, "footage");
    ASSERT_EQ(footage.size(), 3u);
    EXPECT_EQ(footage[0].at("layer_id"), 3);
    EXPECT_EQ(footage[1].at("layer_id"), 5);
    EXPECT_EQ(footage[2].at("layer_id"), -1);
    EXPECT_CLEAN_AUDIT(doc);  // the options handles were freed
}

TEST_F(BuildTest, VectorStillsDependOnThePlatform) {
    const char* vec = "Disk:Art:logo.vdv";
    Start(json{{"media", {Medium(vec, 720, 480)}}}, vlm::kPlatformMac);
    imp().SetTimeline(720, 480, 30, 30);
    imp().AddFile(1, Plain(vec, FourCC("VDVD")));
    imp().AddClipItem(imp().AddClip(ClipOf(1)));
    ASSERT_EQ(Build(), kOk);
    ASSERT_EQ(imp().footage_table().size(), 1u);
    EXPECT_EQ(imp().footage_table().begin()->first.layer_id, -2);  // a plain file on a Mac
    const json doc = Finish();
    EXPECT_FALSE(ItemsOfKind(doc, "footage").at(0).contains("layer_id"));
    EXPECT_CLEAN_AUDIT(doc);
}

TEST_F(BuildTest, TwoBinsOfOneFileMakeTwoItemsAndTheLaterOneServesLayers) {
    Start(json{{"media", {Medium(kPathA, 720, 480)}}});
    imp().SetTimeline(720, 480, 30, 30);
    imp().AddFile(1, Plain(kPathA));
    // The track clip's file differs only in letter case: the same key.
    imp().AddFile(2, Plain("c:\\media\\A.AVI"));
    const int32_t clip = imp().AddClip(ClipOf(1));
    imp().AddClipItem(clip, imp().AddFolder("One"));
    imp().AddClipItem(clip, imp().AddFolder("Two"));
    imp().AddTrackClip(imp().AddClip(ClipOf(2)), 0, 90);
    ASSERT_EQ(Build(), kOk);
    const json doc = Finish();
    const auto footage = ItemsOfKind(doc, "footage");
    ASSERT_EQ(footage.size(), 2u);
    ASSERT_EQ(Layers(doc).size(), 1u);
    EXPECT_EQ(Layers(doc)[0].at("source"), footage[1].at("id"));
    EXPECT_CLEAN_AUDIT(doc);
}

// Each file remembers the footage table's entry of its key from the bins; a
// later item of the same key, from the same file or another, takes that
// entry's place, and every layer of the key gets the latest one.
TEST_F(BuildTest, LayersOfAKeyTakeItsLatestItemWhicheverFileMadeIt) {
    Start(json{{"media", {Medium(kPathA, 720, 480)}}});
    imp().SetTimeline(720, 480, 30, 30);
    imp().AddFile(1, Plain(kPathA));
    imp().AddFile(2, Plain("c:\\media\\A.AVI"));
    const int32_t first = imp().AddClip(ClipOf(1));
    const int32_t second = imp().AddClip(ClipOf(2));
    imp().AddClipItem(first, imp().AddFolder("One"));
    imp().AddClipItem(first, imp().AddFolder("Two"));
    imp().AddClipItem(second, imp().AddFolder("Three"));
    imp().AddTrackClip(first, 0, 90);
    imp().AddTrackClip(second, 90, 180);
    imp().AddTrackClip(first, 180, 270);
    ASSERT_EQ(Build(), kOk);
    const json doc = Finish();
    const auto footage = ItemsOfKind(doc, "footage");
    ASSERT_EQ(footage.size(), 3u);
    ASSERT_EQ(Layers(doc).size(), 3u);
    for (const json& layer : Layers(doc)) EXPECT_EQ(layer.at("source"), footage[2].at("id"));
    EXPECT_CLEAN_AUDIT(doc);
}

TEST_F(BuildTest, AClipWithoutFileEntryEndsTheWalkAndKeepsWhatWasMade) {
    Start(json{{"media", {Medium(kPathA, 720, 480)}}});
    imp().SetTimeline(720, 480, 30, 30);
    imp().AddFile(1, Plain(kPathA));
    imp().AddClipItem(imp().AddClip(ClipOf(1)));
    imp().AddClipItem(imp().AddClip(ClipOf(9)));  // no file 9
    imp().AddClipItem(imp().AddClip(ClipOf(1)), imp().AddFolder("Never"));
    EXPECT_EQ(Build(), 1);
    const json doc = Finish();
    EXPECT_EQ(doc.at("messages"),
              json::array({"Vlm_Importer::AddFootageItemToPWp: Internal processing error."}));
    EXPECT_EQ(ItemsOfKind(doc, "footage").size(), 1u);
    EXPECT_EQ(ItemNamed(doc, "Never"), nullptr);
    EXPECT_CLEAN_AUDIT(doc);
}

TEST_F(BuildTest, AFailureAfterTheOptionsWereMadeLeavesNothingHeld) {
    const char* psd = "C:\\Art\\poster.lyr";
    Start(json{{"media", {Medium(psd, 720, 480)}}, {"fail", {"Footage 5"}}});
    imp().SetTimeline(720, 480, 30, 30);
    FakeFile layered = Plain(psd, FourCC("LYRD"));
    layered.layer_id = 2;
    imp().AddFile(1, layered);
    imp().AddClipItem(imp().AddClip(ClipOf(1)));
    EXPECT_EQ(Build(), kInjected);
    const json doc = Finish();
    EXPECT_TRUE(ItemsOfKind(doc, "footage").empty());
    EXPECT_TRUE(doc.at("messages").empty());
    EXPECT_CLEAN_AUDIT(doc);
}

// Each copy of a text that the build asks of the host failed in turn: a
// failed copy of a footage key must end the import with the host's code, never
// leave a key that no clip finds (the layer walk would make a second item for
// the file).
TEST_F(BuildTest, EachFailedCopyOfATextEndsTheImportOrKeepsOneItemPerFile) {
    const json media = json{{"media", {Medium(kPathA, 720, 480)}}};
    const auto build = [&](const json& config) {
        Start(config);
        imp().SetTimeline(720, 480, 30, 30);
        imp().AddFile(1, Plain(kPathA));
        imp().AddClipItem(imp().AddClip(ClipOf(1)));
        imp().AddTrackClip(imp().AddClip(ClipOf(1)), 0, 90);
        imp().AddTrackClip(imp().AddClip(ClipOf(1)), 90, 180);
    };
    build(media);
    ASSERT_EQ(Build(), kOk);
    size_t copies = 0;
    for (const json& call : host_.CallLog()) {
        if (call.get<std::string>().rfind("U_CopyString@", 0) == 0) ++copies;
    }
    ASSERT_EQ(ItemsOfKind(Finish(), "footage").size(), 1u);
    ASSERT_GE(copies, 3u);  // the footage key, the layer walk's key, the names

    for (size_t n = 1; n <= copies; ++n) {
        SCOPED_TRACE("U_CopyString@" + std::to_string(n) + " failing");
        json config = media;
        config["fail"] = json::array({"U_CopyString@" + std::to_string(n)});
        build(config);
        const int32_t result = Build();
        const json doc = Finish();
        EXPECT_EQ(result, kInjected);
        EXPECT_LE(ItemsOfKind(doc, "footage").size(), 1u);
        // The footage step passes the host's code on as it is; the layer
        // walk tells the user of its failure once.
        const json& messages = doc.at("messages");
        if (!messages.empty()) {
            EXPECT_EQ(messages, json::array({"Vlm_Importer::ConvertTrackClipsToLayers: "
                                             "Internal processing error."}));
        }
        EXPECT_CLEAN_AUDIT(doc);
    }
}

TEST(FootageKeyLess, ComparesPathsWithoutCaseThenLayerIds) {
    auto key = [](const char* path, int32_t layer) {
        vlm::FootageKey k;
        std::snprintf(k.path, sizeof k.path, "%s", path);
        k.layer_id = layer;
        return k;
    };
    const vlm::FootageKeyLess less;
    const vlm::FootageKey upper = key("C:\\Media\\Clip.AVI", -2);
    const vlm::FootageKey lower = key("c:\\media\\clip.avi", -2);
    EXPECT_FALSE(less(upper, lower));
    EXPECT_FALSE(less(lower, upper));
    EXPECT_TRUE(less(key("a", 5), key("B", -2)));  // the path decides first
    EXPECT_TRUE(less(key("a", -2), key("A", 3)));
    EXPECT_FALSE(less(key("a", 3), key("A", -2)));
}

}  // namespace
}  // namespace vlm_test
