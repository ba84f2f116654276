// The JSON document of the host project and its bookkeeping.
#pragma once

#include <string>

#include "host_state.h"

namespace zvh {

std::string DocumentJson(const HostState& state);
std::string CallLogJson(const HostState& state);

}  // namespace zvh
