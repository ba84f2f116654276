// The parity sweep: zvhost.exe under wine with the Windows plug-in against the
// native zvhost with the native plug-in, key for key and to the last bit, on
// every example and fixture project, on generated projects and on projects
// made here for the arithmetic: colour mattes of every byte value, clip rates
// that no binary fraction holds, fits of odd frame sizes and pixel aspects,
// and version-6 parameters of every type with fractional values. Each project
// is imported with the default background and with 21 background colours in
// which every component takes every value from 0 to 1 in steps of 0.05, twice
// more with zvhost running the x87 unit at single precision and rounding
// toward zero, and verified once. Every case must give the same document and
// exit status on both sides, with no violation and a clean audit; a failure
// names the case and the keys that differ.
//
// The runs go to a few worker threads: zvhost.exe under one wine server costs
// most of the time, and two cores halve it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "filter_sections.h"
#include "project_builder.h"
#include "project_generator.h"
#include "temp_files.h"
#include "windows_env.h"
#include "zvhost_pair.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using vljw::FilterParam;

// What an import of the project must give natively, so that the sweep never
// settles for two documents of the same failure: a project made or generated
// here imports (result 0, layers made), one made here without a message.
enum class Expect { kAnything, kImports, kImportsQuietly };

// A project to import: its file and the options that go with it.
struct Project {
    std::string name;
    std::string file;
    std::vector<std::string> options;  // --media, --effects, --codepage
    Expect expect = Expect::kAnything;
};

struct Case {
    std::string label;
    std::vector<std::string> args;
    Expect expect = Expect::kAnything;
};

// Clip speeds in percent, none of them a binary fraction but 12.5 and 250.
const double kClipRates[] = {33.3, 29.97, 99.99999, 12.5, 250, 0.1, 47.952};

// 21 colours; component c of colour k is ((k + 5c) mod 21) / 20, so each of
// the four components takes each of 0, 0.05, ..., 1 once.
std::vector<std::string> BackgroundSweep() {
    std::vector<std::string> colours;
    for (int k = 0; k <= 20; ++k) {
        std::string text;
        for (int c = 0; c < 4; ++c) {
            char part[8];
            std::snprintf(part, sizeof part, "%.2f", ((k + 5 * c) % 21) / 20.0);
            text += (c == 0 ? "" : ",") + std::string(part);
        }
        colours.push_back(text);
    }
    return colours;
}

json MediaEntry(const std::string& path, int32_t width, int32_t height, int32_t aspect_num,
                int32_t aspect_den, int32_t frames) {
    return {{"path", path},
            {"width", width},
            {"height", height},
            {"pixel_aspect", {aspect_num, aspect_den}},
            {"duration", {frames, 30}},
            {"flags", 0}};
}

// ---- projects made for the arithmetic ----

// 256 colour mattes, matte k with the bytes k, k + 64, k + 128, k + 192 in its
// four components, so that every component takes every byte; odd, empty and
// inverted frames; mattes whose colour limit leaves them the background, and
// the generated media that take the background colour.
std::string MatteProject() {
    vljw::ProjectBuilder p(5);
    p.Settings(600, 720, 480, 30);
    int32_t id = 1;
    int32_t time = 0;
    auto place = [&](int32_t file_id) {
        const int32_t clip_id = 1000 + file_id;
        p.AddClip(clip_id, file_id).title = "matte " + std::to_string(file_id);
        p.Track("TRAK", 1 + file_id % 3).clips.push_back({clip_id, time, time + 7, ""});
        time += 7;
    };
    for (int32_t k = 0; k < 256; ++k, ++id) {
        vljw::FileSpec& f = p.AddFile(id, "COLR", 1);
        f.file_name = "Color Matte";
        f.colour_limit = k % 16 == 15 ? 17 : 8;
        for (int c = 0; c < 4; ++c) f.type_data[c] = static_cast<uint8_t>((k + 64 * c) % 256);
        const int32_t left = k % 5;
        const int32_t top = k % 3;
        if (k % 37 == 0) {
            f.frame = vljw::Rect{left, top, left, top + 9};  // empty: the timeline's size
        } else if (k % 41 == 0) {
            f.frame = vljw::Rect{left + 30, top, left, top + 9};  // inverted
        } else {
            f.frame = vljw::Rect{left, top, left + 1 + (k * 7) % 1921, top + 1 + (k * 13) % 1081};
        }
        place(id);
    }
    for (const char* type : {"BLAK", "Ttl5", "BARS", "LEAD"}) {
        vljw::FileSpec& f = p.AddFile(id, type, 1);
        f.file_name = type;
        f.frame = vljw::Rect{0, 0, 333, 77};
        place(id++);
    }
    return p.Build();
}

// Clips of a video file and a sound file at every rate, forwards and
// backwards, with and without a source range, with numbered markers and a
// marker list at odd times; in version 6 each video clip carries a filter
// whose keyframes the rate scales. The timeline runs at 29.97 frames.
std::string RateProject(int version, json* media, json* effects) {
    vljw::ProjectBuilder p(version);
    p.Settings(2997, 720, 480, 2997);
    vljw::FileSpec& video = p.AddFile(1, "AVI ", 1);
    video.file_name = "C:\\Rates\\video.avi";
    vljw::FileSpec& sound = p.AddFile(2, "WAVE", 2);
    sound.file_name = "C:\\Rates\\sound.wav";
    vljw::FileSpec& blur = p.AddFile(3, "VFlt", 4);
    blur.module_name = "Plugin Rate Blur";
    *media = json::array({MediaEntry(video.file_name, 720, 480, 1, 1, 9000),
                          MediaEntry(sound.file_name, 0, 0, 1, 1, 9000)});
    *effects = json::array({{{"match_name", "XVNT Rate Blur"}, {"params", {0, 2, 6, 10}}}});

    int32_t clip_id = 100;
    int32_t time = 0;
    for (const double rate : kClipRates) {
        for (int direction = 0; direction < 2; ++direction) {
            for (int ranged = 0; ranged < 2; ++ranged) {
                for (int32_t file_id : {1, 2}) {
                    vljw::ClipSpec& c = p.AddClip(++clip_id, file_id);
                    c.rate = rate;
                    c.direction = direction;
                    c.scale = 30;
                    c.aspect_lock = ranged;
                    int32_t units = 301;
                    if (ranged != 0) {
                        c.source_range = true;
                        c.duration = 9000;
                        c.in_point = 7 + clip_id % 11;
                        c.out_point = c.in_point + 997;
                        units = 997;
                    }
                    const int32_t base = ranged != 0 ? c.in_point : 0;
                    c.markers[0] = base + 1;
                    c.markers[4] = base + 13;
                    c.markers[9] = base + units - 3;
                    c.extra_marker_count = 3;
                    p.AddClipMarkers(clip_id, {base + 2, base + 333, base + 777});
                    const int32_t length = std::max(1, static_cast<int32_t>(units * 100.0 / rate));
                    const bool audio = file_id == 2;
                    vljw::TrackClipSpec placed{clip_id, time, time + length, ""};
                    if (version == 6 && !audio) {
                        vljw::HostEffectFilter filter;
                        for (int32_t at : {0, 7, 333, 1001}) {
                            filter.entries.push_back(
                                {at,
                                 3,
                                 {FilterParam::Fixed(at / 3.0 + 0.3, 2),
                                  FilterParam::PointXY(at * 0.7, 480.1 - at * 0.3, 6),
                                  FilterParam::Float(at / 7.0, 10)}});
                        }
                        placed.extra_sections = vljw::WriteFilterSections({filter});
                    }
                    p.Track("TRAK", audio ? 4 : 1).clips.push_back(placed);
                    time += std::min(length, 3000);
                }
            }
        }
    }
    p.NumberedTimelineMarkers()[2].time = 1001;
    p.AddTimelineMarker(2997 * 3 + 1);
    return p.Build();
}

// Footage of odd frame sizes and pixel aspects (one whose ratio is unknown
// among them) fitted to a timeline of the given size, with and without a
// locked aspect; stills and mattes of odd sizes beside them.
std::string FitProject(int32_t width, int32_t height, json* media) {
    vljw::ProjectBuilder p(5);
    p.Settings(600, width, height, 30);
    const int32_t sizes[][2] = {{719, 481}, {1, 1},   {1921, 1079},    {333, 333},
                                {720, 480}, {3, 7},   {width, height}, {width + 1, height},
                                {29, 1111}, {4097, 3}};
    const int32_t aspects[][2] = {{1, 1}, {10, 11}, {40, 33}, {59, 54}, {118, 81}, {1, 0}, {3, 7}};
    *media = json::array();
    int32_t id = 0;
    int32_t time = 0;
    for (const auto& size : sizes) {
        for (const auto& aspect : aspects) {
            ++id;
            vljw::FileSpec& f = p.AddFile(id, id % 4 == 0 ? "PNGf" : "AVI ", 1);
            f.file_name = "C:\\Fit\\f" + std::to_string(id) + (id % 4 == 0 ? ".png" : ".avi");
            f.frame = vljw::Rect{0, 0, size[0], size[1]};
            media->push_back(MediaEntry(f.file_name, size[0], size[1], aspect[0], aspect[1], 600));
            for (int lock = 0; lock < 2; ++lock) {
                const int32_t clip_id = 100 * id + lock;
                vljw::ClipSpec& c = p.AddClip(clip_id, id);
                c.aspect_lock = lock;
                c.rate = lock != 0 ? 47.952 : 100.0;
                p.Track("TRAK", 1 + lock).clips.push_back({clip_id, time, time + 11, ""});
                time += 11;
            }
        }
    }
    for (const auto& size : sizes) {
        vljw::FileSpec& f = p.AddFile(++id, "COLR", 1);
        f.file_name = "Color Matte";
        f.colour_limit = 8;
        f.type_data = {51, 153, 204, 255};
        f.frame = vljw::Rect{3, 5, 3 + size[0], 5 + size[1]};
        for (int lock = 0; lock < 2; ++lock) {
            const int32_t clip_id = 100 * id + lock;
            p.AddClip(clip_id, id).aspect_lock = lock;
            p.Track("TRAK", 3).clips.push_back({clip_id, time, time + 11, ""});
            time += 11;
        }
    }
    return p.Build();
}

// A host effect with a parameter of every type the importer reads (layer and
// rectangle among them, which it passes over), fractional values throughout,
// on clips of every rate, four keyframes each.
std::string ParameterProject(json* media, json* effects) {
    vljw::ProjectBuilder p(6);
    p.Settings(30, 720, 480, 30);
    vljw::FileSpec& video = p.AddFile(1, "AVI ", 1);
    video.file_name = "C:\\Params\\a.avi";
    *media = json::array({MediaEntry(video.file_name, 720, 480, 1, 1, 9000)});
    vljw::FileSpec& every = p.AddFile(2, "VFlt", 4);
    every.module_name = "Plugin Every Type";
    vljw::FileSpec& second = p.AddFile(3, "VFlt", 4);
    second.module_name = "Plugin Two Floats";
    // Host types by parameter index; index 0 is the layer the effect sits on,
    // then F A C T D B P H L R I F.
    const json every_types = {0, 2, 3, 5, 6, 10, 4, 7, 12, 0, 11, 1, 2};
    *effects = json::array({{{"match_name", "XVNT Every Type"}, {"params", every_types}},
                            {{"match_name", "XVNT Two Floats"}, {"params", {0, 10, 10}}}});
    const double fractions[] = {0.1, 0.3,     1.3,      -0.7, 33.3, -12.345, 0.05, 29.97,
                                0.6, 2.0 / 3, 99.99999, 1e-4, -0.3, 32767.5, 0.15, 47.952};
    constexpr size_t kFractions = sizeof fractions / sizeof fractions[0];
    int32_t clip_id = 10;
    int32_t time = 0;
    for (const double rate : kClipRates) {
        vljw::ClipSpec& c = p.AddClip(++clip_id, 1);
        c.rate = rate;
        c.source_range = true;
        c.duration = 9000;
        c.in_point = 3;
        c.out_point = 1003;
        c.scale = 30;
        vljw::HostEffectFilter filter;
        vljw::HostEffectFilter floats;
        for (int n = 0; n < 4; ++n) {
            const auto at = [&](size_t i) { return fractions[(i + 3 * n + clip_id) % kFractions]; };
            const int32_t when = n * 331 + 7;
            const uint8_t byte = static_cast<uint8_t>(51 * n + clip_id);
            filter.entries.push_back(
                {when,
                 2,
                 {FilterParam::Fixed(at(0), 2), FilterParam::Angle(at(1) * 10, 3),
                  FilterParam::Color(255, byte, static_cast<uint8_t>(byte + 102), 153, 5),
                  FilterParam::PointXY(at(2) * 100, at(3) * 10, 6), FilterParam::Float(at(4), 10),
                  FilterParam::Boolean(n % 2, 4), FilterParam::Popup(1 + n, 7),
                  FilterParam::HandleId(1000 + n, 12), FilterParam::Layer(),
                  FilterParam::Rectangle(), FilterParam::Integer(n - 2, 1),
                  FilterParam::Fixed(at(5), 2)}});
            floats.entries.push_back(
                {when + 1, 3, {FilterParam::Float(at(6), 10), FilterParam::Float(-at(7), 10)}});
        }
        const int32_t length = static_cast<int32_t>(1000 * 100.0 / rate);
        p.Track("TRAK", 1).clips.push_back(
            {clip_id, time, time + length, vljw::WriteFilterSections({filter, floats})});
        time += std::min(length, 2000);
    }
    return p.Build();
}

// ---- the cases ----

class Projects {
public:
    // Example and fixture projects, with the manifests beside them.
    void AddCheckedIn() {
        std::vector<fs::path> files;
        for (const char* folder : {"examples", "tests"}) {
            const fs::path root = fs::path(VLM_SOURCE_DIR) / folder;
            for (const auto& entry : fs::recursive_directory_iterator(root)) {
                if (entry.is_regular_file() && entry.path().extension() == ".vlj")
                    files.push_back(entry.path());
            }
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            Project project{file.lexically_relative(VLM_SOURCE_DIR).string(), file.string(), {}};
            for (const char* manifest : {"media", "effects"}) {
                const fs::path beside = file.parent_path() / (std::string(manifest) + ".json");
                if (fs::exists(beside)) {
                    project.options.push_back("--" + std::string(manifest));
                    project.options.push_back(beside.string());
                }
            }
            list_.push_back(project);
        }
    }

    void AddGenerated(int version, uint64_t seed, bool double_byte) {
        vljgen::GeneratorOptions options;
        options.version = version;
        options.clips = 60;
        options.seed = seed;
        options.double_byte = double_byte;
        options.filter_percent = 50;
        const vljgen::GeneratedProject generated = vljgen::GenerateProject(options);
        const std::string name = "generated-v" + std::to_string(version) + "-seed" +
                                 std::to_string(seed) + (double_byte ? "-932" : "");
        Project project{name,
                        dir_.Write(name + ".vlj", generated.text),
                        {"--media", dir_.Write(name + ".media.json", generated.media_json),
                         "--effects", dir_.Write(name + ".effects.json", generated.effects_json)},
                        Expect::kImports};
        if (double_byte) project.options.insert(project.options.end(), {"--codepage", "932"});
        list_.push_back(project);
    }

    void AddMade(const std::string& name, const std::string& text, const json& media = nullptr,
                 const json& effects = nullptr) {
        Project project{name, dir_.Write(name + ".vlj", text), {}, Expect::kImportsQuietly};
        if (!media.is_null()) {
            project.options.push_back("--media");
            project.options.push_back(dir_.WriteJson(name + ".media.json", {{"media", media}}));
        }
        if (!effects.is_null()) {
            project.options.push_back("--effects");
            project.options.push_back(
                dir_.WriteJson(name + ".effects.json", {{"effects", effects}}));
        }
        list_.push_back(project);
    }

    // Verify once, import with the default background and with each colour of
    // the sweep.
    std::vector<Case> Cases() const {
        const std::vector<std::string> colours = BackgroundSweep();
        std::vector<Case> cases;
        for (const Project& p : list_) {
            auto args = [&](const char* command, const std::vector<std::string>& extra) {
                std::vector<std::string> a = {command, "--json"};
                a.insert(a.end(), extra.begin(), extra.end());
                a.insert(a.end(), p.options.begin(), p.options.end());
                a.push_back(p.file);
                return a;
            };
            cases.push_back({p.name + ", verify", args("verify", {})});
            cases.push_back({p.name + ", import", args("import", {}), p.expect});
            for (const std::string& colour : colours) {
                cases.push_back({p.name + ", import --background " + colour,
                                 args("import", {"--background", colour}), p.expect});
            }
            // Hosts that run the x87 unit at single precision and that round
            // toward zero on it, with the colour 0.60,0.85,0.05,0.30: the
            // plug-in computes in SSE2 registers and does not notice, nor
            // does the host's rounding.
            for (const char* word : {"0x007F", "0x0F7F"}) {
                cases.push_back(
                    {p.name + ", import --x87-control " + word + " --background " + colours[12],
                     args("import", {"--x87-control", word, "--background", colours[12]}),
                     p.expect});
            }
        }
        return cases;
    }

    size_t size() const { return list_.size(); }

private:
    vlm_test::TempDir dir_;
    std::vector<Project> list_;
};

// What is wrong with one case, empty when nothing.
std::string CheckCase(const Case& c) {
    const vlm_test::ZvhostRun native = vlm_windows::RunNative(c.args);
    const vlm_test::ZvhostRun wine = vlm_windows::RunWine(c.args);
    std::string problems = vlm_windows::RunDifferences(native, wine);
    if (c.expect != Expect::kAnything && !native.json.is_null()) {
        size_t layers = 0;
        for (const json& comp : native.json["compositions"]) layers += comp["layers"].size();
        if (native.json["result"] != 0 || layers == 0)
            problems += "\n  the native import failed or made no layer: " + native.err;
        if (c.expect == Expect::kImportsQuietly && !native.json["messages"].empty())
            problems += "\n  native messages: " + native.json["messages"].dump();
    }
    if (!wine.json.is_null()) {
        const json& violations = wine.json["violations"];
        if (!violations.is_array() || !violations.empty())
            problems += "\n  violations: " + violations.dump();
        for (const auto& [key, count] : wine.json["audit"].items()) {
            if (count != 0) problems += "\n  audit: " + key + " " + count.dump();
        }
    }
    return problems;
}

TEST(ParitySweep, EveryCaseGivesTheNativeDocumentToTheLastBit) {
    VLM_REQUIRE_WINE();
    Projects projects;
    projects.AddCheckedIn();
    for (uint64_t seed : {1, 2}) {
        projects.AddGenerated(5, seed, false);
        projects.AddGenerated(6, seed, false);
    }
    projects.AddGenerated(5, 3, true);
    projects.AddMade("colour-mattes", MatteProject());
    json media, effects;
    for (int version : {5, 6}) {
        const std::string text = RateProject(version, &media, &effects);
        projects.AddMade("clip-rates-v" + std::to_string(version), text, media,
                         version == 6 ? effects : json());
    }
    for (const auto& size : {std::pair<int32_t, int32_t>{721, 487},
                             {720, 486},
                             {720, 576},
                             {1440, 1024},
                             {333, 999}}) {
        const std::string text = FitProject(size.first, size.second, &media);
        projects.AddMade("fits-" + std::to_string(size.first) + "x" + std::to_string(size.second),
                         text, media);
    }
    {
        const std::string text = ParameterProject(&media, &effects);
        projects.AddMade("v6-parameters", text, media, effects);
    }

    const std::vector<Case> cases = projects.Cases();
    std::vector<std::string> problems(cases.size());
    std::atomic<size_t> next{0};
    const unsigned workers = std::max(2u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w) {
        threads.emplace_back([&] {
            for (size_t i = next++; i < cases.size(); i = next++) problems[i] = CheckCase(cases[i]);
        });
    }
    for (std::thread& t : threads) t.join();

    size_t failed = 0;
    std::string report;
    for (size_t i = 0; i < cases.size(); ++i) {
        if (problems[i].empty()) continue;
        if (++failed <= 25) report += "\n" + cases[i].label + ":" + problems[i];
    }
    if (failed > 25) report += "\n... and " + std::to_string(failed - 25) + " more cases";
    EXPECT_EQ(failed, 0u) << failed << " of " << cases.size() << " cases fail (" << projects.size()
                          << " projects)" << report;
    std::printf("parity sweep: %zu cases over %zu projects, %u workers\n", cases.size(),
                projects.size(), workers);
}

}  // namespace
