// Temporary files and folders for tests, removed when the owner goes.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vlm_test {

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes out of scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // The path of a file of that name inside the folder (not created).
    std::string Path(const std::string& name) const;
    // Writes a file of that name with the given bytes and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const;
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    // Writes the JSON document (for --media, --effects) and returns its path.
    std::string WriteJson(const std::string& name, const nlohmann::json& doc) const;

private:
    std::string path_;
};

// A temporary file with the given bytes that lives as long as the object.
class TempFile {
public:
    explicit TempFile(const std::string& bytes, const std::string& name = "file.vlj");
    const std::string& path() const { return path_; }

private:
    TempDir dir_;
    std::string path_;
};

// Reads a whole file; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

}  // namespace vlm_test
