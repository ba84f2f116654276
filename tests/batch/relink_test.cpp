// Media moved since the projects were made: the batch finds them by name
// under --media-root, writes where in the media table with candidates of
// the same name in another case for what it could not find, and a relink map
// that --map reads back to find the moved files without any search.
#include <gtest/gtest.h>

#include <filesystem>

#include "batch_support.h"
#include "temp_files.h"
#include "test_media.h"
#include "zvhost_runner.h"

namespace fs = std::filesystem;
using batch_test::json;

namespace {

bool CanProbe() {
    const auto run =
        vlm_test::RunZvhost({"import", "--json", "--media-root", "/", "/nonexistent.vlj"});
    return run.err.find("not supported in this build") == std::string::npos;
}

TEST(BatchRelink, MovedMediaAreFoundListedWithCandidatesAndRelinkedByTheMap) {
    NEED_NATIVE_BATCH();
    if (!vlm_test::HaveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    if (!CanProbe()) GTEST_SKIP() << "this zvhost is built without media probing";
    vlm_test::TempDir media, archive, out, second;
    std::string error;
    ASSERT_TRUE(vlm_test::MakeEveryKindMedia(VLM_EXAMPLES_DIR, media.path(), &error)) << error;
    // Moved: the files into another folder, the sound renamed in capitals
    // (the search folds case), and an empty file of the lost clip's name
    // beside them: found but unusable, it is the candidate the table names.
    const std::string moved = media.Path("moved");
    fs::create_directories(moved);
    fs::rename(media.Path("beach.avi"), moved + "/beach.avi");
    fs::rename(media.Path("Stills/poster.png"), moved + "/poster.png");
    fs::rename(media.Path("music.wav"), moved + "/MUSIC.WAV");
    batch_test::WriteFile(moved + "/lost.avi", "");
    fs::create_directories(moved + "/sub");
    vlm_test::VideoShape shape;
    shape.frames = 60;
    ASSERT_TRUE(vlm_test::MakeVideo(moved + "/sub/LOST.AVI", shape, &error)) << error;
    const std::string project = std::string(VLM_EXAMPLES_DIR) + "/every-kind/every-kind.vlj";
    batch_test::WriteFile(archive.Path("a/every-kind.vlj"), vlm_test::ReadFileBytes(project));
    batch_test::WriteFile(archive.Path("b/every-kind.vlj"), vlm_test::ReadFileBytes(project));

    const auto run = batch_test::RunBatch(
        {"--out", out.path(), "--formats", "json", "--media-root", moved, archive.path()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto rows = batch_test::ReadCsv(out.Path("media.csv"));
    std::map<std::string, std::vector<std::string>> by_path;
    for (size_t i = 1; i < rows.size(); ++i) by_path[rows[i][0]] = rows[i];
    ASSERT_EQ(by_path.count("C:\\Media\\beach.avi"), 1u);
    EXPECT_EQ(by_path["C:\\Media\\beach.avi"][1], "2");
    EXPECT_EQ(by_path["C:\\Media\\beach.avi"][3], "found");
    EXPECT_EQ(by_path["C:\\Media\\beach.avi"][4], moved + "/beach.avi");
    EXPECT_EQ(by_path["C:\\Media\\music.wav"][3], "found");
    const auto& lost = by_path["C:\\Media\\lost.avi"];
    ASSERT_EQ(lost.size(), 7u);
    EXPECT_EQ(lost[3], "missing");
    EXPECT_EQ(lost[5], "empty");
    // Both files of its name, the one the host took (empty) and a video in
    // capitals, with what a probe says of each.
    const std::string video = moved + "/sub/LOST.AVI (" +
                              std::to_string(fs::file_size(moved + "/sub/LOST.AVI")) +
                              " bytes, 2.000 s)";
    EXPECT_EQ(lost[6].substr(0, (moved + "/lost.avi (0 bytes, empty").size()),
              moved + "/lost.avi (0 bytes, empty")
        << lost[6];
    EXPECT_EQ(lost[6].substr(lost[6].size() - video.size()), video) << lost[6];

    // The map: the project's folders to where their files are now.
    const std::string map = vlm_test::ReadFileBytes(out.Path("relink.map"));
    EXPECT_NE(map.find("C:\\Media=" + moved + "\n"), std::string::npos) << map;
    EXPECT_NE(map.find("C:\\Media\\Stills=" + moved + "\n"), std::string::npos) << map;
    const auto relinked =
        vlm_test::RunZvhost({"import", "--json", "--map", out.Path("relink.map"), project});
    ASSERT_EQ(relinked.exit_code, 0) << relinked.err;
    std::set<std::string> found;
    for (const json& f : relinked.json["report"]["found"]) found.insert(f["path"]);
    EXPECT_EQ(found, (std::set<std::string>{"C:\\Media\\beach.avi", "C:\\Media\\music.wav",
                                            "C:\\Media\\Stills\\poster.png"}));
}

TEST(BatchRelink, AMapFileWithABadLineIsRefusedNamingTheLine) {
    vlm_test::TempDir dir;
    const std::string map =
        dir.Write("relink.map", "# rules\nC:\\Media=" + dir.path() + "\n\nno rule here\n");
    const auto run = vlm_test::RunZvhost(
        {"import", "--map", map, std::string(VLM_EXAMPLES_DIR) + "/basic/basic.vlj"});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("line 4: a rule is FROM=TO"), std::string::npos) << run.err;
}

}  // namespace
