// The project page and the batch's index opened in Debian's chromium: the
// layer table equals the JSON document's layers, the timeline is drawn where
// the layers are, names in Japanese and Korean and names with markup show as
// text; the index's rows equal summary.jsonl, and a filter in the address
// shows only the matching rows.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>

#include "batch_support.h"
#include "browser.h"
#include "named_project.h"
#include "project_builder.h"
#include "temp_files.h"
#include "zvhost_runner.h"

namespace fs = std::filesystem;
using batch_test::json;

namespace {

// GTEST_SKIP returns from the function it stands in, so this belongs in the body of a test. In a
// helper it would leave the helper alone and the test would run on.
#define NEED_CHROMIUM()                               \
    if (!batch_test::HaveChromium())                  \
    GTEST_SKIP() << "chromium is not installed (the " \
                    "packages stage installs it)"

// A time in the document is a fraction, value over scale: 150 at scale 30 is 5.0 seconds. Both are
// read as doubles, so nothing is cut off by integer division.
double Seconds(const json& t) { return t["value"].get<double>() / t["scale"].get<double>(); }

// Ids count from 1 and items from 0, so id 1 is items[0]. An id of 0 would wrap to a huge index.
// The result refers into doc, which has to outlive it.
const json& ItemOf(const json& doc, int id) { return doc["items"][static_cast<size_t>(id - 1)]; }

// The page's layer rows against the document's layers, composition by
// composition in the order the host made them.
void ExpectLayerTable(const json& doc, const std::vector<batch_test::Row>& rows) {
    // Runs on across compositions without being reset, since the page's rows come as one flat
    // list.
    size_t i = 0;
    for (const json& comp : doc["compositions"]) {
        for (const json& layer : comp["layers"]) {
            // Keeps rows[i++] within bounds when the page has too few rows. A failed ASSERT
            // returns from this helper and not from the calling test, which goes on with its own
            // checks.
            ASSERT_LT(i, rows.size());
            const batch_test::Row& row = rows[i++];
            SCOPED_TRACE(layer["name"].get<std::string>());
            ASSERT_EQ(row.cells.size(), 9u);
            EXPECT_EQ(row.cells[2], layer["name"]);
            EXPECT_EQ(row.attributes.at("data-made"), std::to_string(layer["made"].get<int>()));
            const json& source = ItemOf(doc, layer["source"]);
            EXPECT_EQ(row.cells[3], source["name"].get<std::string>() + " (" +
                                        source["kind"].get<std::string>() + ")");
            // Time taken on the timeline per unit of source time: 2 plays at half speed, and a
            // negative value plays backwards.
            const double stretch =
                layer["stretch"]["num"].get<double>() / layer["stretch"]["den"].get<double>();
            const double start = Seconds(layer["start_time"]);
            // In and out points are stretched first and then moved by the start time. With start
            // 10, in 0, out 4 and stretch -1 this gives 10 and 6, so the two are swapped to make
            // the span run from 6 to 10.
            double from = start + Seconds(layer["in_point"]) * stretch;
            double to = start + Seconds(layer["out_point"]) * stretch;
            if (from > to) std::swap(from, to);
            EXPECT_NEAR(std::stod(row.attributes.at("data-from-seconds")), from, 1e-9);
            EXPECT_NEAR(std::stod(row.attributes.at("data-to-seconds")), to, 1e-9);
            char speed[32];
            // Speed is 100 / |stretch| rounded to two decimals: stretch 3 gives 10000 / 3, rounded
            // to 3333, then 33.33, shown as "33.33 %". Stretch -0.5 gives "200 %", because the
            // sign shows in the next cell and %g drops trailing zeros.
            std::snprintf(speed, sizeof speed, "%g %%",
                          std::round(10000.0 / std::fabs(stretch)) / 100);
            EXPECT_EQ(row.cells[6], speed);
            EXPECT_EQ(row.cells[7], stretch < 0 ? "reversed" : "");
            // The last cell has text exactly when the layer's source is a placeholder, so both a
            // missing note and a needless one fail.
            const bool missing = source["kind"] == "placeholder";
            EXPECT_EQ(!row.cells[8].empty(), missing) << row.cells[8];
        }
    }
    // Catches rows left over after the last layer, which the bounds check in the loop cannot see.
    EXPECT_EQ(i, rows.size());
}

TEST(ProjectPage, ItsLayerTableInChromiumEqualsTheDocumentsLayers) {
    NEED_CHROMIUM();
    const std::string ex = VLM_EXAMPLES_DIR;
    // An empty media or effects path means that the option is not passed at all.
    const struct {
        std::string project, media, effects;
    } cases[] = {
        {ex + "/every-kind/every-kind.vlj", ex + "/every-kind/media.json", ""},
        {ex + "/basic/basic.vlj", "", ""},
        {ex + "/v6/effects_project.vlj", ex + "/v6/media.json", ex + "/v6/effects.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.project);
        vlm_test::TempDir dir;
        std::vector<std::string> args = {"import", "--json", "--html", dir.Path("page.html")};
        if (!c.media.empty()) args.insert(args.end(), {"--media", c.media});
        if (!c.effects.empty()) args.insert(args.end(), {"--effects", c.effects});
        args.push_back(c.project);
        // One run writes the page and prints the document, so both describe the same import.
        const auto run = vlm_test::RunZvhost(args);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const std::string dom = batch_test::DumpDom(dir.Path("page.html"));
        // Tells a page without its table apart from a table without rows, and prints the start of
        // the DOM to show what was loaded instead.
        ASSERT_NE(dom.find("id=\"layer-table\""), std::string::npos) << dom.substr(0, 400);
        // The marker leaves its quote open, so a row whose class merely begins with "layer" is
        // taken too.
        ExpectLayerTable(run.json, batch_test::RowsOf(dom, "class=\"layer"));
        // Each placeholder and effect not carried is listed.
        EXPECT_EQ(batch_test::RowsOf(dom, "class=\"placeholder\"").size(),
                  run.json["report"]["placeholders"].size());
        EXPECT_EQ(batch_test::RowsOf(dom, "class=\"effect\"").size(),
                  run.json["report"]["missing_effects"].size());
    }
}

TEST(ProjectPage, NamesInJapaneseKoreanAndWithMarkupShowAsText) {
    NEED_CHROMIUM();
    // Each title is given as the bytes stored in the project under its code page; shown is the
    // text the page must hold for it.
    const struct {
        int codepage;
        std::string title, shown;
    } cases[] = {
        {932, "\x83\x5C\x83\x74\x83\x67", "\u30BD\u30D5\u30C8"},
        {949, "\xBF\xB5\xBB\xF3", "\uC601\uC0C1"},
        // A clip's title keeps 31 characters.
        {1252, "<&\"'<script>x=1</script>", "<&\"'<script>x=1</script>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        vlm_test::TempDir dir;
        // A Windows name holds no '<', '>' or '"'.
        const bool windows = batch_test::WindowsZvhost();
        // The file name becomes the page's title, so the two names here and the two expected
        // titles below have to be changed together.
        const std::string name = windows ? "a & 'b'.vlj" : "<a & \"b\">.vlj";
        const std::string project = dir.Write(
            name, vlm_test::NamedProject({"clip.avi", "Bin", c.title, {"m", "", "", ""}}));
        const auto run =
            vlm_test::RunZvhost({"import", "--json", "--codepage", std::to_string(c.codepage),
                                 "--html", dir.Path("page.html"), project});
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const std::string dom = batch_test::DumpDom(dir.Path("page.html"));
        const auto rows = batch_test::RowsOf(dom, "class=\"layer");
        ExpectLayerTable(run.json, rows);
        // ExpectLayerTable compares the page with the document, and a title decoded wrongly would
        // be equally wrong in both. This looks for the expected text itself, on whichever row it
        // stands.
        bool shown = false;
        for (const auto& row : rows) shown = shown || row.cells[2] == c.shown;
        EXPECT_TRUE(shown);
        // Only the page's own script; the title is the file's name, as text.
        size_t scripts = 0;
        // Counts opening tags, as "</script" does not match. A title put into the page as markup
        // would add a second one. Stepping at by one moves the search past the match just found.
        for (size_t at = 0; (at = dom.find("<script", at)) != std::string::npos; ++at) ++scripts;
        EXPECT_EQ(scripts, 1u);
        // The serialized DOM escapes &, < and > in text but leaves quotes as they are, hence the
        // bare quotes in both titles.
        const std::string title =
            windows ? "<title>a &amp; 'b'.vlj</title>" : "<title>&lt;a &amp; \"b\"&gt;.vlj</title>";
        EXPECT_NE(dom.find(title), std::string::npos);
    }
}

// Two colour mattes, red over the first five seconds and green over the next
// five: their bars in the screenshot lie where those times are.
TEST(ProjectPage, ItsTimelineIsDrawnInChromiumWhereTheLayersAre) {
    NEED_CHROMIUM();
    vljw::ProjectBuilder p(5);
    p.Settings(30, 720, 480, 30);
    // Red is the last of the four leading bytes and green the third; the other twelve stay zero.
    const std::array<uint8_t, 16> red = {255, 0, 0, 255}, green = {255, 0, 255, 0};
    p.AddFile(1, "COLR", 1).type_data = red;
    p.AddFile(2, "COLR", 1).type_data = green;
    p.AddClip(10, 1).title = "Red";
    p.AddClip(20, 2).title = "Green";
    p.Track("TRAK", 1).clips.push_back({10, 0, 150, ""});
    p.Track("TRAK", 1).clips.push_back({20, 150, 300, ""});
    vlm_test::TempDir dir;
    const std::string project = dir.Write("mattes.vlj", p.Build());
    const auto run = vlm_test::RunZvhost(
        {"import", "--json", "--html", dir.Path("page.html"), "--svg", dir.Path("t.svg"), project});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::vector<std::array<int, 3>> colours;
    for (const json& item : run.json["items"]) {
        // The markers' solid is not one of the mattes and would upset the count of two. Components
        // 1 to 3 are the colour, as fractions of 1, so 1.0 becomes 255.
        if (item["kind"] != "solid" || item["name"] == "Timeline markers") continue;
        const json& c = item["color"];
        colours.push_back({static_cast<int>(std::lround(c[1].get<double>() * 255)),
                           static_cast<int>(std::lround(c[2].get<double>() * 255)),
                           static_cast<int>(std::lround(c[3].get<double>() * 255))});
    }
    ASSERT_EQ(colours.size(), 2u);
    const std::string svg = vlm_test::ReadFileBytes(dir.Path("t.svg"));
    std::smatch m;
    // The scale comes from the SVG written by the same import, so the expected widths follow the
    // drawing's own scale instead of a number fixed here.
    ASSERT_TRUE(std::regex_search(svg, m, std::regex("data-px-per-second=\"([0-9.e+-]+)\"")));
    const double pps = std::stod(m[1]);

    batch_test::Screenshot shot;
    std::string error;
    ASSERT_TRUE(batch_test::TakeScreenshot(dir.Path("page.html"), 1900, 900, &shot, &error))
        << error;
    // The longest run of each colour on any line, and where it starts.
    auto longest = [&](const std::array<int, 3>& c, int* start) {
        int best = 0;
        for (int y = 0; y < shot.height; ++y) {
            int run_length = 0;
            for (int x = 0; x < shot.width; ++x) {
                const uint8_t* px = shot.At(x, y);
                // A difference of up to 3 in each channel still counts as the same colour.
                const bool same = std::abs(px[0] - c[0]) <= 3 && std::abs(px[1] - c[1]) <= 3 &&
                                  std::abs(px[2] - c[2]) <= 3;
                run_length = same ? run_length + 1 : 0;
                // Being strictly greater, this keeps the first of equally long runs, the topmost
                // line's. A run of 5 that has reached x = 104 starts at 104 - 5 + 1 = 100. If the
                // colour is nowhere, the length stays 0 and start is left untouched.
                if (run_length > best) {
                    best = run_length;
                    *start = x - run_length + 1;
                }
            }
        }
        return best;
    };
    int first_start = 0, second_start = 0;
    const int first = longest(colours[0], &first_start);
    const int second = longest(colours[1], &second_start);
    EXPECT_NEAR(first, 5 * pps, 4);
    EXPECT_NEAR(second, 5 * pps, 4);
    // The distance is taken without sign because the document's items need not come in timeline
    // order.
    EXPECT_NEAR(std::abs(second_start - first_start), 5 * pps, 4);
}

// The marker is an attribute of the project rows, so rows without it, such as those of the media
// table, are left out.
std::vector<batch_test::Row> IndexRows(const std::string& dom) {
    return batch_test::RowsOf(dom, "data-path=");
}

TEST(IndexPage, ItsRowsEqualTheSummaryAndTheAddressFiltersThem) {
    NEED_NATIVE_BATCH();
    NEED_CHROMIUM();
    vlm_test::TempDir archive, out;
    const std::string basic =
        vlm_test::ReadFileBytes(std::string(VLM_EXAMPLES_DIR) + "/basic/basic.vlj");
    // Clip counts run from 5 to 10, so a clips cell on the wrong row is noticed.
    for (int i = 0; i < 6; ++i)
        archive.Write("p" + std::to_string(i) + ".vlj",
                      batch_test::GeneratedProject(5, 5 + i, i + 1u));
    // Two files that cannot be imported, one cut off after its header and one empty. They make the
    // batch exit with 1 and give the "failed" filter something to show.
    archive.Write("broken-1.vlj", "[HEAD]\r\n");
    archive.Write("broken-2.vlj", "");
    archive.Write("日本語の企画.vlj", basic);
    archive.Write("한국어 프로젝트.vlj", basic);
    // This path has to survive as an attribute, as a cell's text and as a link.
    archive.Write("a<b>&\"q'.vlj", basic);
    const auto run = batch_test::RunBatch(
        {"--out", out.path(), "--formats", "json,html", "--jobs", "3", archive.path()});
    ASSERT_EQ(run.exit_code, 1) << run.err;
    const auto lines = batch_test::ReadJsonLines(out.Path("summary.jsonl"));
    // Six generated projects, two broken ones and three copies of the basic example.
    ASSERT_EQ(lines.size(), 11u);

    const std::string dom = batch_test::DumpDom(out.Path("index.html"));
    const auto rows = IndexRows(dom);
    ASSERT_EQ(rows.size(), lines.size()) << dom.substr(0, 2000);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(lines[i]["path"].get<std::string>());
        EXPECT_EQ(rows[i].attributes.at("data-path"), lines[i]["path"]);
        EXPECT_EQ(rows[i].attributes.at("data-status"), lines[i]["status"]);
        // At least 13, so columns added at the end do not break the test, while one inserted
        // earlier shifts the indices used below.
        ASSERT_GE(rows[i].cells.size(), 13u);
        EXPECT_EQ(rows[i].cells[0], lines[i]["path"]) << "the path shows as text";
        EXPECT_EQ(rows[i].cells[2], lines[i]["status"]);
        EXPECT_EQ(rows[i].cells[4], lines[i]["clips"].dump());
        EXPECT_EQ(rows[i].cells[7], lines[i]["placeholders"].dump());
    }
    // Each row links to its project's page.
    size_t links = 0;
    const std::regex href("href=\"([^\"]+)\"");
    for (std::sregex_iterator it(dom.begin(), dom.end(), href), end; it != end; ++it) {
        std::string decoded;
        // The link was percent-encoded first and then written as an attribute, so it is undone in
        // reverse: character references, then percent escapes.
        const std::string link = batch_test::Unescape((*it)[1]);
        for (size_t k = 0; k < link.size(); ++k) {
            // Two characters must follow the percent sign. Each escape yields one byte, so
            // %E6%97%A5 becomes the three UTF-8 bytes of one character; k skips the two digits and
            // the loop skips the sign.
            if (link[k] == '%' && k + 2 < link.size()) {
                decoded += static_cast<char>(std::stoi(link.substr(k + 1, 2), nullptr, 16));
                k += 2;
            } else {
                decoded += link[k];
            }
        }
        EXPECT_TRUE(fs::exists(fs::u8path(out.Path(decoded)))) << decoded;
        ++links;
    }
    // Counts all links in the DOM, so a link added elsewhere on the index would fail here. The
    // broken projects have a page too.
    EXPECT_EQ(links, lines.size());
    // The media table holds the media table's rows.
    EXPECT_EQ(batch_test::RowsOf(dom, "class=\"missing\"").size() +
                  batch_test::RowsOf(dom, "class=\"found\"").size(),
              batch_test::ReadCsv(out.Path("media.csv")).size() - 1);

    // index.html#failed: only the projects that did not import.
    std::vector<std::string> failed;
    for (const json& l : lines)
        if (l["status"] != "imported") failed.push_back(l["path"]);
    // Makes sure the comparison below is not between two empty lists.
    ASSERT_EQ(failed.size(), 2u);
    std::vector<std::string> shown;
    // RowsOf reads markup, not what is visible, so the filter has to take rows out of the DOM; a
    // row hidden by style would still be counted.
    for (const auto& row : IndexRows(batch_test::DumpDom(out.Path("index.html"), "failed")))
        shown.push_back(row.attributes.at("data-path"));
    EXPECT_EQ(shown, failed);
    shown.clear();
    for (const auto& row : IndexRows(batch_test::DumpDom(out.Path("index.html"), "imported")))
        shown.push_back(row.attributes.at("data-path"));
    // The eleven projects less the two broken ones.
    EXPECT_EQ(shown.size(), 9u);
}

}  // namespace
