// The run-time descriptions of a host-effect filter's "ZVSD" record, built
// from its keyframe descriptor.
#pragma once

#include "zelvane/zv_types.h"

namespace vlm {

class DescriptionBuilder;
class OwnedKeyframeDescriptor;
class SuiteSet;

// Appends the header, then per entry its head and per parameter its head and
// its type's value piece; an entry with fewer parameters than the first is
// widened to the first entry's size. Results: 0; 1 (nothing shown) for a type
// without a value format or a description that does not fit the builder; 3
// without a builder or entries; a host error from locking the codes.
ZvErr BuildKeyframeDataDescription(const SuiteSet& suites,
                                   const OwnedKeyframeDescriptor& descriptor,
                                   DescriptionBuilder* builder);

}  // namespace vlm
