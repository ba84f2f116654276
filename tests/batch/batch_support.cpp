#include "batch_support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "project_generator.h"
#include "temp_files.h"

namespace fs = std::filesystem;

namespace batch_test {

bool WindowsZvhost() {
    const char* cmd = std::getenv("VLM_ZVHOST_CMD");
    return cmd != nullptr && *cmd != '\0';
}

vlm_test::ZvhostRun RunBatch(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"batch"};
    all.insert(all.end(), args.begin(), args.end());
    return vlm_test::RunZvhost(all);
}

std::vector<json> ReadJsonLines(const std::string& path) {
    std::vector<json> lines;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) lines.push_back(json::parse(line));
    }
    return lines;
}

std::vector<std::vector<std::string>> ReadCsv(const std::string& path) {
    const std::string text = vlm_test::ReadFileBytes(path);
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false, any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
            any = true;
        } else if (c == '\n') {
            row.push_back(field);
            rows.push_back(row);
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    if (any) {
        row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::u8path(path).parent_path());
    std::ofstream out(fs::u8path(path), std::ios::binary);
    out << bytes;
}

std::vector<std::string> FilesEndingWith(const std::string& dir, const std::string& suffix) {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string name = e.path().u8string();
        if (name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            found.push_back(fs::relative(e.path(), dir).u8string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string GeneratedProject(int version, int clips, uint64_t seed) {
    vljgen::GeneratorOptions o;
    o.version = version;
    o.clips = clips;
    o.seed = seed;
    return vljgen::GenerateProject(o).text;
}

json Stable(json line) {
    line.erase("time_s");
    line.erase("peak_memory_kb");
    return line;
}

}  // namespace batch_test
