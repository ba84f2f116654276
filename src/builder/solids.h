// Colour conversions between the host's colour and the editor's matte bytes.
#pragma once

#include <cstdint>

#include "zelvane/zv_types.h"

namespace vlm {

// Alpha, red, green, blue: each component times 255, truncated.
void ColorToMatte(const ZvColor& color, uint8_t argb[4]);
// Each byte divided by 255.
ZvColor MatteToColor(const uint8_t argb[4]);

}  // namespace vlm
