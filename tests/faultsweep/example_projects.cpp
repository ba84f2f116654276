/*
 * Walks the examples directory and turns each .vlj file into a test project: its path, a name
 * usable in test output and a host configuration. The configuration is gathered from the JSON
 * files in the project's own folder, so projects that share a folder share it. If the directory
 * does not exist, the list is empty.
 */
#include "example_projects.h"

#include <algorithm>
#include <fstream>

namespace vlm_sweep {
namespace {

namespace fs = std::filesystem;

// A missing file gives null and malformed text a discarded value. Neither is an object, so the
// caller's is_object check covers both without an exception.
nlohmann::json ReadJson(const fs::path& path) {
    std::ifstream in(path);
    if (!in) return nullptr;
    return nlohmann::json::parse(in, nullptr, false);
}

// "v6/effects_project.vlj" becomes "v6_effects_project": GoogleTest accepts only letters, digits
// and underscores in parameter names.
std::string TestName(const fs::path& file) {
    std::string text = fs::relative(file, VLM_EXAMPLES_DIR).replace_extension().generic_string();
    for (char& c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return text;
}

}  // namespace

std::vector<ExampleProject> FindExampleProjects() {
    std::vector<ExampleProject> projects;
    std::error_code ec;
    if (!fs::is_directory(VLM_EXAMPLES_DIR, ec)) return projects;
    for (const auto& entry : fs::recursive_directory_iterator(VLM_EXAMPLES_DIR, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".vlj") continue;
        ExampleProject project;
        project.file = entry.path();
        project.name = TestName(entry.path());
        project.config = nlohmann::json::object();
        const fs::path dir = entry.path().parent_path();
        nlohmann::json media = ReadJson(dir / "media.json");
        if (media.is_object() && media.contains("media")) project.config["media"] = media["media"];
        nlohmann::json effects = ReadJson(dir / "effects.json");
        if (effects.is_object() && effects.contains("effects")) {
            project.config["effects"] = effects["effects"];
        }
        projects.push_back(std::move(project));
    }
    // Directory iteration has no specified order; sorting keeps the tests in the same order on
    // every machine.
    std::sort(projects.begin(), projects.end(),
              [](const ExampleProject& a, const ExampleProject& b) { return a.file < b.file; });
    return projects;
}

}  // namespace vlm_sweep
