// What the media tests share: a project that names files by the paths of
// another machine, the checks that decide whether a test can run, and the
// report's entries by path.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "test_media.h"

namespace vlm_media {

struct NamedFile {
    std::string path;       // as the project names it: "C:\\Footage\\ntsc.mov"
    bool sound = false;     // a sound file on an audio track
    int32_t duration = 60;  // the clip's footage duration at 30 units per second
    std::string volume;     // the folder part that Mac projects keep apart: "Disk:Media:"
};

// A version-5 Windows project, 720 x 480 at 30 fps: one clip of a second per
// file, one after another on video track 1 (sound on track 4), each in the bin.
std::string ProjectNaming(const std::vector<NamedFile>& files,
                          const std::string& platform = "PWIN");

// Whether the zvhost under test can probe media: the native build can, the
// Windows build cannot (it says so and exits with 2).
bool ZvhostCanProbe();

// The entries of report.found / report.placeholders whose path is path; null when none.
const nlohmann::json* Found(const nlohmann::json& doc, const std::string& path);
const nlohmann::json* Placeholder(const nlohmann::json& doc, const std::string& path);

nlohmann::json Ratio(int64_t num, int64_t den);
nlohmann::json Time(int64_t value, int64_t scale);

}  // namespace vlm_media

// Real media needs ffmpeg to write it; CI installs it (scripts/test.d/00-packages.sh).
#define VLM_NEED_FFMPEG()                                                                      \
    do {                                                                                       \
        if (!vlm_test::HaveProgram("ffmpeg"))                                                  \
            GTEST_SKIP() << "ffmpeg is not installed (apt-get install ffmpeg): no real media " \
                            "to test with";                                                    \
    } while (0)

#define VLM_NEED_PROBING()                                                              \
    do {                                                                                \
        if (!vlm_media::ZvhostCanProbe())                                               \
            GTEST_SKIP() << "this zvhost is built without media probing (the Windows "  \
                            "build): --media-root and --map are refused, as tested in " \
                            "WithoutProbing.MediaOptionsExitWithTwo";                   \
    } while (0)
