// The host writes its JSON document straight from its tables, indented or
// compact. Every example gives the document checked in under expected/, byte
// for byte (VLM_UPDATE_EXPECTED=1 writes them again when the document changes
// on purpose); both layouts read back as the same JSON, and the indented one
// is laid out as nlohmann dumps what it reads. Names in a code page, some with
// characters it does not define, come out in UTF-8 with their bytes beside.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "example_projects.h"
#include "expected_files.h"
#include "host_fixture.h"
#include "named_project.h"
#include "temp_files.h"
#include "test_media.h"

namespace {

using nlohmann::json;

// The indented document after an import, checked to read back as the compact one.
std::string ImportedDocument(const std::string& file, const json& config) {
    vlm_test::HostFixture host;
    EXPECT_EQ(host.Start(config), 0);
    (void)host.CallImport(file);
    (void)host.Shutdown();
    const std::string indented = ZVSUB_DocumentJson();
    const json compact = json::parse(ZVSUB_CompactDocumentJson(), nullptr, false);
    const json parsed = json::parse(indented, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded());
    EXPECT_EQ(parsed, compact);
    EXPECT_FALSE(parsed.value("items", json::array()).empty());
    // Laid out as nlohmann lays out the same document, key order kept.
    const auto ordered = nlohmann::ordered_json::parse(indented, nullptr, false);
    EXPECT_EQ(indented,
              ordered.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    return indented;
}

TEST(DocumentWriters, GiveTheCheckedInDocumentOfEveryExample) {
    const std::vector<vlm_sweep::ExampleProject> projects = vlm_sweep::FindExampleProjects();
    ASSERT_FALSE(projects.empty());
    for (const vlm_sweep::ExampleProject& project : projects) {
        SCOPED_TRACE(project.name);
        const std::string doc = ImportedDocument(project.file.string(), project.config);
        EXPECT_TRUE(vlm_test::MatchesExpectedFile(
            doc, std::string(VLM_EXPECTED_DIR) + "/" + project.name + ".json"));
    }
}

TEST(DocumentWriters, GiveValidUtf8ForTextsInACodePage) {
    (void)ImportedDocument(VLM_CORRUPT_FIXTURES_DIR "/folder-name-not-utf8.vlj",
                           json{{"codepage", 932}});
}

// Names with a character of the code page and one that it does not define:
// a bin, a matte's title (its solid and layer), a file the host cannot open
// (its placeholder and the report's entry) and a timeline marker's texts.
TEST(DocumentWriters, ConvertNamesFromTheCodePageAndKeepTheirBytesAlike) {
    struct Case {
        int codepage;
        std::string defined, undefined;
    };
    const std::vector<Case> cases = {
        {1252, "Caf\xE9", "\x8D"}, {932, "\x95\x5C", "\xFD"}, {949, "\xC7\xD1", "\xC9\xA1"}};
    vlm_test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codepage);
        const std::string name = c.defined + " " + c.undefined;
        const std::string project =
            vlm_test::NamedProject({c.defined + " " + c.undefined + ".avi", name, name,
                                    {c.defined, c.undefined, "", ""}});
        const std::string file = dir.Write(std::to_string(c.codepage) + ".vlj", project);
        const std::string doc = ImportedDocument(file, json{{"codepage", c.codepage}});
        for (const char* key : {"\"name_bytes\"", "\"path_bytes\"", "\uFFFD"})
            EXPECT_NE(doc.find(key), std::string::npos) << key << "\n" << doc;
    }
}

// Probed footage and placeholders with where their files were looked for: the
// report's every kind of entry.
TEST(DocumentWriters, ReadBackAlikeWithProbedMedia) {
    if (!vlm_test::HaveProgram("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed (apt-get install ffmpeg): no real media";
    if (ZVSUB_CanProbeMedia() == 0) GTEST_SKIP() << "this host is built without media probing";
    const std::string example = std::string(VLM_EXAMPLES_DIR) + "/every-kind/";
    vlm_test::TempDir media;
    std::string out;
    ASSERT_TRUE(vlm_test::MakeEveryKindMedia(VLM_EXAMPLES_DIR, media.path(), &out)) << out;
    const json config = {{"media_map", {{{"from", "C:\\Media"}, {"to", media.path()}}}},
                         {"media_roots", {media.path()}}};
    const json doc = json::parse(ImportedDocument(example + "every-kind.vlj", config));
    EXPECT_EQ(doc["report"]["found"].size(), 3u) << doc["report"].dump(2);
    ASSERT_EQ(doc["report"]["placeholders"].size(), 1u) << doc["report"].dump(2);
    EXPECT_EQ(doc["report"]["placeholders"][0]["reason"], "absent");
}

}  // namespace
