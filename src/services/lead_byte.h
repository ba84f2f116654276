// The double-byte lead-byte test of the system's ANSI code page, apart from
// the suite set that caches it and the reader that walks text with it.
#pragma once

#include <cstdint>

namespace vlm {

// True when byte starts a two-byte character of the ANSI code page.
bool IsLeadByte(uint8_t byte);

}  // namespace vlm
