// Files that a real library wrote, named by a project in the paths of the
// machine it was made on, found here through --map and --media-root and
// probed: sizes, pixel aspects, durations and frame rates exact, NTSC's
// 30000/1001 included.
#include <filesystem>

#include "audit_expect.h"
#include "media_support.h"
#include "temp_files.h"
#include "zvhost_runner.h"

namespace {

using nlohmann::json;
using vlm_media::Found;
using vlm_media::Placeholder;
using vlm_media::Ratio;
using vlm_media::Time;
using vlm_test::RunZvhost;

// Walks the "items" array from its start and returns a pointer to the first entry whose "id"
// equals id, or null when there is none. The pointer leads into doc, so it is good only while doc
// lives and is not assigned to. doc must have an "items" key, since operator[] on a const json
// does not add a missing one.
const json* ItemById(const json& doc, int id) {
    for (const json& item : doc["items"]) {
        if (item["id"] == id) return &item;
    }
    return nullptr;
}

// A media folder as a user has it: a mapped folder for drive C: and, for the
// files of drive D:, another folder that is searched by name. Letter case
// differs from what the project writes.
class RealMediaTest : public ::testing::Test {
protected:
    // The media are made once for all the tests of this suite.
    static void SetUpTestSuite() {
        // Leaving here keeps shared_ null and setup_error_ empty. SetUp therefore has to go
        // through its two VLM_NEED checks before it calls dir(), which dereferences shared_.
        if (!vlm_test::HaveProgram("ffmpeg") || !vlm_media::ZvhostCanProbe()) return;
        namespace fs = std::filesystem;
        // Held by a raw pointer so that the folder lives from the first test of the suite to
        // TearDownTestSuite, which deletes it. Tests share it, so a file that one of them writes
        // is still there for the next.
        shared_ = new vlm_test::TempDir();
        const vlm_test::TempDir& dir = *shared_;
        const std::string footage = dir.Path("footage");
        const std::string root = dir.Path("elsewhere");
        fs::create_directories(footage + "/hd");
        fs::create_directories(root + "/pal");
        fs::create_directories(root + "/decoy");
        // The fourth value is the number of frames, from which the expected durations follow: 60
        // frames at 30000/1001 last 60 * 1001 / 30000 = 60060/30000 s. In the same way 50 frames
        // at 25 give 50/25 and 48 at 24 give 48/24.
        vlm_test::VideoShape ntsc{720, 480, "30000/1001", 60, "8/9", "mpeg4"};
        vlm_test::VideoShape pal{720, 576, "25", 50, "16/15", "mpeg4"};
        // Also the shape of the decoy, so a wrong choice between the two files called pal_clip.avi
        // would show in the size (1920 x 1080 for 720 x 576) as well as in the path.
        vlm_test::VideoShape hd{1920, 1080, "24", 48, "1/1", "mpeg4"};
        // A reference to the static member: what a helper writes here is what SetUp later reads.
        // The chain of && below stops at the first failure, so no later helper runs and overwrites
        // its text.
        std::string& error = setup_error_;
        // The same name as pal_clip.avi in another folder: the one whose
        // folders end like the project's path is taken.
        const bool made = vlm_test::MakeVideo(footage + "/ntsc.mov", ntsc, &error) &&
                          vlm_test::MakeVideo(root + "/pal/pal_clip.avi", pal, &error) &&
                          vlm_test::MakeVideo(root + "/decoy/pal_clip.avi", hd, &error) &&
                          vlm_test::MakeVideo(footage + "/hd/hd.mp4", hd, &error) &&
                          vlm_test::MakeTone(footage + "/tone.wav", 1.5, 48000, &error) &&
                          vlm_test::MakeStill(footage + "/still.png", 320, 240, &error);
        // SetUp looks at the text alone, so a failure that left no text needs one here, or the
        // tests would run on without their media.
        if (!made && error.empty()) error = "ffmpeg made no media";
    }
    static void TearDownTestSuite() {
        delete shared_;
        shared_ = nullptr;
    }

    // Runs before every test, so show.vlj is written anew each time into the shared folder, while
    // the media stay as SetUpTestSuite made them. Of the six paths in the project five have a
    // file; gone.mov has none.
    void SetUp() override {
        VLM_NEED_FFMPEG();
        VLM_NEED_PROBING();
        ASSERT_TRUE(setup_error_.empty()) << setup_error_;
        footage_ = dir().Path("footage");
        root_ = dir().Path("elsewhere");
        project_ = dir().Write("show.vlj", vlm_media::ProjectNaming({
                                               {"C:\\Footage\\ntsc.mov"},
                                               {"D:\\Shoot\\PAL\\PAL_CLIP.AVI"},
                                               {"C:\\Footage\\HD\\Hd.MP4"},
                                               {"C:\\Footage\\tone.wav", true},
                                               {"C:\\Footage\\still.png"},
                                               {"C:\\Footage\\gone.mov"},
                                           }));
    }

    // Runs an import with both the map for C: and the root for the rest, with the options in extra
    // put before the project's path, which comes last. A bad exit code is recorded with EXPECT,
    // not ASSERT, because this method returns a value; callers therefore check that they got an
    // object before they index it.
    json Import(std::vector<std::string> extra) {
        std::vector<std::string> args = {
            "import", "--json", "--map", "C:\\Footage=" + footage_, "--media-root", root_};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(project_);
        const vlm_test::ZvhostRun run = RunZvhost(args);
        EXPECT_EQ(run.exit_code, 0) << run.err;
        return run.json;
    }

    static const vlm_test::TempDir& dir() { return *shared_; }

    static vlm_test::TempDir* shared_;
    static std::string setup_error_;
    std::string footage_;
    std::string root_;
    std::string project_;
};

// Null until SetUpTestSuite has made the folder, so that TearDownTestSuite may delete it even when
// nothing was made.
vlm_test::TempDir* RealMediaTest::shared_ = nullptr;
std::string RealMediaTest::setup_error_;

TEST_F(RealMediaTest, ProbedFilesKeepTheirExactSizesAspectsAndTimes) {
    const json doc = Import({});
    ASSERT_TRUE(doc.is_object());
    EXPECT_EQ(doc["result"], 0);
    EXPECT_CLEAN_AUDIT(doc);
    // The missing gone.mov does not count as a message: it shows in the report's placeholders,
    // checked further down.
    EXPECT_TRUE(doc["messages"].empty()) << doc["messages"].dump();

    // One row for each file that exists. The sound has size 0 x 0, no frame rate (null) and a
    // duration counted in samples: 1.5 s * 48000 = 72000. The still has no rate either and a
    // duration of 0/1.
    struct Expected {
        const char* path;
        const char* file;  // under the folder, as found
        int width, height;
        json aspect, duration, rate;
        bool still;
    } const cases[] = {
        {"C:\\Footage\\ntsc.mov", "footage/ntsc.mov", 720, 480, Ratio(8, 9), Time(60060, 30000),
         Ratio(30000, 1001), false},
        {"D:\\Shoot\\PAL\\PAL_CLIP.AVI", "elsewhere/pal/pal_clip.avi", 720, 576, Ratio(16, 15),
         Time(50, 25), Ratio(25, 1), false},
        {"C:\\Footage\\HD\\Hd.MP4", "footage/hd/hd.mp4", 1920, 1080, Ratio(1, 1), Time(48, 24),
         Ratio(24, 1), false},
        {"C:\\Footage\\tone.wav", "footage/tone.wav", 0, 0, Ratio(1, 1), Time(72000, 48000),
         nullptr, false},
        {"C:\\Footage\\still.png", "footage/still.png", 320, 240, Ratio(1, 1), Time(0, 1), nullptr,
         true},
    };
    // Checked before the loop, so that a sixth entry, which no row would look up, cannot go
    // unnoticed.
    ASSERT_EQ(doc["report"]["found"].size(), std::size(cases)) << doc["report"].dump(2);
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.path);
        const json* found = Found(doc, e.path);
        ASSERT_NE(found, nullptr) << doc["report"].dump(2);
        EXPECT_EQ((*found)["source"], "probe");
        // The path as it is on the disk, in its own letter case: PAL_CLIP.AVI in the project,
        // pal_clip.avi here.
        EXPECT_EQ((*found)["file"], dir().Path(e.file));
        EXPECT_EQ((*found)["width"], e.width);
        EXPECT_EQ((*found)["height"], e.height);
        EXPECT_EQ((*found)["pixel_aspect"], e.aspect);
        EXPECT_EQ((*found)["duration"], e.duration);
        EXPECT_EQ((*found)["frame_rate"], e.rate);
        EXPECT_EQ((*found)["still"], e.still);
        // The footage item itself has the probed size and duration.
        const json* item = ItemById(doc, (*found)["item"].get<int>());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ((*item)["kind"], "footage");
        EXPECT_EQ((*item)["path"], e.path);
        EXPECT_EQ((*item)["width"], e.width);
        EXPECT_EQ((*item)["height"], e.height);
        EXPECT_EQ((*item)["duration"], e.duration);
    }

    // The missing file: a placeholder that says where it was looked for.
    const json* gone = Placeholder(doc, "C:\\Footage\\gone.mov");
    ASSERT_NE(gone, nullptr) << doc["report"].dump(2);
    EXPECT_EQ((*gone)["reason"], "absent");
    // The part of the path after C:\Footage is put behind the mapped folder. "mapped" and "roots"
    // are both filled, since the import was given both a map and a root.
    EXPECT_EQ((*gone)["mapped"], footage_ + "/gone.mov");
    EXPECT_EQ((*gone)["roots"], json::array({root_}));
    EXPECT_EQ(ItemById(doc, (*gone)["item"].get<int>())->at("kind"), "placeholder");
    EXPECT_EQ(doc["report"]["placeholders"].size(), 1u);

    const json& counts = doc["report"]["counts"];
    // Sound and still count as footage too: five found files and one placeholder make up the six
    // paths.
    EXPECT_EQ(counts["footage"], 5);
    EXPECT_EQ(counts["placeholders"], 1);
    EXPECT_EQ(counts["layers"], doc["compositions"][0]["layers"].size());
}

TEST_F(RealMediaTest, TheManifestWinsWhereItListsAPath) {
    // The path is in other letter case than the project's and must still match it. Size and
    // duration (640 x 360, 90/30 = 3 s) differ from the real file's 720 x 480 and 2.002 s, so the
    // values tell which source was used.
    const std::string manifest =
        dir().WriteJson("media.json", {{"media",
                                        {{{"path", "c:\\footage\\NTSC.MOV"},
                                          {"width", 640},
                                          {"height", 360},
                                          {"pixel_aspect", {1, 1}},
                                          {"duration", {90, 30}}}}}});
    const json doc = Import({"--media", manifest});
    ASSERT_TRUE(doc.is_object());
    const json* ntsc = Found(doc, "C:\\Footage\\ntsc.mov");
    ASSERT_NE(ntsc, nullptr);
    EXPECT_EQ((*ntsc)["source"], "manifest");
    // An entry taken from the manifest names no file on the disk, though ntsc.mov does lie in the
    // mapped folder.
    EXPECT_FALSE(ntsc->contains("file"));
    EXPECT_EQ((*ntsc)["width"], 640);
    EXPECT_EQ((*ntsc)["duration"], Time(90, 30));
    // The others are still probed.
    ASSERT_NE(Found(doc, "C:\\Footage\\HD\\Hd.MP4"), nullptr);
    EXPECT_EQ((*Found(doc, "C:\\Footage\\HD\\Hd.MP4"))["source"], "probe");
    EXPECT_CLEAN_AUDIT(doc);
}

TEST_F(RealMediaTest, AMapAloneAndARootAloneEachFindWhatTheyCover) {
    // Only the map: the file of drive D: is absent, looked for nowhere else.
    vlm_test::ZvhostRun run =
        RunZvhost({"import", "--json", "--map", "C:\\Footage=" + footage_, project_});
    ASSERT_TRUE(run.json.is_object()) << run.err;
    const json* pal = Placeholder(run.json, "D:\\Shoot\\PAL\\PAL_CLIP.AVI");
    ASSERT_NE(pal, nullptr);
    EXPECT_EQ((*pal)["reason"], "absent");
    // No map covers drive D: and no root was given, so there is neither a mapped path nor a
    // searched folder to report.
    EXPECT_TRUE((*pal)["mapped"].is_null());
    EXPECT_TRUE((*pal)["roots"].empty());
    EXPECT_NE(Found(run.json, "C:\\Footage\\ntsc.mov"), nullptr);

    // Only a root over the whole folder: every file is found by its name.
    run = RunZvhost({"import", "--json", "--media-root", dir().path(), project_});
    // The assignment to run has replaced the document that pal points into, so pal must not be
    // read from here on.
    ASSERT_TRUE(run.json.is_object()) << run.err;
    EXPECT_EQ(run.json["report"]["found"].size(), 5u) << run.json["report"].dump(2);
    // Two files under this root have the name. The project's path ends in PAL\PAL_CLIP.AVI, which
    // agrees with pal/pal_clip.avi by one folder and with decoy/pal_clip.avi by none.
    EXPECT_EQ((*Found(run.json, "D:\\Shoot\\PAL\\PAL_CLIP.AVI"))["file"],
              dir().Path("elsewhere/pal/pal_clip.avi"));
    const json* gone = Placeholder(run.json, "C:\\Footage\\gone.mov");
    ASSERT_NE(gone, nullptr);
    EXPECT_TRUE((*gone)["mapped"].is_null());
    EXPECT_EQ((*gone)["roots"], json::array({dir().path()}));
    EXPECT_CLEAN_AUDIT(run.json);
}

TEST_F(RealMediaTest, MacPathsAreMappedByTheirOwnSeparators) {
    // Here the folder is given apart from the file name and ends in ':'. The map names it in lower
    // case and without that last ':', and must match all the same.
    const std::string project = dir().Write(
        "mac.vlj", vlm_media::ProjectNaming({{"NTSC.mov", false, 60, "Macintosh HD:Footage:"},
                                             {"hd.mp4", false, 60, "Macintosh HD:Footage:HD:"}},
                                            "PMAC"));
    const auto run =
        RunZvhost({"import", "--json", "--map", "macintosh hd:footage=" + footage_, project});
    ASSERT_TRUE(run.json.is_object()) << run.err;
    const json* ntsc = Found(run.json, "Macintosh HD:Footage:NTSC.mov");
    ASSERT_NE(ntsc, nullptr) << run.json["report"].dump(2);
    EXPECT_EQ((*ntsc)["file"], footage_ + "/ntsc.mov");
    EXPECT_EQ((*ntsc)["name"], "NTSC.mov");  // named after the last ':'
    EXPECT_EQ((*ntsc)["duration"], Time(60060, 30000));
    const json* hd = Found(run.json, "Macintosh HD:Footage:HD:hd.mp4");
    ASSERT_NE(hd, nullptr) << run.json["report"].dump(2);
    // The ':' between HD and hd.mp4 becomes '/', and the folder HD is found as hd.
    EXPECT_EQ((*hd)["file"], footage_ + "/hd/hd.mp4");
    EXPECT_CLEAN_AUDIT(run.json);
}

// The README's walk-through: the every-kind example, its media folder made
// by its own script, one command; the same sizes and times as its manifest.
TEST(Walkthrough, EveryKindImportsItsMediaFolderAsItsManifestDescribesIt) {
    VLM_NEED_FFMPEG();
    VLM_NEED_PROBING();
    const std::string example = std::string(VLM_EXAMPLES_DIR) + "/every-kind/";
    vlm_test::TempDir dir;
    std::string out;
    ASSERT_TRUE(vlm_test::MakeEveryKindMedia(VLM_EXAMPLES_DIR, dir.path(), &out)) << out;
    const auto mapped = RunZvhost(
        {"import", "--json", "--map", "C:\\Media=" + dir.path(), example + "every-kind.vlj"});
    // The same project with its media described by the manifest instead of probed; this run is the
    // measure for the other.
    const auto listed = RunZvhost(
        {"import", "--json", "--media", example + "media.json", example + "every-kind.vlj"});
    ASSERT_TRUE(mapped.json.is_object()) << mapped.err;
    ASSERT_TRUE(listed.json.is_object()) << listed.err;
    EXPECT_EQ(mapped.exit_code, 0);
    EXPECT_CLEAN_AUDIT(mapped.json);
    // The loop pairs items by position, so both lists must have the same length before either is
    // indexed.
    ASSERT_EQ(mapped.json["items"].size(), listed.json["items"].size());
    for (size_t i = 0; i < listed.json["items"].size(); ++i) {
        const json& a = mapped.json["items"][i];
        const json& b = listed.json["items"][i];
        SCOPED_TRACE(b["name"].get<std::string>());
        EXPECT_EQ(a["kind"], b["kind"]);
        // With -1 for a missing key, two items without a width agree, while a width on one side
        // alone is a difference.
        EXPECT_EQ(a.value("width", -1), b.value("width", -1));
        EXPECT_EQ(a.value("height", -1), b.value("height", -1));
        if (b.contains("duration")) {
            // Compared as seconds, because the two sources may write one time in different scales:
            // 50/25 and 2/1 are both 2.0.
            const double da =
                a["duration"]["value"].get<double>() / a["duration"]["scale"].get<double>();
            const double db =
                b["duration"]["value"].get<double>() / b["duration"]["scale"].get<double>();
            EXPECT_DOUBLE_EQ(da, db);
        }
    }
    // Compared whole, so any difference in a composition between the two runs fails here.
    EXPECT_EQ(mapped.json["compositions"], listed.json["compositions"]);
    EXPECT_EQ((*Found(mapped.json, "C:\\Media\\beach.avi"))["pixel_aspect"], Ratio(9, 10));
    const json* lost = Placeholder(mapped.json, "C:\\Media\\lost.avi");
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ((*lost)["reason"], "absent");
    EXPECT_EQ((*lost)["mapped"], dir.path() + "/lost.avi");
}

}  // namespace
