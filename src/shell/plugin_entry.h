// The shut-down hook that the entry point registers; GPMain_VelmoraImport
// itself is declared in zelvane/zv_entry.h.
#pragma once

#include "zelvane/zv_types.h"

namespace vlm {

// Disposes of the registered string table and forgets it.
ZvErr ZVCALL ShutdownPlugin();

}  // namespace vlm
