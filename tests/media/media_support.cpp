/*
 * Builds small test projects in memory, finds out from zvhost itself whether it can probe media,
 * and looks up entries in its JSON report by path. The lookups return pointers into the document
 * passed in, so it must outlive them.
 */
#include "media_support.h"

#include "project_builder.h"
#include "temp_files.h"
#include "test_media.h"
#include "zvhost_runner.h"

namespace vlm_media {

std::string ProjectNaming(const std::vector<NamedFile>& files, const std::string& platform) {
    vljw::ProjectBuilder p(5, platform);
    p.Settings(30, 720, 480, 30);
    int32_t start = 0;
    int32_t sound_start = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const NamedFile& file = files[i];
        const int32_t id = static_cast<int32_t>(i + 1);
        const int32_t clip_id = 100 + id;
        vljw::FileSpec& f = p.AddFile(id, file.sound ? "WAVE" : "AVI ", file.sound ? 2 : 1);
        f.file_name = file.path;
        f.volume_name = file.volume;
        vljw::ClipSpec& c = p.AddClip(clip_id, id);
        c.in_point = 0;
        c.out_point = 30;
        c.duration = file.duration;
        c.source_range = true;
        p.AddBinItem(clip_id, "clip " + std::to_string(id));
        // Pictures and sounds advance separate positions: picture, sound, picture gives 0-30 and
        // 30-60 on track 1, and 0-30 on track 4.
        int32_t& at = file.sound ? sound_start : start;
        p.Track("TRAK", file.sound ? 4 : 1).clips.push_back({clip_id, at, at + 30, ""});
        at += 30;
    }
    return p.Build();
}

bool ZvhostCanProbe() {
    // zvhost runs at the first call only; later calls reuse the answer.
    static const bool can = [] {
        vlm_test::TempDir dir;
        const std::string project = dir.Write("p.vlj", "not a project");
        const vlm_test::ZvhostRun run =
            vlm_test::RunZvhost({"import", "--json", "--media-root", dir.path(), project});
        // The text is no project, so only the refusal message counts; another failure still reads
        // as able to probe.
        return run.err.find("not supported in this build") == std::string::npos;
    }();
    return can;
}

namespace {

const nlohmann::json* ByPath(const nlohmann::json& doc, const char* list, const std::string& path) {
    // Indexing a const document by a missing key is undefined, so report is tested first; list
    // must be a key in it.
    if (!doc.contains("report")) return nullptr;
    for (const nlohmann::json& entry : doc["report"][list]) {
        if (entry.value("path", "") == path) return &entry;
    }
    return nullptr;
}

}  // namespace

const nlohmann::json* Found(const nlohmann::json& doc, const std::string& path) {
    return ByPath(doc, "found", path);
}

const nlohmann::json* Placeholder(const nlohmann::json& doc, const std::string& path) {
    return ByPath(doc, "placeholders", path);
}

nlohmann::json Ratio(int64_t num, int64_t den) { return {{"num", num}, {"den", den}}; }
nlohmann::json Time(int64_t value, int64_t scale) { return {{"value", value}, {"scale", scale}}; }

}  // namespace vlm_media
