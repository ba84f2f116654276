// Makers of the two importer versions; null when memory runs out.
#pragma once

#include <cstdint>

namespace vlm {

class SuiteSet;
class Vlm_Importer;

Vlm_Importer* NewImporter5(const SuiteSet* suites, uint32_t platform);
Vlm_Importer* NewImporter6(const SuiteSet* suites, uint32_t platform);

}  // namespace vlm
