/*
 * Builds a fixed set of small project texts in memory and hands each back with a file name. Two
 * builders do the work: one fills a project with media, clips, nested bins, tracks and markers for
 * a given version and platform, the other makes a version-6 project whose one placement carries a
 * chain of filters. The ids tie the parts together: a clip names a file's id, and bins and tracks
 * name a clip's id. A changed id must therefore be changed wherever it is used.
 */
#include "harness/seed_projects.h"

#include "harness/filter_text.h"
#include "project_builder.h"

namespace vlmh {
namespace {

using vljw::ProjectBuilder;

// Footage, a colour matte, a title and a sound file, with bins and markers.
ProjectBuilder Mixed(int version, const std::string& platform) {
    ProjectBuilder p(version, platform);
    p.Settings(30, 720, 480, 30);
    // Each reference from AddFile is filled before the next AddFile call, so nothing here relies
    // on an earlier reference staying valid.
    auto& clip_file = p.AddFile(1, "AVI ", 1);
    clip_file.file_name = "C:\\Media\\clip.avi";
    clip_file.volume_name = "Media";
    auto& matte = p.AddFile(2, "COLR", 1);
    matte.file_name = "Color Matte";
    matte.type_data = {255, 0, 0, 255};
    matte.frame = {0, 0, 320, 240};
    auto& title = p.AddFile(3, "Ttl5", 1);
    title.file_name = "Title";
    auto& sound = p.AddFile(4, "WAVE", 2);
    sound.file_name = "C:\\Media\\music.wav";
    auto& still = p.AddFile(5, "LYRD", 1);
    still.file_name = "C:\\Media\\still.psd";
    still.type_data[8] = 0;
    still.type_data[11] = 2;

    auto& c1 = p.AddClip(10, 1);
    c1.in_point = 30;
    c1.out_point = 200;
    c1.source_range = true;
    c1.duration = 600;
    c1.markers[0] = 45;
    c1.rate = 50.0;
    // This count matches the two times given to AddClipMarkers for the same clip id, so change
    // both together.
    c1.extra_marker_count = 2;
    p.AddClipMarkers(10, {60, 90});
    auto& c2 = p.AddClip(11, 2);
    c2.title = "Red";
    auto& c3 = p.AddClip(12, 3);
    c3.aspect_lock = 1;
    auto& c4 = p.AddClip(13, 4);
    c4.duration = 1800;
    auto& c5 = p.AddClip(14, 5);
    c5.direction = 1;

    auto& bin = p.AddFolder("Footage");
    bin.children.push_back({10, 0, "clip", {"note"}, {}});
    // The inner bin is filled completely before it is pushed, because push_back stores a copy and
    // later changes to the local would be lost.
    vljw::BinItemSpec inner;
    inner.folder_mark = 1;
    inner.name = "Inner";
    inner.children.push_back({14, 0, "still", {}, {}});
    bin.children.push_back(inner);
    p.AddBinItem(11, "matte");
    p.AddBinItem(12, "title");
    p.AddBinItem(13, "music");

    // The 170 is the clip's own range, out point 200 less in point 30, and the matte on the same
    // track starts where this placement ends.
    p.Track("TRAK", 1).clips.push_back({10, 0, 170, ""});
    p.Track("TRAK", 1).clips.push_back({11, 170, 300, ""});
    p.Track("TRAK", 3).clips.push_back({12, 0, 90, ""});
    p.Track("TRAK", 4).clips.push_back({13, 0, 300, ""});
    p.Track("TRKA", 3).clips.push_back({13, 10, 200, ""});
    p.Track("TRKS", 1).clips.push_back({14, 30, 120, ""});
    p.NumberedTimelineMarkers()[0].time = 15;
    p.AddTimelineMarker(240);
    return p;
}

// A version-6 project whose clip carries host-effect filters of every type
// that has a value, one that is not a host effect, and a missing effect.
ProjectBuilder Effects(const std::string& letters, int entries) {
    ProjectBuilder p(6);
    p.Settings(30, 640, 480, 30);
    auto& clip_file = p.AddFile(1, "AVI ", 1);
    clip_file.file_name = "C:\\Media\\clip.avi";
    auto& blur = p.AddFile(2, "VFlt", 1);
    blur.module_name = "Plugin Gaussian Blur";
    auto& missing = p.AddFile(3, "VFlt", 1);
    missing.module_name = "Plugin Nowhere";
    auto& c = p.AddClip(10, 1);
    c.duration = 600;
    c.in_point = 0;
    c.out_point = 300;
    p.AddBinItem(10, "clip");

    vlmh::HostEffectFilter f;
    f.file_id = 2;
    f.letters = letters;
    f.times.clear();
    // Times are 30 apart: three entries give 0, 30 and 60, and one entry gives just 0.
    for (int i = 0; i < entries; ++i) f.times.push_back(i * 30);
    // Copied after the letters and times are set, so the second filter differs from the first in
    // its file id alone.
    vlmh::HostEffectFilter gone = f;
    gone.file_id = 3;
    std::string filters = vlmh::FilterListSections({f});
    filters += vlmh::OtherFilterSections() + vlmh::HostEffectFilterSections(gone);
    p.Track("TRAK", 1).clips.push_back({10, 0, 300, filters});
    return p;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> SeedProjects() {
    std::vector<std::pair<std::string, std::string>> seeds;
    seeds.emplace_back("w-mixed-v5.vlj", Mixed(5, "PWIN").Build());
    seeds.emplace_back("w-mixed-v5-mac.vlj", Mixed(5, "PMAC").Build());
    seeds.emplace_back("w-mixed-v6.vlj", Mixed(6, "PWIN").Build());
    seeds.emplace_back("w-mixed-v6-mac.vlj", Mixed(6, "PMAC").Build());
    {
        // The body is written as version 5 and the header's version is then changed to 6, which
        // must happen before Build makes the text.
        ProjectBuilder p = Mixed(5, "PWIN");
        p.SetHeaderVersion(6);
        seeds.emplace_back("w-mixed-header6.vlj", p.Build());
    }
    // Eleven parameter letters with three times each; the next two seeds cut this down to a single
    // parameter at a single time, and to one letter repeated at two times.
    seeds.emplace_back("w-effects-all-types.vlj", Effects("IFABCTPDHLR", 3).Build());
    seeds.emplace_back("w-effects-one.vlj", Effects("F", 1).Build());
    seeds.emplace_back("w-effects-colour.vlj", Effects("CC", 2).Build());
    return seeds;
}

}  // namespace vlmh
