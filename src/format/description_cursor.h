// The three moving pointers of one description-driven read.
#pragma once

#include <cstdint>

namespace vlm {

struct StructSpec {
    uint8_t* dest = nullptr;        // where the next unit is stored
    const char* format = nullptr;   // the next letter of the format description
    const int32_t* packing = nullptr;  // the next entry of the packing description

    StructSpec() = default;
    StructSpec(void* record, const char* format_description, const int32_t* packing_description)
        : dest(static_cast<uint8_t*>(record)), format(format_description),
          packing(packing_description) {}
};

}  // namespace vlm
