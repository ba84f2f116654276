// A generated archive of a few hundred projects (good ones of both versions,
// truncated, empty, garbage, refused versions, the hostile fixtures, names in
// Japanese, Korean and with markup characters, links that the walk must not
// follow): each project's summary line, its CSV row and the media table are
// checked against the project's own JSON document.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "batch_support.h"
#include "project_builder.h"
#include "project_generator.h"
#include "temp_files.h"

namespace fs = std::filesystem;
using batch_test::json;

namespace {

struct Archive {
    vlm_test::TempDir dir;
    vlm_test::TempDir outside;
    std::string root;
    std::string manifest;
    // What each listed project must give: "imported", "failed", a result
    // code from the fixtures' own expectations, or null for either.
    std::map<std::string, json> expect;
};

std::string Cut(const std::string& text, size_t size) { return text.substr(0, size); }

void Build(Archive* a) {
    a->root = a->dir.Path("archive");
    auto add = [&](const std::string& rel, const std::string& bytes, json expect) {
        const std::string path = a->root + "/" + rel;
        batch_test::WriteFile(path, bytes);
        a->expect[fs::u8path(path).lexically_normal().generic_u8string()] = std::move(expect);
    };
    vljgen::GeneratorOptions first;
    first.clips = 20;
    const vljgen::GeneratedProject seed_one = vljgen::GenerateProject(first);
    a->manifest = a->dir.Write("media.json", seed_one.media_json);
    for (int i = 0; i < 120; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "good/v5/%02d/project-%03d.vlj", i % 7, i);
        add(name, batch_test::GeneratedProject(5, 3 + i % 40, 1 + static_cast<uint64_t>(i % 3)),
            "imported");
    }
    for (int i = 0; i < 40; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "good/v6/project-%03d.vlj", i);
        add(name, batch_test::GeneratedProject(6, 5 + i, 100 + static_cast<uint64_t>(i)),
            "imported");
    }
    const std::string whole = batch_test::GeneratedProject(5, 30, 7);
    for (int i = 1; i <= 40; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "broken/truncated-%02d.vlj", i);
        // Cut between sections, a file can still import: either result.
        add(name, Cut(whole, whole.size() * static_cast<size_t>(i) / 42), nullptr);
    }
    add("broken/empty.vlj", "", "failed");
    std::string garbage;
    for (int i = 0; i < 5000; ++i) garbage += static_cast<char>((i * 7919) & 0xFF);
    add("broken/garbage.vlj", garbage, "failed");
    vljw::ProjectBuilder eight(5);
    eight.SetHeaderVersion(8);
    add("broken/version-8.vlj", eight.Build(), "failed");
    // The hostile fixtures, each with the result its own expectations give.
    const json fixtures = json::parse(
        vlm_test::ReadFileBytes(std::string(VLM_FIXTURES_DIR) + "/expected.json"))["fixtures"];
    for (const auto& [name, entry] : fixtures.items())
        add("hostile/" + name, vlm_test::ReadFileBytes(std::string(VLM_FIXTURES_DIR) + "/" + name),
            entry["result"]);
    const std::string basic =
        vlm_test::ReadFileBytes(std::string(VLM_EXAMPLES_DIR) + "/basic/basic.vlj");
    add("names/日本語の企画.vlj", basic, "imported");
    add("names/한국어 프로젝트.vlj", basic, "imported");
    add("names/a<b>&\"q'.vlj", basic, "imported");
    add("names/UPPER.VLJ", basic, "imported");
    // Not projects, or not to be followed out of the archive.
    batch_test::WriteFile(a->root + "/names/notes.txt", "not a project");
    batch_test::WriteFile(a->outside.Path("elsewhere.vlj"), basic);
    fs::create_directory_symlink(a->outside.path(), a->root + "/names/outside");
    fs::create_symlink(a->root + "/names/UPPER.VLJ", a->root + "/names/link.vlj");
}

std::string Mirror(const std::string& path) {
    return fs::u8path(path).lexically_normal().relative_path().generic_u8string();
}

std::string Field(const json& v) {
    if (v.is_null()) return "";
    if (v.is_string()) return v.get<std::string>();
    if (v.is_array()) {
        std::string out;
        for (const json& e : v) {
            if (!out.empty()) out += "; ";
            out += e.is_object() ? e.value("path", "") : Field(e);
        }
        return out;
    }
    return v.dump();
}

TEST(BatchArchive, EachSummaryLineCsvRowAndTheMediaTableAgreeWithTheProjectsDocument) {
    NEED_NATIVE_BATCH();
    Archive a;
    Build(&a);
    vlm_test::TempDir out;
    const auto run = batch_test::RunBatch({"--out", out.path(), "--jobs", "4", "--formats",
                                           "json,view", "--media", a.manifest, a.root});
    ASSERT_EQ(run.exit_code, 1) << run.err;
    EXPECT_EQ(run.err, "") << "nothing on a pipe but the errors";

    const std::vector<json> lines = batch_test::ReadJsonLines(out.Path("summary.jsonl"));
    std::vector<std::string> listed;
    for (const json& l : lines) listed.push_back(l["path"]);
    std::vector<std::string> wanted;
    for (const auto& [path, expect] : a.expect) wanted.push_back(path);
    EXPECT_EQ(listed, wanted) << "every project once, in path order, no link followed";

    std::map<std::string, std::set<std::string>> media_projects;
    std::map<std::string, bool> media_found;
    size_t imported = 0;
    for (const json& line : lines) {
        const std::string path = line["path"];
        SCOPED_TRACE(path);
        const json doc =
            json::parse(vlm_test::ReadFileBytes(out.Path(Mirror(path) + ".json")), nullptr, false);
        ASSERT_TRUE(doc.is_object());
        const json& report = doc["report"];
        const json& expect = a.expect[path];
        if (expect.is_string()) {
            EXPECT_EQ(line["status"], expect);
        } else if (!expect.is_null()) {
            EXPECT_EQ(line["result"], expect);
        }
        EXPECT_EQ(line["status"], doc["result"] == 0 ? "imported" : "failed");
        imported += line["status"] == "imported";
        EXPECT_EQ(line["result"], doc["result"]);
        EXPECT_EQ(line["result_name"], doc["result_name"]);
        size_t layers = 0;
        for (const json& c : doc["compositions"]) layers += c["layers"].size();
        EXPECT_EQ(line["layers"], layers);
        EXPECT_LE(line["clips"].get<size_t>(), layers);
        EXPECT_EQ(line["footage"], report["counts"]["footage"]);
        EXPECT_EQ(line["placeholders"], report["counts"]["placeholders"]);
        EXPECT_EQ(line["markers"], report["counts"]["markers"]);
        EXPECT_EQ(line["effects_not_carried"], report["missing_effects"].size());
        json missing = json::array();
        for (const json& p : report["placeholders"])
            missing.push_back({{"path", p["path"]}, {"reason", p["reason"]}});
        EXPECT_EQ(line["missing"], missing);
        json warnings = report["messages"];
        for (const json& v : doc["violations"]) warnings.push_back(v);
        EXPECT_EQ(line["warnings"], warnings);
        if (path.find("/good/") != std::string::npos) {
            EXPECT_EQ(line["header_version"], path.find("/v6/") != std::string::npos ? 7 : 5);
        }
        const bool has_view = fs::exists(out.Path(Mirror(path) + ".txt"));
        EXPECT_EQ(has_view, line["outputs"] == json::array({"json", "view"})) << line["outputs"];
        for (const json& p : report["placeholders"]) media_projects[p["path"]].insert(path);
        for (const json& f : report["found"]) {
            media_projects[f["path"]].insert(path);
            media_found[f["path"]] = true;
        }
    }
    EXPECT_GT(imported, 160u);
    EXPECT_LT(imported, lines.size());

    // The CSV rows say what the lines say.
    const auto rows = batch_test::ReadCsv(out.Path("summary.csv"));
    ASSERT_EQ(rows.size(), lines.size() + 1);
    const std::vector<std::string>& header = rows[0];
    for (size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(rows[i + 1].size(), header.size());
        for (size_t k = 0; k < header.size(); ++k)
            EXPECT_EQ(rows[i + 1][k], Field(lines[i][header[k]]))
                << lines[i]["path"] << " " << header[k];
    }

    // The media table: each path the documents name, by how many projects.
    const auto media = batch_test::ReadCsv(out.Path("media.csv"));
    ASSERT_EQ(media[0], (std::vector<std::string>{"path", "projects", "project_list", "status",
                                                  "where", "reason", "candidates"}));
    ASSERT_EQ(media.size(), media_projects.size() + 1);
    size_t found_rows = 0;
    for (size_t i = 1; i < media.size(); ++i) {
        const std::string& path = media[i][0];
        SCOPED_TRACE(path);
        ASSERT_EQ(media_projects.count(path), 1u);
        EXPECT_EQ(media[i][1], std::to_string(media_projects[path].size()));
        EXPECT_EQ(media[i][3], media_found[path] ? "found" : "missing");
        found_rows += media_found[path];
        if (!media_found[path]) {
            EXPECT_NE(media[i][5], "");
        }
    }
    EXPECT_GT(found_rows, 0u) << "the manifest lists some of the generated files";
    EXPECT_EQ(batch_test::FilesEndingWith(out.path(), ".tmp"), std::vector<std::string>{});
}

}  // namespace
