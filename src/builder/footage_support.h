// Making footage-table keys, shared by the footage and layer steps.
#pragma once

#include "zelvane/zelvcore1.h"
#include "model/importer_types.h"

namespace vlm {

// A key for the whole file at path (layer ID -2).
inline FootageKey MakeFootageKey(const char* path) {
    FootageKey key;
    U_CopyString(path, kPathSize, key.path);
    key.layer_id = -2;
    return key;
}

}  // namespace vlm
