// One run of zvhost: configure the host, load the plug-in, call its entry
// point, the callback and the shut-down hooks.
#pragma once

#include <cstdint>
#include <string>

#include "options.h"

namespace zvhost {

struct RunOutcome {
    bool ran = false;  // false: zvhost could not run (error says why)
    std::string error;
    bool importing = true;
    int32_t result = 0;
    int32_t startup_result = 0;
    bool can_import = false;
};

// The outputs are asked of the host afterwards (outputs.h): it keeps the
// project until the process ends.
RunOutcome RunHost(const Options& options, const std::string& default_plugin);

}  // namespace zvhost
