// The JSON document of the host project and its bookkeeping.
#pragma once

#include <string>

#include "host_state.h"

namespace zvh {

std::string DocumentJson(const HostState& state);
// The writer that large projects use, whatever the project's size.
std::string CompactDocumentJson(const HostState& state);
std::string CallLogJson(const HostState& state);

}  // namespace zvh
