// Making footage-table keys, shared by the footage and layer steps.
#pragma once

#include "model/importer_types.h"
#include "zelvane/zelvcore1.h"

namespace vlm {

// A key for the whole file at path (layer ID -2), or the host's error when
// the copy of the path fails: a key without its path would match no clip.
inline ZvErr MakeFootageKey(const char* path, FootageKey* out) {
    FootageKey key;
    const ZvErr err = U_CopyString(path, kPathSize, key.path);
    if (err != kZvErrNone) return err;
    key.layer_id = -2;
    *out = key;
    return kZvErrNone;
}

}  // namespace vlm
