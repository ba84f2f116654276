// The version resource of a module: its fixed numbers and its texts.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pecheck {

struct VersionInfo {
    uint32_t file_version_ms = 0;
    uint32_t file_version_ls = 0;
    uint32_t product_version_ms = 0;
    uint32_t product_version_ls = 0;
    uint32_t file_os = 0;
    uint32_t file_type = 0;
    // Texts by table ("040904E4": language 1033, code page 1252) and key.
    std::map<std::string, std::map<std::string, std::string>> strings;
    std::vector<uint32_t> translations;  // language in the low 16 bits, code page in the high
};

// "1.0.96.15" from the two halves of a fixed version.
std::string VersionText(uint32_t ms, uint32_t ls);

bool ParseVersionInfo(const std::vector<uint8_t>& bytes, VersionInfo& out, std::string& error);

}  // namespace pecheck
