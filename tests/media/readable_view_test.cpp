// The readable view is written by the host straight from its tables; the
// JSON document, read back, must give the same view to the byte. Every
// example, with and without its manifest and catalog, with a host call that
// fails, and with real media found, probed, mapped and missing.
#include "readable_view.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "media_support.h"
#include "temp_files.h"
#include "zvhost_runner.h"

namespace {

using vlm_test::RunZvhost;

const std::string kExamples = VLM_EXAMPLES_DIR;

std::string WithoutCarriageReturns(std::string text) {  // zvhost.exe ends lines with CR LF
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// args: zvhost's options and the project file, last.
std::string ExpectViewsAgree(const std::vector<std::string>& args) {
    std::vector<std::string> readable = {"import"};
    readable.insert(readable.end(), args.begin(), args.end());
    std::vector<std::string> with_json = readable;
    with_json.insert(with_json.begin() + 1, "--json");

    const auto view = RunZvhost(readable);
    const auto doc = RunZvhost(with_json);
    EXPECT_EQ(view.exit_code, doc.exit_code) << view.err << doc.err;
    const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(doc.out, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << doc.err;
    if (parsed.is_discarded()) return "";
    std::ostringstream from_json;
    zvhost::PrintReadable(parsed, "import", args.back(), from_json);
    EXPECT_EQ(WithoutCarriageReturns(view.out), from_json.str());
    return from_json.str();
}

TEST(ReadableView, IsTheDocumentReadBackForEveryExample) {
    const std::string basic = kExamples + "/basic/";
    const std::string every = kExamples + "/every-kind/";
    const std::string v6 = kExamples + "/v6/";
    vlm_test::TempDir out;  // the MLT exports, whose report ends both views
    const std::vector<std::vector<std::string>> cases = {
        {"--media", v6 + "media.json", "--effects", v6 + "effects.json", "--mlt",
         out.Path("v6.mlt"), v6 + "effects_project.vlj"},
        {"--media", every + "media.json", "--mlt", out.Path("every.mlt"), every + "every-kind.vlj"},
        {"--media", basic + "media.json", basic + "basic.vlj"},
        {basic + "basic.vlj"},
        {"--media", basic + "media.json", "--fail", "Footage 4", basic + "basic.vlj"},
        {"--media", every + "media.json", every + "every-kind.vlj"},
        {every + "every-kind.vlj"},
        {"--media", v6 + "media.json", "--effects", v6 + "effects.json",
         v6 + "effects_project.vlj"},
        {v6 + "effects_project.vlj"},
        {"--media", v6 + "media.json", v6 + "effects_project.vlj"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back() + " with " + std::to_string(args.size() - 1) + " arguments");
        ExpectViewsAgree(args);
    }
}

TEST(ReadableView, IsTheDocumentReadBackWithProbedMedia) {
    VLM_NEED_FFMPEG();
    VLM_NEED_PROBING();
    vlm_test::TempDir dir;
    const std::string media = dir.Path("media");
    ASSERT_EQ(vlm_test::RunShell("mkdir -p " + vlm_test::ShellQuoted(media + "/deep/er"), nullptr),
              0);
    std::string error;
    vlm_test::VideoShape ntsc;
    ntsc.rate = "30000/1001";
    ntsc.sar = "8/9";
    ASSERT_TRUE(vlm_test::MakeVideo(media + "/ntsc.mov", ntsc, &error)) << error;
    ASSERT_TRUE(vlm_test::MakeTone(media + "/deep/er/tone.wav", 1.5, 48000, &error)) << error;
    ASSERT_TRUE(vlm_test::MakeStill(media + "/still.png", 64, 48, &error)) << error;
    // A file that is there but no media: a placeholder with the library's reason.
    ASSERT_EQ(vlm_test::RunShell("echo plain text > " + vlm_test::ShellQuoted(media + "/text.avi"),
                                 nullptr),
              0);
    const std::string project = dir.Path("project.vlj");
    {
        std::ofstream out(project, std::ios::binary);
        out << vlm_media::ProjectNaming({{"C:\\Footage\\ntsc.mov"},
                                         {"C:\\Footage\\tone.wav", true},
                                         {"C:\\Stills\\still.png"},
                                         {"C:\\Footage\\text.avi"},
                                         {"C:\\Footage\\gone.avi"}});
    }
    const std::string view =
        ExpectViewsAgree({"--map", "C:\\Footage=" + media, "--media-root", media, project});
    // Every kind of report line is there to compare.
    for (const char* line :
         {"  <- ", "(mov,mp4,", "fps\n", "still\n", "sound, ", ": not_probed, ", ": absent, ",
          "        mapped to ", "        searched by name under "}) {
        EXPECT_NE(view.find(line), std::string::npos) << line << " in\n" << view;
    }
}

}  // namespace
