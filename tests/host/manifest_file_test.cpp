// The media manifest and effects catalog named by "media_file" and
// "effects_file": read by the host into the same tables as the documents'
// "media" and "effects", refused with the same messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_fixture.h"
#include "temp_files.h"

namespace {

using nlohmann::json;

// The error of ZVSUB_Reset for the configuration, or "" when it takes it.
std::string ResetError(const json& config) {
    const std::string text = config.dump();
    if (ZVSUB_Reset(text.c_str()) == 0) return "";
    // Read straight after the refused reset, before another call to the host can replace the
    // message.
    return ZVSUB_LastError();
}

TEST(ManifestFile, TheExamplesImportAsWithTheManifestInTheConfiguration) {
    struct Example {
        const char* project;
        const char* media;
        const char* effects;  // "" when there is none
    };
    const std::string dir = VLM_EXAMPLES_DIR;
    const Example examples[] = {
        {"basic/basic.vlj", "basic/media.json", ""},
        {"every-kind/every-kind.vlj", "every-kind/media.json", ""},
        {"v6/effects_project.vlj", "v6/media.json", "v6/effects.json"},
    };
    for (const Example& e : examples) {
        SCOPED_TRACE(e.project);
        // The manifest's "media" array is lifted out of its object, since the configuration holds
        // the array itself under that key.
        json inline_config = {
            {"media", json::parse(vlm_test::ReadFileBytes(dir + "/" + e.media))["media"]}};
        json file_config = {{"media_file", dir + "/" + e.media}};
        // Without a catalog neither configuration gets an effects key, so the two still differ
        // only in how the media list arrives.
        if (*e.effects != '\0') {
            inline_config["effects"] =
                json::parse(vlm_test::ReadFileBytes(dir + "/" + e.effects))["effects"];
            file_config["effects_file"] = dir + "/" + e.effects;
        }
        // The first import's document is copied into from_inline before the second fixture is
        // made, so the comparison does not depend on what the host holds by then.
        vlm_test::HostFixture a;
        const json from_inline = a.Import(dir + "/" + e.project, inline_config).doc;
        vlm_test::HostFixture b;
        const json from_file = b.Import(dir + "/" + e.project, file_config).doc;
        // Checked on its own because two imports that failed alike would also compare equal.
        EXPECT_EQ(from_inline["result"], 0);
        EXPECT_EQ(from_file, from_inline);
    }
}

TEST(ManifestFile, EntriesAreRefusedAsInTheConfiguration) {
    vlm_test::TempDir dir;
    // Each pair is a manifest's text and the message it must give, "" for one that is taken. The
    // first shows that unknown keys are passed over at any depth and that flags may be -1. The
    // others break a rule: 1.0 is no size although it is whole, and flags of 4294967296 is 2^32,
    // one more than 32 bits hold. Entries count from 0, so a bad second entry is media[1].
    const std::vector<std::pair<std::string, std::string>> media = {
        {R"({"media": [{"path": "a", "width": 2, "height": 3, "pixel_aspect": [1, 2],
            "duration": [5, 30], "flags": -1, "more": {"deep": [1, {"x": null}]}}],
            "other": [[]]})",
         ""},
        {R"({"media": [{"path": "a"}, 3]})", "media[1] has no text \"path\""},
        {R"({"media": [{"path": 3}]})", "media[0] has no text \"path\""},
        {R"({"media": [{"path": ["a"]}]})", "media[0] has no text \"path\""},
        {R"({"media": [{"width": 1}]})", "media[0] has no text \"path\""},
        {R"({"media": [{"path": "a", "width": -1}]})", "media[0].width is not a size"},
        {R"({"media": [{"path": "a", "width": 1.0}]})", "media[0].width is not a size"},
        {R"({"media": [{"height": [1], "path": "a"}]})", "media[0].height is not a size"},
        {R"({"media": [{"path": "a", "pixel_aspect": [1, 2, 3]}]})",
         "media[0].pixel_aspect is not [num, den]"},
        {R"({"media": [{"path": "a", "pixel_aspect": [1, [2]]}]})",
         "media[0].pixel_aspect is not [num, den]"},
        {R"({"media": [{"path": "a", "pixel_aspect": {"a": 1}}]})",
         "media[0].pixel_aspect is not [num, den]"},
        {R"({"media": [{"path": "a", "duration": [1, 0]}]})",
         "media[0].duration is not [value, scale]"},
        {R"({"media": [{"path": "a", "duration": [1]}]})",
         "media[0].duration is not [value, scale]"},
        {R"({"media": [{"path": "a", "flags": 4294967296}]})", "media[0].flags is not a number"},
        // The first rule in the rules' order, whatever the order of the keys.
        {R"({"media": [{"flags": "x", "width": -2, "path": "a"}]})",
         "media[0].width is not a size"},
    };
    // The same text goes in twice, as a file and as a parsed array, and both must give the same
    // message, with no file name in it. Each text must therefore be valid JSON with a "media" key,
    // or the parse here would throw.
    for (const auto& [text, expected] : media) {
        SCOPED_TRACE(text);
        const std::string path = dir.Write("media.json", text);
        EXPECT_EQ(ResetError({{"media_file", path}}), expected);
        EXPECT_EQ(ResetError({{"media", json::parse(text)["media"]}}), expected);
    }
    const std::string effects = dir.Write("effects.json", R"({"effects": [{"match_name": 3}]})");
    EXPECT_EQ(ResetError({{"effects_file", effects}}), "effects[0] has no text \"match_name\"");
    // The path itself has the wrong type here, so the message names the configuration key and not
    // an entry.
    EXPECT_EQ(ResetError({{"media_file", 3}}), "\"media_file\" is not a file's path");
}

TEST(ManifestFile, AFileThatIsNoListNamesTheFile) {
    vlm_test::TempDir dir;
    for (const char* key : {"media", "effects"}) {
        const std::string config_key = std::string(key) + "_file";
        // This name is not written anywhere in the test, so opening it has to fail.
        const std::string absent = dir.Path("absent.json");
        EXPECT_EQ(ResetError({{config_key, absent}}),
                  "cannot read the " + std::string(key) + " file " + absent);
        // Three ways to lack the array: the top level is no object, the key holds a number, or the
        // key is absent. The second text sets both keys, so it serves either round of the outer
        // loop.
        for (const char* text : {"[1]", "{\"media\": 3, \"effects\": 3}", "{}"}) {
            SCOPED_TRACE(text);
            const std::string path = dir.Write("list.json", text);
            EXPECT_EQ(ResetError({{config_key, path}}),
                      "the " + std::string(key) + " file " + path +
                          " is not a JSON object with an array \"" + key + "\"");
        }
        // A text that is no JSON at all: where the parser stopped, as a person
        // finds it in an editor (lines and columns from 1, characters not bytes).
        struct Syntax {
            const char* text;
            const char* place;
        } syntax[] = {
            {"{ not json", "line 1, column 4: syntax error"},
            {"{\"media\": [], \"effects\": []} x", "line 1, column 30: syntax error"},
            {"{\n  \"media\": [\n    { \"path\": \"caf\u00e9\" \"width\": 1 } ] }",
             "line 3, column 28: syntax error"},
            {"{\"media\": [", "line 1, column 12: syntax error"},
        };
        for (const Syntax& c : syntax) {
            SCOPED_TRACE(c.text);
            const std::string path = dir.Write("list.json", c.text);
            const std::string error = ResetError({{config_key, path}});
            // Searching backwards from position 0 can match only at the start, so this compares a
            // prefix and leaves the parser's further wording free.
            EXPECT_EQ(
                error.rfind(
                    "the " + std::string(key) + " file " + path + " is not JSON: " + c.place, 0),
                0u)
                << error;
        }
    }
    // After all those refusals an empty configuration is still taken, so a failed reset does not
    // block the next one.
    EXPECT_EQ(ResetError(json::object()), "");
}

}  // namespace
