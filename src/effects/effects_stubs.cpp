// Placeholders until version 6 lands; each is removed as it is implemented.
#include "model/importer_versions.h"

namespace vlm {

Vlm_Importer* NewImporter6(const SuiteSet*, uint32_t) { return nullptr; }

}  // namespace vlm
