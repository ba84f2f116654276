// The floor of the benchmark: the least that any reader of a project file
// must do, written apart from the plug-in's reader. One read of the whole
// file, every section tag found (a '[' at a line start and the name up to its
// ']'), every value converted with std::from_chars (the items of a value line,
// after its '=' when it has one, split at ','); texts are only measured.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vlmfloor {

struct FloorCounts {
    uint64_t lines = 0;
    uint64_t tags = 0;
    uint64_t numbers = 0;  // items converted to a number
    uint64_t texts = 0;    // items that are no number
    uint64_t sum = 0;      // of the tag codes, numbers and text lengths: keeps the work
};

// Every tag and every value of the image.
FloorCounts FloorParse(const char* data, size_t size);

// The whole file in one read(2) of its size (more only if the file grew);
// false with *error set when it cannot be read.
bool FloorRead(const std::string& path, std::string* bytes, std::string* error);

}  // namespace vlmfloor
