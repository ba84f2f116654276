// Four-character codes: first character in the most significant byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vlm {

// Packs up to four characters; a shorter name is padded with zero bytes.
constexpr uint32_t PackFourCC(const char* name, size_t length) {
    uint32_t code = 0;
    for (size_t i = 0; i < 4; ++i) {
        uint32_t byte = (i < length) ? static_cast<uint8_t>(name[i]) : 0u;
        code = (code << 8) | byte;
    }
    return code;
}

// For literals: FourCC("HEAD"), FourCC("TS1").
template <size_t N>
constexpr uint32_t FourCC(const char (&name)[N]) {
    return PackFourCC(name, N - 1 < 4 ? N - 1 : 4);
}

}  // namespace vlm
