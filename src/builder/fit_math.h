// The arithmetic of fitting a layer's picture to its composition.
#pragma once

#include <cstdint>

#include "zelvane/zv_types.h"

namespace vlm {

// Where a layer of a layered image document lies in the document; all zero
// for every other layer.
struct LayeredPlacement {
    int32_t doc_width = 0;
    int32_t doc_height = 0;
    int32_t left = 0;
    int32_t top = 0;
};

struct FitInput {
    int32_t comp_width = 0;
    int32_t comp_height = 0;
    ZvRatio comp_aspect{1, 1};
    int32_t source_width = 0;
    int32_t source_height = 0;
    ZvRatio source_aspect{1, 1};
    LayeredPlacement placement;
    bool lock_aspect = false;
};

struct FitResult {
    bool scale = false;  // false: the layer is left as it is
    double sx = 0.0;
    double sy = 0.0;
    bool place = false;  // the position is set to x, y
    double x = 0.0;
    double y = 0.0;
};

// A pixel aspect ratio as a number; false when it is not a usable ratio.
inline bool AspectValue(const ZvRatio& ratio, double* out) {
    if (ratio.den == 0 || ratio.num <= 0) return false;
    *out = static_cast<double>(ratio.num) / static_cast<double>(ratio.den);
    return true;
}

// Scale factors that make the source (or, for a document layer, the whole
// document) fill the composition; pixel aspects enter the horizontal factor
// only. No frame size divides unless it is positive.
inline FitResult ComputeFit(const FitInput& in) {
    FitResult r;
    double pc = 1.0;
    if (!AspectValue(in.comp_aspect, &pc)) pc = 1.0;
    double ps = pc;
    if (!AspectValue(in.source_aspect, &ps)) ps = pc;

    const LayeredPlacement& p = in.placement;
    const bool document = (p.doc_width != 0 && p.doc_height != 0);
    const int32_t w = document ? p.doc_width : in.source_width;
    const int32_t h = document ? p.doc_height : in.source_height;
    if (w <= 0 || h <= 0 || in.comp_width <= 0 || in.comp_height <= 0) return r;
    if (w == in.comp_width && h == in.comp_height) return r;
    double sx = (pc * in.comp_width) / (ps * w);
    double sy = static_cast<double>(in.comp_height) / h;
    if (in.lock_aspect) sx = sy = (sx < sy ? sx : sy);
    if (sx == 0.0 || sy == 0.0) return r;
    r.scale = true;
    r.sx = sx;
    r.sy = sy;
    if (p.left != 0 || p.top != 0) {
        const double left = static_cast<double>(static_cast<int64_t>(p.left * sx));
        const double top = static_cast<double>(static_cast<int64_t>(p.top * sy));
        r.place = true;
        r.x = (in.comp_width / 2) - p.doc_width * sx / 2 + in.source_width * sx / 2 + left;
        r.y = (in.comp_height / 2) - p.doc_height * sy / 2 + in.source_height * sy / 2 + top;
    }
    return r;
}

}  // namespace vlm
