// One run of zvhost: configure the host, load the plug-in, call its entry
// point, the callback and the shut-down hooks, and collect the document.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "options.h"

namespace zvhost {

struct RunOutcome {
    bool ran = false;  // false: zvhost could not run (error says why)
    std::string error;
    int32_t result = 0;
    nlohmann::ordered_json doc;  // the whole document, keys in the order of the contract
};

RunOutcome RunHost(const Options& options, const std::string& default_plugin);

}  // namespace zvhost
