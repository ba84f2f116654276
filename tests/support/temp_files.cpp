/*
 * Creates a uniquely named folder for each TempDir and writes test files into it, with every Write
 * form ending in the one that takes a string. TempFile owns a TempDir, so its single file goes
 * when that folder is removed.
 */
#include "temp_files.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace vlm_test {
namespace fs = std::filesystem;

TempDir::TempDir() {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::ostringstream name;
        name << "vlm_test_" << random() << "_" << counter++;
        fs::path candidate = base / name.str();
        std::error_code ec;
        // True only when this call made the folder. A name that already exists gives false, and
        // the next attempt draws a new one.
        if (fs::create_directory(candidate, ec)) {
            path_ = candidate.string();
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form reports a failed removal without throwing, which matters in a
    // destructor.
    fs::remove_all(path_, ec);
}

std::string TempDir::Path(const std::string& name) const {
    return (fs::path(path_) / name).string();
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
    const std::string file = Path(name);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file);
    return file;
}

std::string TempDir::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    return Write(name, std::string(bytes.begin(), bytes.end()));
}

std::string TempDir::WriteJson(const std::string& name, const nlohmann::json& doc) const {
    return Write(name, doc.dump(2));
}

// dir_ is declared before path_ in the class, so the folder exists by the time Write() runs here.
TempFile::TempFile(const std::string& bytes, const std::string& name)
    : path_(dir_.Write(name, bytes)) {}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace vlm_test
