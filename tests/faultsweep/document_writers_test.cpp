// The host document is written straight into its text, compact or indented;
// a JSON tree of the whole project is the reference. Every example project,
// and a project whose names are not UTF-8, must give the same document
// through both, the indented one byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "example_projects.h"
#include "host_fixture.h"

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

}  // namespace
