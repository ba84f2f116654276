// A small version-6 project whose texts are given in the code page under test:
// a file in a bin, and a colour matte with a title, on one video track, and a
// timeline marker. The tests of names in a code page build it with their own
// texts.
#pragma once

#include <array>
#include <string>

namespace vlm_test {

struct ProjectNames {
    std::string file;                   // the file's name, under C:\Shoot\ (the clip's footage)
    std::string folder;                 // the bin that holds the clip
    std::string title;                  // the matte clip's title: the name of its solid and layer
    std::array<std::string, 4> marker;  // the timeline marker's texts
};

// The project file's bytes.
std::string NamedProject(const ProjectNames& names);

}  // namespace vlm_test
