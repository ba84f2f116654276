// Whole-project loading of version-5 texts through the substitute host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audit_expect.h"
#include "format/records5.h"
#include "model_fixture.h"
#include "project_text.h"

namespace model_test {
namespace {

using vlm::ClipKeep5;
using vlm::ProjRec5;
using vlm::TrackHead5;

// One file, and one clip per ID, all showing that file.
std::string Media(const std::vector<int32_t>& clip_ids, int32_t kind = 1) {
    FileSpec file;
    file.kind = kind;
    // The settings have to come first: without their PTYP section the file record would not be
    // read. The clips leave file_id at ClipSpec's default, which is how they come to share the one
    // file.
    std::string text = Settings(600) + File(file);
    for (int32_t id : clip_ids) {
        ClipSpec clip;
        clip.clip_id = id;
        text += Clip(clip);
    }
    return text;
}

// Gives the clip IDs in the order the importer listed them. The cast to TrackHead5 fits version-5
// records only, so the helper must not be used with an importer of another version.
std::vector<int32_t> TrackClipIds(const vlm::Vlm_Importer& importer) {
    std::vector<int32_t> ids;
    for (const vlm::TrackClipEntry& e : importer.track_clips()) {
        ids.push_back(reinterpret_cast<const TrackHead5*>(e.track)->clip_id);
    }
    return ids;
}

// Runs parallel to TrackClipIds: entry n of both lists describes the same track clip.
std::vector<bool> AudioFlags(const vlm::Vlm_Importer& importer) {
    std::vector<bool> flags;
    for (const vlm::TrackClipEntry& e : importer.track_clips()) flags.push_back(e.audio_track);
    return flags;
}

std::string ItemName(vlm::Vlm_Importer& importer, const vlm::ProjRec* item) {
    char name[260] = {};
    EXPECT_EQ(importer.RetrieveProjectItemName(item, name, sizeof name), 0);
    return name;
}

// Null means that the item is not a folder; the walk through the deeply nested folders relies on
// this to stop at the leaf.
const vlm::FolderItems* Children(const vlm::ProjRec* item) {
    return reinterpret_cast<const ProjRec5*>(item)->folder_items;
}

TEST(ProjectLoading, TracksLoadInTheirFixedOrder) {
    // Sections in file order: TRK0 to TRK6, two TA tracks, two TS tracks. Clip
    // IDs name the track: 10 + track for TRK, 30 + n for TAn, 50 + n for TSn.
    std::string text = Media({10, 11, 12, 13, 14, 15, 16, 33, 34, 51, 52, 99}) + Count("PJLN", 0);
    text += Track("TRK0", {10}) + Track("TRK1", {11}) + Track("TRK2", {12}) + Track("TRK3", {13});
    text += Track("TRK4", {14}) + Track("TRK5", {15}) + Track("TRK6", {16});
    text += Track("TA3", {33}) + Track("TA4", {34});
    // The second clip on TS1 has a higher ID than the one on TS2, so the expected 51, 99, 52 shows
    // entries grouped by track and not sorted by ID.
    text += Track("TS1", {51, 99}) + Track("TS2", {52});
    ModelHost host;
    vlm::Vlm_Importer5& importer = host.Load(text);
    EXPECT_EQ(host.result(), 0);
    // The loader's order differs from the file's: TRK4 to TRK6 and the TA tracks come first, then
    // TRK1, TRK3, TRK0, TRK2 and last the TS tracks. The first five entries are the audio ones,
    // which the flags below confirm.
    EXPECT_EQ(TrackClipIds(importer),
              (std::vector<int32_t>{14, 15, 16, 33, 34, 11, 13, 10, 12, 51, 99, 52}));
    EXPECT_EQ(AudioFlags(importer), (std::vector<bool>{true, true, true, true, true, false, false,
                                                       false, false, false, false, false}));
    EXPECT_EQ(importer.timebase(), 600);
    // Media passes only a timebase, so this frame size comes from the default arguments of
    // Settings.
    EXPECT_EQ(importer.video_settings().frame_width, 720);
    EXPECT_EQ(importer.video_settings().frame_height, 480);
    const nlohmann::json doc = host.Finish();
    EXPECT_CLEAN_AUDIT(doc);
    EXPECT_TRUE(Messages(doc).empty());
}

// The expected lists follow the loader's fixed order and not the order of the tags in each case:
// "TRK0", "TRK2", "TRK3", "TS1" gives 13, 10, 12, 51.
TEST(ProjectLoading, MissingTracksAreEmptyAndTheOthersStillLoad) {
    struct Case {
        const char* name;
        std::vector<std::string> tracks;
        std::vector<int32_t> expected;
    };
    const std::vector<Case> cases = {
        {"no TRK1", {"TRK0", "TRK2", "TRK3", "TS1"}, {13, 10, 12, 51}},
        {"no TRK4", {"TRK5", "TRK6", "TA3", "TRK1"}, {15, 16, 33, 11}},
        {"only TS", {"TS1", "TS2"}, {51, 52}},
        {"no TRK0", {"TRK1", "TRK2"}, {11, 12}},
        // Without a "PJLN" section the audio tracks are still read.
        {"no item tree", {"TRK4", "TA3", "TRK1"}, {14, 33, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = Media({10, 11, 12, 13, 14, 15, 16, 33, 51, 52}) + Count("PJLN", 0);
        // This case differs from the others only in lacking the item count, so the text is rebuilt
        // without it before the tracks are appended.
        if (std::string(c.name) == "no item tree")
            text = Media({10, 11, 12, 13, 14, 15, 16, 33, 51, 52});
        for (const std::string& tag : c.tracks) {
            // The second letter tells the kinds of track apart and the digit is added to that
            // kind's base: "TRK3" gives 10 + 3 = 13, "TA3" gives 30 + 3 = 33 and "TS1" gives 50 +
            // 1 = 51. These IDs must be among those passed to Media above.
            int32_t id =
                tag[1] == 'R' ? 10 + (tag[3] - '0') : (tag[1] == 'A' ? 30 : 50) + (tag[2] - '0');
            text += Track(tag, {id});
        }
        // Finish shuts the host down for good, so the cases cannot share one.
        ModelHost host;
        vlm::Vlm_Importer5& importer = host.Load(text);
        EXPECT_EQ(host.result(), 0);
        EXPECT_EQ(TrackClipIds(importer), c.expected);
        EXPECT_CLEAN_AUDIT(host.Finish());
    }
}

TEST(ProjectLoading, TrackThatEndsEarlyKeepsItsClipsAndLaterTracksLoad) {
    // TRK1 promises three clips but holds one; TRK3 follows it.
    std::string text = Media({11, 13}) + Count("PJLN", 0);
    // The count is written by hand because Track would make it match the clips. The count and the
    // clip records carry the same tag, so a loader looking for the second clip searches for
    // another "TRK1" section and runs past TRK3 on the way.
    text += Count("TRK1", 3) + TrackClip("TRK1", 11) + Track("TRK3", {13});
    ModelHost host;
    vlm::Vlm_Importer5& importer = host.Load(text);
    EXPECT_EQ(host.result(), 0);
    // The search for TRK1's missing clips must not have consumed TRK3.
    EXPECT_EQ(TrackClipIds(importer), (std::vector<int32_t>{11, 13}));
    EXPECT_CLEAN_AUDIT(host.Finish());
}

// The unsuitable clip stands both before and after the good one on TRK1. Skipping it must
// therefore neither end the track nor fail the load, and one entry is left out of three.
TEST(ProjectLoading, ClipsWhoseFileIsNotALayerLeaveNoEntry) {
    // Kind 3 with field 20 zero qualifies; kind 5 never does.
    FileSpec kind3;
    kind3.id = 1;
    kind3.kind = 3;
    FileSpec kind5;
    kind5.id = 2;
    kind5.kind = 5;
    ClipSpec a;
    a.clip_id = 1;
    a.file_id = 1;
    ClipSpec b;
    b.clip_id = 2;
    b.file_id = 2;
    std::string text = Settings(30) + File(kind3) + File(kind5) + Clip(a) + Clip(b) +
                       Count("PJLN", 0) + Track("TRK1", {2, 1, 2}) + Count("TRK3", 0);
    ModelHost host;
    vlm::Vlm_Importer5& importer = host.Load(text);
    EXPECT_EQ(host.result(), 0);
    EXPECT_EQ(TrackClipIds(importer), (std::vector<int32_t>{1}));
    EXPECT_CLEAN_AUDIT(host.Finish());
}

TEST(ProjectLoading, UnknownReferencesAreShownOnceWithTheirContext) {
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    FileSpec file;
    ClipSpec orphan;  // shows file 7, which the project does not have
    orphan.clip_id = 5;
    orphan.file_id = 7;
    // The first three cases use an ID that has no record: clip 42 on a track, file 7 behind a
    // clip, and clip 77 in CLPD. The last two lack the section that has to follow. MRKC needs its
    // CLPM even when its count is 0.
    const std::vector<Case> cases = {
        {"track clip of an unknown clip", Media({1}) + Count("PJLN", 0) + Track("TRK1", {1, 42, 1}),
         "Vlm_Importer5::RetrieveTrackClipRec: Internal processing error."},
        {"clip of an unknown file",
         Settings(30) + File(file) + Clip(orphan) + Count("PJLN", 0) + Track("TRK4", {5}),
         "Vlm_Importer5::ProjectItemClipIsTrack: Internal processing error."},
        {"markers of an unknown clip",
         Media({1}) + Section("CLPD", "L", {{1, "77"}}) + Count("MRKC", 1) + "[CLPM]\r\n5\r\n",
         "Vlm_Importer::LoadClipMarkers: Internal processing error."},
        {"MRKC without CLPM",
         Media({1}) + Section("CLPD", "L", {{1, "1"}}) + Count("MRKC", 0) + "[PJLN]\r\nV=0\r\n",
         "Vlm_Importer::LoadClipMarkers: Error reading project file."},
        {"MRKT without TMLM",
         Media({1}) + Section("PFC0", "L3L[10]L7S5C6S7C4IS6B[6]B[8]") + Count("MRKT", 1) +
             "[XXXX]\r\n",
         "Vlm_Importer5::LoadMoreTimelineMarkers: Error reading project file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelHost host;
        vlm::Vlm_Importer5& importer = host.Load(c.text);
        // These errors fail the whole load, unlike a missing track or a text that simply ends,
        // which give 0.
        EXPECT_EQ(host.result(), 1);
        (void)importer;
        const nlohmann::json doc = host.Finish();
        // Comparing the complete list also catches a second message, so an error shown where it
        // occurs must not be shown again by the callers it passes through.
        EXPECT_EQ(Messages(doc), std::vector<std::string>{c.message});
        EXPECT_CLEAN_AUDIT(doc);
    }
}

// The text is written depth first: a folder record, then its own PJLN count, then that many items.
// After Inner's two clips the reading must return to Bin for clip 4, and after that to the top
// level for clip 5. The top count of 3 covers direct members only, not the items inside folders.
TEST(ProjectLoading, FoldersHoldTheirChildrenAndOnlyTheTopLevelIsListed) {
    // Top: clip 1, folder "Bin" {folder "Inner" {clip 2, clip 3}, clip 4}, clip 5.
    std::string text = Media({1, 2, 3, 4, 5}) + Count("PJLN", 3) + ItemClip(1, "first") +
                       ItemFolder("Bin") + Count("PJLN", 2) + ItemFolder("Inner") +
                       Count("PJLN", 2) + ItemClip(2) + ItemClip(3) + ItemClip(4) + ItemClip(5);
    ModelHost host;
    vlm::Vlm_Importer5& importer = host.Load(text);
    EXPECT_EQ(host.result(), 0);
    const vlm::FolderItems& top = importer.project_items();
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(ItemName(importer, top[0]), "first");
    EXPECT_EQ(ItemName(importer, top[1]), "Bin");
    // A clip has no child list at all, which is different from a folder with an empty one.
    EXPECT_EQ(Children(top[0]), nullptr);
    const vlm::FolderItems* bin = Children(top[1]);
    ASSERT_NE(bin, nullptr);
    ASSERT_EQ(bin->size(), 2u);
    EXPECT_EQ(ItemName(importer, (*bin)[0]), "Inner");
    const vlm::FolderItems* inner = Children((*bin)[0]);
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(inner->size(), 2u);
    EXPECT_EQ(reinterpret_cast<const ProjRec5*>((*inner)[1])->clip_id, 3);
    EXPECT_EQ(reinterpret_cast<const ProjRec5*>((*bin)[1])->clip_id, 4);
    EXPECT_EQ(reinterpret_cast<const ProjRec5*>(top[2])->clip_id, 5);
    vlm::ClipRec* clip = nullptr;
    // The item stores just a clip ID; this call finds the record for it, here clip 2, the first
    // item of Inner.
    EXPECT_EQ(importer.RetrieveProjectItemClipRec((*inner)[0], &clip), 0);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(reinterpret_cast<const ClipKeep5*>(clip)->clip_id, 2);
    const nlohmann::json doc = host.Finish();
    EXPECT_CLEAN_AUDIT(doc);  // every name handle of the tree was disposed of
}

// A load or clean-up that called itself once per folder would stack 20000 calls here. The check
// below walks down in a loop for the same reason.
TEST(ProjectLoading, FoldersNestedTwentyThousandDeep) {
    const int depth = 20000;
    std::string text = Media({1}) + Count("PJLN", 1);
    const std::string folder = ItemFolder("f") + Count("PJLN", 1);
    // Sized once for all the folder records, with some room for the leaf, so that the long text is
    // not copied again and again while it grows.
    text.reserve(text.size() + folder.size() * depth + 4096);
    for (int i = 0; i < depth; ++i) text += folder;
    text += ItemClip(1, "leaf");
    ModelHost host;
    vlm::Vlm_Importer5& importer = host.Load(text);
    EXPECT_EQ(host.result(), 0);
    const vlm::ProjRec* item = importer.project_items().at(0);
    int levels = 0;
    // The loop ends at the leaf, whose child list is null. Only folders are counted, so the number
    // of levels equals the depth exactly.
    while (const vlm::FolderItems* children = Children(item)) {
        ASSERT_EQ(children->size(), 1u);
        item = children->at(0);
        ++levels;
    }
    EXPECT_EQ(levels, depth);
    EXPECT_EQ(ItemName(importer, item), "leaf");
    EXPECT_CLEAN_AUDIT(host.Finish());
}

// The text ends inside Inner, which announces 30000 items and holds one. Bin and the top level are
// each one item short as a result.
TEST(ProjectLoading, FolderCutOffByTheEndOfTheFileIsReleased) {
    // The inner folder promises two children; the file ends after one.
    std::string text = Media({1}) + Count("PJLN", 2) + ItemClip(1, "kept") + ItemFolder("Bin") +
                       Count("PJLN", 2) + ItemFolder("Inner") + Count("PJLN", 30000) +
                       ItemClip(1, "orphan");
    ModelHost host;
    vlm::Vlm_Importer5& importer = host.Load(text);
    EXPECT_EQ(host.result(), 0);  // the end of the file ends the loading
    // A folder joins its parent's list only once it is complete, so Bin is absent along with
    // everything read beneath it. What was allocated for those items still has to be released for
    // the audit to pass.
    ASSERT_EQ(importer.project_items().size(), 1u);
    EXPECT_EQ(ItemName(importer, importer.project_items()[0]), "kept");
    EXPECT_CLEAN_AUDIT(host.Finish());
}

TEST(ProjectLoading, FileNamesByPlatformAndModuleNames) {
    FileSpec mac;
    mac.id = 1;
    mac.windows = false;
    mac.volume = "Disk:Movies:";
    mac.name = "Take 1";
    FileSpec module;
    module.id = 2;
    module.type = "VFlt";
    module.name = "Blur.vfx";
    // For a module this flag changes nothing in the text: File writes an MNAM section for it and
    // no volume, whichever platform is set.
    module.windows = false;
    const std::string mac_text = Settings(30) + File(mac) + File(module);

    FileSpec win;
    win.id = 3;
    win.name = "C:\\Media\\clip.avi";
    FileSpec win_module = module;
    win_module.id = 4;
    win_module.windows = true;
    const std::string win_text = Settings(30) + File(win) + File(win_module);

    ModelHost host;
    {
        // Both loads share one host. The second Load destroys this importer, so the references
        // taken in this block must not be used after it.
        vlm::Vlm_Importer5& importer = host.Load(mac_text, vlm::kPlatformMac);
        EXPECT_EQ(host.result(), 0);
        const auto& files = importer.file_map();
        ASSERT_EQ(files.size(), 2u);
        EXPECT_STREQ(files.at(1).volume_name, "Disk:Movies:");
        EXPECT_STREQ(files.at(1).file_name, "Take 1");
        // The file before this one had a volume; the module must not inherit it.
        EXPECT_STREQ(files.at(2).volume_name, "");
        EXPECT_STREQ(files.at(2).file_name, "Blur.vfx");
        // The value comes from the rectangle 0,0,320,240 that File puts into each FDAT section.
        EXPECT_EQ(files.at(1).data.rect[2], 320);
        char path[260] = {};
        EXPECT_EQ(importer.RetrieveFileFilepath(&files.at(1), path, sizeof path), 0);
        // Volume and name are joined with nothing in between, so the volume has to bring its own
        // final colon.
        EXPECT_STREQ(path, "Disk:Movies:Take 1");
    }
    {
        vlm::Vlm_Importer5& importer = host.Load(win_text, vlm::kPlatformWindows);
        EXPECT_EQ(host.result(), 0);
        const auto& files = importer.file_map();
        ASSERT_EQ(files.size(), 2u);
        EXPECT_STREQ(files.at(3).volume_name, "");
        EXPECT_STREQ(files.at(3).file_name, "C:\\Media\\clip.avi");
        EXPECT_STREQ(files.at(4).file_name, "Blur.vfx");
    }
    EXPECT_CLEAN_AUDIT(host.Finish());
}

// Files in a row on the same volume share its name; every file still gives
// its own, whatever the files before it had.
TEST(ProjectLoading, VolumeNamesOfFilesInARow) {
    const std::string longest(255, 'v');
    const struct {
        // The rows cover a repeated volume, a change, no volume after one, and a return to an
        // earlier one. The last row is 258 characters long and is cut to 255, which makes it equal
        // to the row before it.
        int16_t id;
        std::string volume;
    } cases[] = {{1, "Disk:"}, {2, "Disk:"}, {3, "Other:"},       {4, ""},
                 {5, "Disk:"}, {6, longest}, {7, longest + "cut"}};
    std::string text = Settings(30);
    for (const auto& c : cases) {
        FileSpec f;
        f.id = c.id;
        f.windows = false;
        f.volume = c.volume;
        f.name = "f" + std::to_string(c.id);
        text += File(f);
    }
    ModelHost host;
    vlm::Vlm_Importer5& importer = host.Load(text, vlm::kPlatformMac);
    EXPECT_EQ(host.result(), 0);
    const auto& files = importer.file_map();
    ASSERT_EQ(files.size(), 7u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string expected = c.volume.substr(0, 255);
        EXPECT_EQ(std::string(files.at(c.id).volume_name), expected);
        char path[1024] = {};
        EXPECT_EQ(importer.RetrieveFileFilepath(&files.at(c.id), path, 260), 0);
        // A size of 260 leaves 259 characters. The longest path here is 255 + 2 = 257, so it
        // arrives whole.
        EXPECT_EQ(std::string(path), (expected + "f" + std::to_string(c.id)).substr(0, 259));
    }
    EXPECT_CLEAN_AUDIT(host.Finish());
}

// Files and clips are kept by ID, so a repeated ID leaves one entry with the values read last:
// "new.avi" for file 5 and a time scale of 50 for clip 9.
TEST(ProjectLoading, LaterRecordsWithTheSameIdReplaceEarlierOnes) {
    FileSpec first;
    first.id = 5;
    first.name = "old.avi";
    FileSpec second = first;
    second.name = "new.avi";
    ClipSpec a;
    a.clip_id = 9;
    a.file_id = 5;
    a.scale = 25;
    ClipSpec b = a;
    b.scale = 50;
    const std::string text = Settings(30) + File(first) + File(second) + Clip(a) + Clip(b);
    ModelHost host;
    vlm::Vlm_Importer5& importer = host.Load(text);
    EXPECT_EQ(host.result(), 0);
    ASSERT_EQ(importer.file_map().size(), 1u);
    EXPECT_STREQ(importer.file_map().at(5).file_name, "new.avi");
    ASSERT_EQ(importer.clip_map().size(), 1u);
    EXPECT_EQ(reinterpret_cast<const ClipKeep5*>(importer.clip_map().at(9))->time_scale, 50);
    EXPECT_CLEAN_AUDIT(host.Finish());
}

TEST(ProjectLoading, MissingSectionsEndTheirStepOnly) {
    // A file record without FDAT: the earlier file stays, that record goes.
    FileSpec good;
    good.id = 1;
    // File 2 has its FILE and FNAM sections but no FDAT to complete it. The load still returns 0,
    // and only file 1 is in the map.
    std::string broken = Section("FILE", "SB[16]LC[1]C[1]CLIZC[32]", {{1, "2"}}) +
                         Section("FNAM", "C[256]", {{1, "lost.avi"}});
    {
        ModelHost host;
        vlm::Vlm_Importer5& importer = host.Load(Settings(30) + File(good) + broken);
        EXPECT_EQ(host.result(), 0);
        ASSERT_EQ(importer.file_map().size(), 1u);
        EXPECT_EQ(importer.file_map().count(1), 1u);
        EXPECT_CLEAN_AUDIT(host.Finish());
    }
    // No PTYP: both settings stay zero and the files are not read, the clips are.
    {
        ModelHost host;
        ClipSpec clip;
        // The PVID section is present and gives a width of 640, yet the width stays 0 because it
        // is not used without PTYP.
        vlm::Vlm_Importer5& importer = host.Load(
            Section("PVID", "LYLLLLLLLCLLLL[256]", {{3, "640"}}) + File(good) + Clip(clip));
        EXPECT_EQ(host.result(), 0);
        EXPECT_EQ(importer.timebase(), 0);
        EXPECT_EQ(importer.video_settings().frame_width, 0);
        EXPECT_TRUE(importer.file_map().empty());
        // The clip is kept although its file was not read; no track refers to it here, so the
        // missing file is never needed.
        EXPECT_EQ(importer.clip_map().size(), 1u);
        EXPECT_CLEAN_AUDIT(host.Finish());
    }
    // An empty file loads nothing and succeeds.
    {
        ModelHost host;
        vlm::Vlm_Importer5& importer = host.Load("");
        EXPECT_EQ(host.result(), 0);
        EXPECT_TRUE(importer.track_clips().empty());
        EXPECT_CLEAN_AUDIT(host.Finish());
    }
}

}  // namespace
}  // namespace model_test
