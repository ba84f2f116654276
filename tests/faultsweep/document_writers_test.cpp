// The host document is written straight into its text, compact or indented;
// a JSON tree of the whole project is the reference. Every example project,
// and a project whose names are not UTF-8, must give the same document
// through both, the indented one byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "example_projects.h"
#include "host_fixture.h"
#include "temp_files.h"
#include "test_media.h"

namespace {

using nlohmann::json;

void ExpectWritersAgree(const std::string& file, const json& config) {
    vlm_test::HostFixture host;
    ASSERT_EQ(host.Start(config), 0);
    (void)host.CallImport(file);
    (void)host.Shutdown();
    const json tree = json::parse(ZVSUB_DocumentJson());
    const json compact = json::parse(ZVSUB_CompactDocumentJson());
    EXPECT_EQ(tree, compact);
    EXPECT_FALSE(tree.at("items").empty());
    // The indented document is written straight too: byte for byte the
    // tree's own dump.
    EXPECT_EQ(std::string(ZVSUB_DocumentJson()), std::string(ZVSUB_TreeDocumentJson()));
}

TEST(DocumentWriters, GiveTheSameDocumentForEveryExample) {
    const std::vector<vlm_sweep::ExampleProject> projects = vlm_sweep::FindExampleProjects();
    ASSERT_FALSE(projects.empty());
    for (const vlm_sweep::ExampleProject& project : projects) {
        SCOPED_TRACE(project.name);
        ExpectWritersAgree(project.file.string(), project.config);
    }
}

TEST(DocumentWriters, ReplaceBytesThatAreNotUtf8Alike) {
    ExpectWritersAgree(VLM_CORRUPT_FIXTURES_DIR "/folder-name-not-utf8.vlj",
                       json{{"codepage", 932}});
}

// Probed footage and placeholders with where their files were looked for: the
// report's every kind of entry.
TEST(DocumentWriters, GiveTheSameDocumentWithProbedMedia) {
    if (!vlm_test::HaveProgram("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed (apt-get install ffmpeg): no real media";
    if (ZVSUB_CanProbeMedia() == 0) GTEST_SKIP() << "this host is built without media probing";
    const std::string example = std::string(VLM_EXAMPLES_DIR) + "/every-kind/";
    vlm_test::TempDir media;
    std::string out;
    ASSERT_TRUE(vlm_test::MakeEveryKindMedia(VLM_EXAMPLES_DIR, media.path(), &out)) << out;
    const json config = {{"media_map", {{{"from", "C:\\Media"}, {"to", media.path()}}}},
                         {"media_roots", {media.path()}}};
    ExpectWritersAgree(example + "every-kind.vlj", config);
    const json doc = json::parse(ZVSUB_DocumentJson());
    EXPECT_EQ(doc["report"]["found"].size(), 3u) << doc["report"].dump(2);
    ASSERT_EQ(doc["report"]["placeholders"].size(), 1u) << doc["report"].dump(2);
    EXPECT_EQ(doc["report"]["placeholders"][0]["reason"], "absent");
}

}  // namespace
