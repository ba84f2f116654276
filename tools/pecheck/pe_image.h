// What a PE file says about itself: machine and kind, exports, imports and
// resources, read with every offset checked against the file's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pecheck {

constexpr uint16_t kMachineI386 = 0x014C;
constexpr uint16_t kOptionalMagicPe32 = 0x010B;
constexpr uint16_t kCharacteristicDll = 0x2000;
constexpr uint32_t kResourceTypeVersion = 16;

// A resource type or name: a number, or a text when `named`.
struct ResourceId {
    bool named = false;
    uint32_t number = 0;
    std::string text;

    bool Is(uint32_t value) const { return !named && number == value; }
    bool Is(const std::string& value) const { return named && text == value; }
    std::string Describe() const { return named ? '"' + text + '"' : std::to_string(number); }
};

struct Resource {
    ResourceId type;
    ResourceId name;
    uint32_t language = 0;
    std::vector<uint8_t> data;
};

struct Import {
    std::string dll;
    std::vector<std::string> functions;  // by name; "#N" for an import by ordinal
};

struct PeImage {
    uint16_t machine = 0;
    uint16_t characteristics = 0;
    uint16_t optional_magic = 0;
    std::string export_dll_name;
    uint32_t export_function_count = 0;  // every exported address, named or not
    std::vector<std::string> export_names;
    std::vector<Import> imports;
    std::vector<Resource> resources;

    const Resource* FindResource(const ResourceId& type, uint32_t name, uint32_t language) const;
};

// Reads a PE image; false with a reason in `error` when it is not one or is
// damaged.
bool ParsePeImage(const std::vector<uint8_t>& file, PeImage& out, std::string& error);

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);

}  // namespace pecheck
