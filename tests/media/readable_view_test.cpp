// The readable view and the report printed alone, as the host writes them from
// its tables: held to the views checked in under expected/ for every example
// (VLM_UPDATE_EXPECTED=1 writes them again when the view changes on purpose),
// the same with a picture asked for, and, with real media found, probed,
// mapped and missing, to the JSON document of the same run read back.
#include <algorithm>
#include <fstream>

#include "expected_files.h"
#include "media_support.h"
#include "project_builder.h"
#include "temp_files.h"
#include "zvhost_runner.h"

namespace {

using nlohmann::json;
using vlm_test::RunZvhost;

const std::string kExamples = VLM_EXAMPLES_DIR;

// What zvhost printed, with its lines ended by LF (zvhost.exe ends them with
// CR LF) and the examples' folder, which differs from clone to clone, as
// "examples".
std::string Printed(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    for (size_t at = text.find(kExamples); at != std::string::npos; at = text.find(kExamples, at)) {
        text.replace(at, kExamples.size(), "examples");
    }
    return text;
}

struct ExampleRun {
    const char* name;               // of the views in expected/
    std::vector<std::string> args;  // zvhost's command, options and the project file, last
};

std::vector<ExampleRun> ExampleRuns() {
    const std::string basic = kExamples + "/basic/";
    const std::string every = kExamples + "/every-kind/";
    const std::string v6 = kExamples + "/v6/";
    return {
        {"basic", {"import", "--media", basic + "media.json", basic + "basic.vlj"}},
        {"basic-unlisted", {"import", basic + "basic.vlj"}},
        {"basic-request-fails",
         {"import", "--media", basic + "media.json", "--fail", "Footage 4", basic + "basic.vlj"}},
        {"basic-verify", {"verify", "--media", basic + "media.json", basic + "basic.vlj"}},
        {"every-kind", {"import", "--media", every + "media.json", every + "every-kind.vlj"}},
        {"every-kind-unlisted", {"import", every + "every-kind.vlj"}},
        {"v6",
         {"import", "--media", v6 + "media.json", "--effects", v6 + "effects.json",
          v6 + "effects_project.vlj"}},
        {"v6-unlisted", {"import", v6 + "effects_project.vlj"}},
        {"v6-no-effects", {"import", "--media", v6 + "media.json", v6 + "effects_project.vlj"}},
    };
}

std::vector<std::string> With(std::vector<std::string> args,
                              const std::vector<std::string>& options) {
    args.insert(args.begin() + 1, options.begin(), options.end());
    return args;
}

TEST(ReadableView, IsTheCheckedInViewForEveryExample) {
    vlm_test::TempDir dir;
    for (const ExampleRun& run : ExampleRuns()) {
        SCOPED_TRACE(run.name);
        const auto view = RunZvhost(run.args);
        EXPECT_LE(view.exit_code, 1) << view.err;
        EXPECT_TRUE(vlm_test::MatchesExpectedFile(
            Printed(view.out), std::string(VLM_EXPECTED_DIR) + "/" + run.name + ".txt"));
        if (run.args[0] != "import") continue;
        // A picture asked for changes nothing in what is printed.
        const auto drawn = RunZvhost(With(run.args, {"--svg", dir.Path("t.svg")}));
        EXPECT_EQ(drawn.exit_code, view.exit_code) << drawn.err;
        EXPECT_EQ(drawn.out, view.out);
    }
}

TEST(ReadableView, ReportAloneIsTheCheckedInReportAndTheDocumentsReport) {
    for (const ExampleRun& run : ExampleRuns()) {
        if (run.args[0] != "import") continue;
        SCOPED_TRACE(run.name);
        const auto alone = RunZvhost(With(run.args, {"--report-only"}));
        EXPECT_LE(alone.exit_code, 1) << alone.err;
        EXPECT_TRUE(vlm_test::MatchesExpectedFile(
            Printed(alone.out), std::string(VLM_EXPECTED_DIR) + "/" + run.name + ".report.txt"));
        // With --json: the document's own result, its name and report, laid out as
        // nlohmann lays them out.
        const auto full = RunZvhost(With(run.args, {"--json"}));
        const auto doc = RunZvhost(With(run.args, {"--report-only", "--json"}));
        ASSERT_TRUE(full.json.is_object()) << full.err;
        ASSERT_TRUE(doc.json.is_object()) << doc.err;
        EXPECT_EQ(doc.json, (json{{"format_version", full.json["format_version"]},
                                  {"result", full.json["result"]},
                                  {"result_name", full.json["result_name"]},
                                  {"report", full.json["report"]}}));
        const auto ordered = nlohmann::ordered_json::parse(doc.out);
        EXPECT_EQ(Printed(doc.out), ordered.dump(2) + "\n");
    }
}

// The report's lines for the document's report entries; the files found
// listed, or (the report alone without --all) left out.
void ExpectReportLines(const std::string& view, const json& report, bool with_found = true) {
    for (const json& f : report["found"]) {
        const std::string line =
            "    [" + std::to_string(f["item"].get<int>()) + "] " + f["path"].get<std::string>() +
            "  <- " + f["file"].get<std::string>() + " (" + f["format"].get<std::string>() + ")  ";
        EXPECT_EQ(view.find(line) != std::string::npos, with_found) << line << " in\n" << view;
    }
    for (const json& p : report["placeholders"]) {
        const std::string line =
            "    [" + std::to_string(p["item"].get<int>()) + "] " + p["path"].get<std::string>() +
            ": " + p["reason"].get<std::string>() + ", " + p["detail"].get<std::string>() + "\n";
        const size_t at = view.find(line);
        EXPECT_NE(at, std::string::npos) << line << " in\n" << view;
        if (p["mapped"].is_string() && at != std::string::npos) {
            // Below it, after the file it found there, if any.
            const std::string mapped = "        mapped to " + p["mapped"].get<std::string>() + "\n";
            EXPECT_NE(view.find(mapped, at), std::string::npos) << mapped << " in\n" << view;
        }
    }
}

TEST(ReadableView, ReportsProbedMediaAsTheDocumentDoes) {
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
    const std::vector<std::string> args = {"import",       "--map", "C:\\Footage=" + media,
                                           "--media-root", media,   project};
    const auto view = RunZvhost(args);
    const auto doc = RunZvhost(With(args, {"--json"}));
    ASSERT_TRUE(doc.json.is_object()) << doc.err;
    EXPECT_EQ(view.exit_code, doc.exit_code) << view.err;
    ASSERT_EQ(doc.json["report"]["found"].size(), 3u);
    ASSERT_EQ(doc.json["report"]["placeholders"].size(), 2u);
    ExpectReportLines(view.out, doc.json["report"]);
    for (const char* line : {"fps\n", "still\n", "sound, ", ": not_probed, ", ": absent, ",
                             "        searched by name under "}) {
        EXPECT_NE(view.out.find(line), std::string::npos) << line << " in\n" << view.out;
    }
    const auto alone = RunZvhost(With(args, {"--report-only"}));
    ExpectReportLines(alone.out, doc.json["report"], false);
    const auto all = RunZvhost(With(args, {"--report-only", "--all"}));
    ExpectReportLines(all.out, doc.json["report"]);
}

// Where a layer lies, in timecode at the composition's rate: whole frames at
// 25 and 30, the drop-frame count at 29.97 and 59.94 (frame numbers skipped
// at each minute but every tenth), beside the seconds.
TEST(ReadableView, LayersLieWhereTheirTimecodeSays) {
    struct Case {
        int timebase;    // units per second; the rate is timebase / 100 past two digits
        int start, end;  // on the track, in units
        const char* expected;
    };
    const Case cases[] = {
        {30, 0, 300, "00:00:00:00 to 00:00:10:00 (0.000 s to 10.000 s)"},
        {25, 90000, 90025, "01:00:00:00 to 01:00:01:00 (3600.000 s to 3601.000 s)"},
        // 29.97: frame 1799 is the minute's last, 1800 is numbered ;02.
        {2997, 179900, 180000, "00:00:59;29 to 00:01:00;02 (60.027 s to 60.060 s)"},
        // Each tenth minute keeps its frames 0 and 1.
        {2997, 1798200, 1798300, "00:10:00;00 to 00:10:00;01 (600.000 s to 600.033 s)"},
        // An hour of 29.97 is 107892 frames.
        {2997, 10789200, 10789300, "01:00:00;00 to 01:00:00;01 (3600.000 s to 3600.033 s)"},
        // 59.94 skips four numbers.
        {5994, 359600, 360000, "00:00:59;56 to 00:01:00;04 (59.993 s to 60.060 s)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.timebase) + ": " + c.expected);
        vljw::ProjectBuilder p(5, "PWIN");
        p.Settings(c.timebase, 720, 480, c.timebase);
        p.AddFile(1, "AVI ", 1).file_name = "C:\\Media\\clip.avi";
        auto& clip = p.AddClip(100, 1);
        clip.in_point = 0;
        clip.out_point = c.end - c.start;
        clip.duration = c.end - c.start;
        clip.scale = c.timebase;
        clip.source_range = true;
        p.AddBinItem(100, "clip");
        p.Track("TRAK", 1).clips.push_back({100, c.start, c.end, ""});
        vlm_test::TempDir dir;
        const auto run = RunZvhost({"import", dir.Write("p.vlj", p.Build())});
        const std::string layer = "  1. \"clip.avi\"  " + std::string(c.expected) + "\n";
        EXPECT_NE(Printed(run.out).find(layer), std::string::npos) << layer << "in\n" << run.out;
    }
}

// The editor's words and the host's numbers behind --raw say what the JSON
// document of the same run holds: where each layer lies (start + in and out
// times the stretch), its speed and direction, its switches, its source and
// its markers on the timeline; and the view without --raw is the same view
// without the raw lines.
TEST(ReadableView, RawLinesAndEditorsWordsAgreeWithTheDocument) {
    const std::string every = kExamples + "/every-kind/";
    const std::vector<std::string> args = {"import", "--media", every + "media.json",
                                           every + "every-kind.vlj"};
    const auto doc = RunZvhost(With(args, {"--json"}));
    ASSERT_TRUE(doc.json.is_object()) << doc.err;
    const std::string raw = Printed(RunZvhost(With(args, {"--raw"})).out);
    const std::string plain = Printed(RunZvhost(args).out);
    std::string without;
    for (size_t at = 0; at < raw.size();) {
        const size_t end = raw.find('\n', at) + 1;
        const std::string line = raw.substr(at, end - at);
        if (line.find_first_not_of(' ') != line.find("raw: ")) without += line;
        at = end;
    }
    EXPECT_EQ(without, plain);

    const auto seconds = [](const json& t) {
        return t["value"].get<double>() / t["scale"].get<double>();
    };
    const auto fixed = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f s", v);
        return std::string(text);
    };
    const json& layers = doc.json["compositions"][0]["layers"];
    ASSERT_EQ(layers.size(), 13u);
    size_t at = 0;
    for (size_t i = 0; i < layers.size(); ++i) {
        const json& l = layers[i];
        SCOPED_TRACE(std::to_string(i + 1) + ". " + l["name"].get<std::string>());
        const double num = l["stretch"]["num"], den = l["stretch"]["den"];
        const double stretch = num / den;
        const double a = seconds(l["start_time"]) + seconds(l["in_point"]) * stretch;
        const double b = seconds(l["start_time"]) + seconds(l["out_point"]) * stretch;
        std::string head = std::to_string(i + 1) + ". \"" + l["name"].get<std::string>() + "\"  ";
        at = raw.find("  " + head, at);
        ASSERT_NE(at, std::string::npos) << head;
        const std::string line = raw.substr(at, raw.find('\n', at) - at);
        EXPECT_NE(line.find("(" + fixed(std::min(a, b)) + " to " + fixed(std::max(a, b)) + ")"),
                  std::string::npos)
            << line;
        EXPECT_EQ(line.find(", reversed") != std::string::npos, stretch < 0) << line;
        if (std::fabs(stretch) != 1.0) {
            char speed[48];
            std::snprintf(speed, sizeof speed, ", speed %g %%", 100.0 / std::fabs(stretch));
            EXPECT_NE(line.find(speed), std::string::npos) << line << " wants " << speed;
        }
        const int flags = l["flags"];
        EXPECT_EQ(line.find("video off") != std::string::npos, (flags & 1) == 0) << line;
        EXPECT_EQ(line.find("hidden") != std::string::npos, (flags & 0x40) != 0) << line;
        // The source on the next line, the raw numbers below it.
        const json& source = doc.json["items"][l["source"].get<int>() - 1];
        const size_t source_at = raw.find('\n', at) + 1;
        const std::string source_line =
            raw.substr(source_at, raw.find('\n', source_at) - source_at);
        EXPECT_EQ(source_line.rfind("     " + source["kind"].get<std::string>() + " [" +
                                        std::to_string(l["source"].get<int>()) + "] \"" +
                                        source["name"].get<std::string>() + "\"",
                                    0),
                  0u)
            << source_line;
        const std::string numbers = "     raw: made " + std::to_string(l["made"].get<int>()) +
                                    ", source [" + std::to_string(l["source"].get<int>()) +
                                    "], flags " + std::to_string(flags) + ", in " +
                                    fixed(seconds(l["in_point"]));
        EXPECT_NE(raw.find(numbers, source_at), std::string::npos) << numbers;
        const std::string stretch_text = ", stretch " +
                                         std::to_string(l["stretch"]["num"].get<int>()) + "/" +
                                         std::to_string(l["stretch"]["den"].get<int>()) + ",";
        EXPECT_NE(raw.find(stretch_text, source_at), std::string::npos) << stretch_text;
        // Each marker in turn, at its time on the timeline, its texts below.
        size_t marker_at = source_at;
        for (const json& m : l["markers"]) {
            const double t = seconds(l["start_time"]) + seconds(m["time"]) * stretch;
            marker_at = raw.find("     marker at ", marker_at);
            ASSERT_NE(marker_at, std::string::npos);
            const std::string marker_line =
                raw.substr(marker_at, raw.find('\n', marker_at) - marker_at);
            EXPECT_NE(marker_line.find("(" + fixed(t) + "): "), std::string::npos)
                << marker_line << " wants " << fixed(t);
            std::string texts;
            for (const json& text : m["texts"]) texts += " \"" + text.get<std::string>() + "\"";
            EXPECT_NE(raw.find("       raw: time " + fixed(seconds(m["time"])), marker_at),
                      std::string::npos);
            EXPECT_NE(raw.find(", texts" + texts + "\n", marker_at), std::string::npos) << texts;
            for (size_t k = 0; k < m["texts"].size(); ++k) {
                const std::string text = m["texts"][k];
                if (!text.empty()) {
                    EXPECT_NE(
                        marker_line.find("text " + std::to_string(k + 1) + " \"" + text + "\""),
                        std::string::npos)
                        << marker_line;
                }
            }
            ++marker_at;
        }
    }
}

}  // namespace
