// Small project texts for the shell's tests: a header, and the fewest
// sections that let a project import into an empty composition.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace vlm_test {

constexpr int32_t kEndOfData = -39;

// Lines joined with CR LF, the project files' line end.
inline std::string CrLf(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

inline std::string HeadSection(int32_t version, const std::string& platform = "PWIN") {
    return CrLf({"[HEAD]", "FileCode=VLMP", "Version=" + std::to_string(version), "Build=96",
                 "Platform=" + platform});
}

// Project settings (timebase 30) and video settings (720 x 480 at 30).
inline std::string SettingsSections() {
    std::string table = "Table=0";
    for (int i = 1; i < 256; ++i) table += ",0";
    return CrLf({"[PTYP]",       "Mode=1",      "Editing=0",     "Preset=none", "AudioRate=48000",
                 "Timebase=30",  "Fields=0",    "Deinterlace=0", "Render=0",    "Preview=0",
                 "Quality=100",  "Optimize=0",  "Safe=0",        "Scale=0",     "[PVID]",
                 "Compressor=0", "Codec=none",  "Width=720",     "Height=480",  "Depth=24",
                 "FrameRate=30", "Quality=100", "KeyFrames=0",   "DataRate=0",  "Recompress=0",
                 "Gamma=100",    "Aspect=0",    "Reserved=0",    table});
}

// A project with no files, clips or tracks: it imports into an empty
// composition named after the file.
inline std::string EmptyProject(int32_t version) {
    return HeadSection(version) + SettingsSections();
}

}  // namespace vlm_test
