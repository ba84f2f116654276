// Solid layers for the media that the editor generates and for its plug-in
// files: colour, size and the layer flags of a generated picture.
#include "builder/solids.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "format/file_types.h"
#include "model/vlm_importer.h"
#include "services/verification.h"

namespace vlm {

namespace {

// Each double operation must round to double precision, as the 64-bit build
// does: kept at the x87 unit's 64 bits, 0.6 * 255 stays below 153 and the
// byte comes out one less. The 32-bit build computes in SSE2 registers
// (cmake/toolchain-mingw-i686.cmake); a build without that stops here.
static_assert(FLT_EVAL_METHOD == 0,
              "floating point must be evaluated in the precision of its type");

uint8_t ComponentToByte(double component) {
    // Truncated toward zero; a host colour outside 0..1 is held to the range.
    if (!(component > 0.0)) return 0;  // also NaN
    if (component >= 1.0) return 255;
    return static_cast<uint8_t>(component * 255.0);
}

double ByteToComponent(uint8_t byte) { return byte / 255.0; }

// right - left or bottom - top, when it is a usable frame extent.
bool RectExtent(int32_t low, int32_t high, int32_t* out) {
    const int64_t extent = static_cast<int64_t>(high) - low;
    if (extent <= 0 || extent > std::numeric_limits<int32_t>::max()) return false;
    *out = static_cast<int32_t>(extent);
    return true;
}

}  // namespace

void ColorToMatte(const ZvColor& color, uint8_t argb[4]) {
    argb[0] = ComponentToByte(color.alpha);
    argb[1] = ComponentToByte(color.red);
    argb[2] = ComponentToByte(color.green);
    argb[3] = ComponentToByte(color.blue);
}

ZvColor MatteToColor(const uint8_t argb[4]) {
    return {ByteToComponent(argb[0]), ByteToComponent(argb[1]), ByteToComponent(argb[2]),
            ByteToComponent(argb[3])};
}

ZvErr Vlm_Importer::UpdateSolidDimensionsForColorMattes(const FileEntry* entry, int32_t* width,
                                                        int32_t* height) {
    if (entry == nullptr || width == nullptr || height == nullptr) {
        VLM_REPORT_INVALID(
            "Velmora Import:UpdateSolidDimensionsForColorMattes: invalid parameter.");
        return kZvErrBadParameter;
    }
    uint32_t type = 0;
    ZvErr err = GetFileFileType(entry->file, &type);
    if (err != kZvErrNone) return err;
    if (type == kTypeColorMatte || type == kTypeTitle || type == kTypeBlack) {
        // An empty or inverted rectangle gives no frame: the solid keeps the
        // size it came with (the timeline's).
        int32_t w = 0;
        int32_t h = 0;
        const int32_t* rect = entry->data.rect;  // left, top, right, bottom
        if (RectExtent(rect[0], rect[2], &w) && RectExtent(rect[1], rect[3], &h)) {
            *width = w;
            *height = h;
        }
    }
    return kZvErrNone;
}

}  // namespace vlm
