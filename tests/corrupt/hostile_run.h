// Imports and verifies one hostile project in-process and checks what every
// run must leave: nothing held, no contract violation, only the plug-in's own
// messages, a clean result.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "host_fixture.h"

namespace vlm_corrupt {

// The example that most edits start from, and its host configuration.
std::string BasicExamplePath();
nlohmann::json BasicExampleConfig();
// The version-6 example with effects, or "" while there is none.
std::string EffectsExamplePath();
nlohmann::json EffectsExampleConfig();

// Writes `bytes` to a temporary file and imports it, then verifies it; adds a
// test failure naming `what` for each problem. Returns the import's run.
vlm_test::HostRun ImportCleanly(const std::string& what, const std::string& bytes,
                                const nlohmann::json& config);

// The number of layers over all compositions of a document.
size_t LayerCount(const nlohmann::json& doc);

}  // namespace vlm_corrupt
