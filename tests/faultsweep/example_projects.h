// The example projects and the host configuration that each brings along
// (media.json and effects.json beside the project file).
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

namespace vlm_sweep {

struct ExampleProject {
    std::filesystem::path file;
    nlohmann::json config;  // "media" and "effects", as ZVSUB_Reset takes them
    std::string name;       // for test names: letters, digits and '_'
};

// Test output names the project rather than dumping its bytes.
inline void PrintTo(const ExampleProject& project, std::ostream* out) { *out << project.name; }

// Every examples/**/*.vlj, sorted by path.
std::vector<ExampleProject> FindExampleProjects();

}  // namespace vlm_sweep
