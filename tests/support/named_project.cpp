/*
 * Describes a project to ProjectBuilder piece by piece and returns the bytes it builds. The
 * caller's texts go in unchanged, with no conversion of their encoding, and all other values are
 * fixed so that only the names vary between tests.
 */
#include "named_project.h"

#include "project_builder.h"

namespace vlm_test {

std::string NamedProject(const ProjectNames& names) {
    vljw::ProjectBuilder p(6);
    p.Settings(30, 720, 480, 30);
    p.AddFile(1, "AVI ", 1).file_name = "C:\\Shoot\\" + names.file;
    vljw::ClipSpec& clip = p.AddClip(10, 1);
    clip.in_point = 0;
    clip.out_point = 30;
    clip.duration = 60;
    clip.source_range = true;
    vljw::FileSpec& matte = p.AddFile(2, "COLR", 1);
    matte.type_data = {255, 0, 0, 255};
    matte.frame = {0, 0, 720, 480};
    vljw::ClipSpec& titled = p.AddClip(20, 2);
    titled.in_point = 0;
    titled.out_point = 30;
    titled.title = names.title;
    p.AddFolder(names.folder).children.push_back({10, 0, "clip", {}, {}});
    // The two clips lie end to end, clip 10 from 0 to 30 and clip 20 from 30 to 60, each as long
    // as its in and out points span.
    p.Track("TRAK", 1).clips.push_back({10, 0, 30, ""});
    p.Track("TRAK", 1).clips.push_back({20, 30, 60, ""});
    p.AddTimelineMarker(15).texts = {names.marker[0], names.marker[1], names.marker[2],
                                     names.marker[3]};
    return p.Build();
}

}  // namespace vlm_test
