// The benchmarks of one project file: the floor, the whole import, and the
// import phase by phase.
#pragma once

#include <cstdint>
#include <string>

namespace vlmbench {

struct ProjectCase {
    std::string label;  // "v5/5000"
    std::string path;
    std::string config;  // host configuration (media, effects, code page)
    std::string bytes;   // the file, read once (not for the memory measurement)
    int64_t file_bytes = 0;
};

void RegisterCases(const ProjectCase& project);

// One whole import in this process; prints the file size and the peak
// resident memory before and after as one JSON line. The exit status.
int MeasurePeakMemory(const ProjectCase& project);

}  // namespace vlmbench
