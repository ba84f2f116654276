// Names in the project's code page come out in UTF-8: a project written in
// each ANSI code page the host offers, with a file, a bin, a clip title and a
// timeline marker in its own letters, through the JSON document, the
// readable view and the timeline picture; and files found on disk under
// their UTF-8 names from the code-page paths of the project.
#include <algorithm>
#include <filesystem>
#include <regex>

#include "media_support.h"
#include "named_project.h"
#include "temp_files.h"
#include "zvhost_runner.h"

namespace {

using nlohmann::json;
using vlm_test::RunZvhost;

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        size_t n = 0;
        uint32_t c = 0;
        if (b >= 0xC2 && b < 0xE0) {
            n = 1;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b < 0xF0) {
            n = 2;
            c = b & 0x0F;
        } else if (b >= 0xF0 && b < 0xF5) {
            n = 3;
            c = b & 0x07;
        } else {
            return false;
        }
        if (i + n >= text.size()) return false;
        for (size_t k = 1; k <= n; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3F);
        }
        if ((n == 2 && c < 0x800) || (n == 3 && (c < 0x10000 || c > 0x10FFFF)) ||
            (c >= 0xD800 && c <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

std::string WithoutCarriageReturns(std::string text) {  // zvhost.exe ends lines with CR LF
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// Hex of bytes as the document writes them beside a name that does not convert.
std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 15];
    }
    return hex;
}

struct Names {
    int codepage;
    // Each in the code page's bytes, then in UTF-8.
    std::string file, file_utf8;      // a file name; the second byte of a character may be '\'
    std::string title, title_utf8;    // a clip title: the name of its layer
    std::string folder, folder_utf8;  // a bin
    std::string marker, marker_utf8;  // a timeline marker's text
    // A character that the code page does not define: undefined in every
    // system's table (1252, 932), one that Windows gives as private use and
    // glibc refuses (949, 936), a lead byte that ends the text (950).
    std::string undefined;
};

const std::vector<Names>& NameTable() {
    static const std::vector<Names> table = {
        {1252, "Caf\xE9 take.mov", "Caf\u00E9 take.mov", "Pr\xEAt \x80 5", "Pr\u00EAt \u20AC 5",
         "R\xE9sum\xE9", "R\u00E9sum\u00E9", "\xC0 revoir", "\u00C0 revoir", "\x81"},
        {932, "\x95\x5C\x8E\xA6.avi", "\u8868\u793A.avi", "\x83\x5C\x83\x74\x83\x67",
         "\u30BD\u30D5\u30C8", "\x93\xFA\x96\x7B", "\u65E5\u672C", "\x83\x7D\x81\x5B\x83\x4E",
         "\u30DE\u30FC\u30AF", "\x80"},
        {949, "\xC7\xD1\xB1\xB9.avi", "\uD55C\uAD6D.avi", "\xBF\xB5\xBB\xF3", "\uC601\uC0C1",
         "\x81\x41", "\uAC02", "\xB8\xB6\xC4\xBF", "\uB9C8\uCEE4", "\xC9\xA1"},
        {936, "\xD6\xD0\xCE\xC4.avi", "\u4E2D\u6587.avi", "\xB1\xEA\xCC\xE2", "\u6807\u9898",
         "\x81\x5C", "\u4E57", "\xB1\xEA\xBC\xC7", "\u6807\u8BB0", "\xA1\x40"},
        {950, "\xA4\xA4\xA4\xE5.avi", "\u4E2D\u6587.avi", "\xA5\x5C\xAF\xE0", "\u529F\u80FD",
         "\xBC\xD0\xC3\x44", "\u6A19\u984C", "\xBC\xD0\xB0\x4F", "\u6A19\u8A18", "\xA4"},
    };
    return table;
}

const char kReplacement[] = "\uFFFD";

// A clip of the file in the bin, then a colour matte whose clip title (the
// name of its solid and layer) ends in the undefined character, on video
// track 1, and a timeline marker with the marker text; version 6, whose
// markers have texts.
std::string NamesProject(const Names& n) {
    return vlm_test::NamedProject(
        {n.file, n.folder, n.title + " " + n.undefined, {n.marker, "", "", ""}});
}

const json* ItemOfKind(const json& doc, const std::string& kind, const std::string& name) {
    for (const json& item : doc["items"]) {
        if (item["kind"] == kind && item["name"] == name) return &item;
    }
    return nullptr;
}

TEST(CodepageNames, ComeOutInUtf8InTheDocumentTheViewAndThePicture) {
    for (const Names& n : NameTable()) {
        SCOPED_TRACE("code page " + std::to_string(n.codepage));
        vlm_test::TempDir dir;
        const std::string project = dir.Write("names.vlj", NamesProject(n));
        // The manifest is JSON: it names the file in UTF-8, and the host finds
        // the project's code-page path there.
        const std::string path_utf8 = "C:\\Shoot\\" + n.file_utf8;
        const std::string media = dir.WriteJson("media.json", {{"media",
                                                                {{{"path", path_utf8},
                                                                  {"width", 720},
                                                                  {"height", 480},
                                                                  {"pixel_aspect", {1, 1}},
                                                                  {"duration", {60, 30}},
                                                                  {"flags", 0}}}}});
        const std::string svg = dir.Path("names.svg");
        const std::vector<std::string> options = {"--codepage", std::to_string(n.codepage),
                                                  "--media", media};
        std::vector<std::string> args = {"import", "--json", "--svg", svg};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(project);
        const auto run = RunZvhost(args);
        ASSERT_TRUE(run.json.is_object()) << run.out << run.err;
        const json& doc = run.json;
        EXPECT_EQ(doc["result"], 0) << doc["messages"].dump();
        EXPECT_EQ(doc["violations"], json::array());

        // The document: the footage found through the manifest, its path;
        // the bin; the layer, whose undefined character is U+FFFD with the
        // title's bytes beside it; the marker's text.
        const json* footage = ItemOfKind(doc, "footage", n.file_utf8);
        ASSERT_NE(footage, nullptr) << doc["items"].dump(1);
        EXPECT_EQ((*footage)["path"], path_utf8);
        EXPECT_FALSE(footage->contains("name_bytes"));
        EXPECT_NE(vlm_media::Found(doc, path_utf8), nullptr) << doc["report"].dump(1);
        EXPECT_NE(ItemOfKind(doc, "folder", n.folder_utf8), nullptr) << doc["items"].dump(1);
        const std::string layer_name = n.title_utf8 + " " + kReplacement;
        const json* layer = nullptr;
        const json* marker = nullptr;
        for (const json& comp : doc["compositions"]) {
            for (const json& l : comp["layers"]) {
                if (l["name"] == layer_name) layer = &l;
                for (const json& m : l["markers"]) {
                    if (m["texts"][0] == n.marker_utf8) marker = &m;
                }
            }
        }
        ASSERT_NE(layer, nullptr) << doc["compositions"].dump(1);
        EXPECT_EQ((*layer)["name_bytes"], Hex(n.title + " " + n.undefined));
        const json* solid = ItemOfKind(doc, "solid", layer_name);
        ASSERT_NE(solid, nullptr) << doc["items"].dump(1);
        EXPECT_EQ((*solid)["name_bytes"], Hex(n.title + " " + n.undefined));
        EXPECT_NE(marker, nullptr) << doc["compositions"].dump(1);

        // The readable view: the same texts.
        std::vector<std::string> readable = {"import"};
        readable.insert(readable.end(), options.begin(), options.end());
        readable.push_back(project);
        const auto view = RunZvhost(readable);
        EXPECT_TRUE(IsUtf8(view.out));
        const std::string text = WithoutCarriageReturns(view.out);
        for (const std::string& shown : {path_utf8, "\"" + n.folder_utf8 + "\"",
                                         "\"" + layer_name + "\"", "\"" + n.marker_utf8 + "\""}) {
            EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
        }

        // The picture: the layer's bar and the marker carry the texts.
        const std::string picture = vlm_test::ReadFileBytes(svg);
        ASSERT_FALSE(picture.empty()) << run.err;
        EXPECT_TRUE(IsUtf8(picture));
        std::vector<std::string> titles;
        const std::regex title("<title>([^<]*)</title>");
        for (auto it = std::sregex_iterator(picture.begin(), picture.end(), title);
             it != std::sregex_iterator(); ++it) {
            titles.push_back((*it)[1].str());
        }
        const auto has_title_starting = [&](const std::string& start) {
            for (const std::string& t : titles) {
                if (t.rfind(start, 0) == 0) return true;
            }
            return false;
        };
        EXPECT_TRUE(has_title_starting(layer_name)) << picture;
        EXPECT_NE(picture.find(n.marker_utf8), std::string::npos) << picture;
    }
}

// A project path in a code page leads to the local file whose name is the
// same in UTF-8: through a map rule, component by component (a folder in the
// code page too), and by its name under a media root. A second byte '\' of a
// double-byte character stays in its component.
TEST(CodepageNames, AreFoundOnDiskUnderTheirUtf8Names) {
    VLM_NEED_FFMPEG();
    VLM_NEED_PROBING();
    struct Case {
        int codepage;
        std::string project_path;  // in the code page
        std::string path_utf8;     // the same in UTF-8, as the report gives it
        std::string local;         // the file on disk, under the media folder
    };
    const std::vector<Case> cases = {
        {1252, "C:\\Shoot\\Caf\xE9\\Caf\xE9 take.mov", "C:\\Shoot\\Caf\u00E9\\Caf\u00E9 take.mov",
         "mapped/Caf\u00E9/Caf\u00E9 take.mov"},
        {1252, "E:\\Elsewhere\\R\xE9sum\xE9.mov", "E:\\Elsewhere\\R\u00E9sum\u00E9.mov",
         "root/deep/R\u00E9sum\u00E9.mov"},
        {932, "C:\\Shoot\\\x95\x5C\x8E\xA6.avi", "C:\\Shoot\\\u8868\u793A.avi",
         "mapped/\u8868\u793A.avi"},
        {932, "E:\\Elsewhere\\\x83\x5C\x83\x74\x83\x67.avi",
         "E:\\Elsewhere\\\u30BD\u30D5\u30C8.avi", "root/\u30BD\u30D5\u30C8.avi"},
        {949, "C:\\Shoot\\\xC7\xD1\xB1\xB9.avi", "C:\\Shoot\\\uD55C\uAD6D.avi",
         "mapped/\uD55C\uAD6D.avi"},
        {950, "C:\\Shoot\\\xA5\x5C\xAF\xE0.avi", "C:\\Shoot\\\u529F\u80FD.avi",
         "mapped/\u529F\u80FD.avi"},
    };
    vlm_test::TempDir media;
    for (const char* folder : {"mapped", "root"})
        std::filesystem::create_directories(media.Path(folder));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path_utf8 + " in code page " + std::to_string(c.codepage));
        const std::string local = media.Path(c.local);
        std::filesystem::create_directories(std::filesystem::u8path(local).parent_path());
        std::string error;
        vlm_test::VideoShape shape;
        shape.width = 64;
        shape.height = 48;
        ASSERT_TRUE(vlm_test::MakeVideo(local, shape, &error)) << error;

        vlm_test::TempDir dir;
        const std::string project =
            dir.Write("p.vlj", vlm_media::ProjectNaming({{c.project_path}}));
        const auto run = RunZvhost({"import", "--json", "--codepage", std::to_string(c.codepage),
                                    "--map", "C:\\Shoot=" + media.Path("mapped"), "--media-root",
                                    media.Path("root"), project});
        ASSERT_TRUE(run.json.is_object()) << run.out << run.err;
        const json* found = vlm_media::Found(run.json, c.path_utf8);
        ASSERT_NE(found, nullptr) << run.json["report"].dump(1);
        EXPECT_EQ((*found)["source"], "probe");
        EXPECT_EQ((*found)["file"], local);
        EXPECT_EQ((*found)["width"], 64);
        EXPECT_EQ(run.json["report"]["placeholders"], json::array());
    }
}

// Names kept on disk as their code page's bytes (an archive unpacked by an
// old tool): looked for after the UTF-8 name, through a map rule (a folder
// of such bytes too) and under a media root; where both forms are there the
// UTF-8 one wins. The document and the report say which form was found, and
// a placeholder that neither form finds says both were tried.
TEST(CodepageNames, AreFoundOnDiskAsTheirCodePageBytes) {
    VLM_NEED_FFMPEG();
    VLM_NEED_PROBING();
    struct Case {
        int codepage;
        std::string project_path;  // in the code page
        std::string path_utf8;     // as the report gives it
        std::string local;         // the name on disk, under the media folder; empty: none
        std::string form;          // the form the report names
    };
    const std::vector<Case> cases = {
        {932, "C:\\Shoot\\\x95\x5C\x8E\xA6\\\x83\x5C\x83\x74.avi",
         "C:\\Shoot\\\u8868\u793A\\\u30BD\u30D5.avi",
         "mapped/\x95\x5C\x8E\xA6/\x83\x5C\x83\x74.avi", "codepage_bytes"},
        {1252, "E:\\Elsewhere\\R\xE9sum\xE9.mov", "E:\\Elsewhere\\R\u00E9sum\u00E9.mov",
         "root/deep/R\xE9sum\xE9.mov", "codepage_bytes"},
        {1252, "C:\\Shoot\\Caf\xE9.avi", "C:\\Shoot\\Caf\u00E9.avi", "mapped/Caf\u00E9.avi",
         "utf8"},  // and its code-page twin below: the UTF-8 name first
        {949, "C:\\Shoot\\\xC7\xD1.avi", "C:\\Shoot\\\uD55C.avi", "", ""},
    };
    vlm_test::TempDir media;
    for (const char* folder : {"mapped", "root"})
        std::filesystem::create_directories(media.Path(folder));
    std::string error;
    vlm_test::VideoShape shape;
    shape.width = 64;
    shape.height = 48;
    ASSERT_TRUE(vlm_test::MakeVideo(media.Path("model.avi"), shape, &error)) << error;
    const std::string video = vlm_test::ReadFileBytes(media.Path("model.avi"));
    media.Write("mapped/Caf\xE9.avi", video);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path_utf8 + " in code page " + std::to_string(c.codepage));
        const std::string local = media.Path(c.local);
        if (!c.local.empty()) {
            std::filesystem::create_directories(std::filesystem::path(local).parent_path());
            media.Write(c.local, video);
        }
        vlm_test::TempDir dir;
        const std::string project =
            dir.Write("p.vlj", vlm_media::ProjectNaming({{c.project_path}}));
        const std::vector<std::string> args = {"import",
                                               "--codepage",
                                               std::to_string(c.codepage),
                                               "--map",
                                               "C:\\Shoot=" + media.Path("mapped"),
                                               "--media-root",
                                               media.Path("root"),
                                               project};
        std::vector<std::string> with_json = args;
        with_json.insert(with_json.begin() + 1, "--json");
        const auto run = RunZvhost(with_json);
        ASSERT_TRUE(run.json.is_object()) << run.out << run.err;
        std::vector<std::string> all = args;
        all.insert(all.begin() + 1, {"--report-only", "--all"});
        const auto printed = RunZvhost(all);
        const std::string bytes_line = "found by the name's bytes in code page " +
                                       std::to_string(c.codepage) + ", not by its UTF-8 form";
        if (c.local.empty()) {
            const json* placeholder = vlm_media::Placeholder(run.json, c.path_utf8);
            ASSERT_NE(placeholder, nullptr) << run.json["report"].dump(1);
            const std::string detail = (*placeholder)["detail"];
            EXPECT_NE(detail.find("; nor by the name's bytes in code page 949"), std::string::npos)
                << detail;
            continue;
        }
        const json* found = vlm_media::Found(run.json, c.path_utf8);
        ASSERT_NE(found, nullptr) << run.json["report"].dump(1);
        EXPECT_EQ((*found)["name_form"], c.form);
        EXPECT_EQ((*found)["width"], 64);
        if (c.form == "codepage_bytes") {
            std::string hex;
            for (const unsigned char b : local) {
                static const char digits[] = "0123456789abcdef";
                hex += digits[b >> 4];
                hex += digits[b & 15];
            }
            EXPECT_EQ((*found)["file_bytes"], hex);
            EXPECT_NE(printed.out.find(bytes_line), std::string::npos) << printed.out;
            // The name reads in its code page, as the project's path does.
            const std::string shown = c.path_utf8.substr(c.path_utf8.find_last_of('\\') + 1);
            EXPECT_NE(printed.out.find(shown + " (avi)"), std::string::npos) << printed.out;
        } else {
            EXPECT_EQ((*found)["file"], local);
            EXPECT_FALSE((*found).contains("file_bytes"));
            EXPECT_EQ(printed.out.find(bytes_line), std::string::npos) << printed.out;
        }
    }
}

}  // namespace
