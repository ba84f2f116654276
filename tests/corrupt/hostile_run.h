// Imports and verifies one hostile project in-process and checks what every
// run must leave: nothing held, no contract violation, only the plug-in's own
// messages, a clean result.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host_fixture.h"

namespace vlm_corrupt {

// The example that most edits start from, and its host configuration.
std::string BasicExamplePath();
nlohmann::json BasicExampleConfig();
// The version-6 example with effects, or "" while there is none.
std::string EffectsExamplePath();
nlohmann::json EffectsExampleConfig();

// Writes `bytes` to a temporary file of that name and imports it, then
// verifies it; adds a test failure naming `what` for each problem. Returns
// the import's run.
vlm_test::HostRun ImportCleanly(const std::string& what, const std::string& bytes,
                                const nlohmann::json& config,
                                const std::string& file_name = "hostile.vlj");

// The number of layers over all compositions of a document.
size_t LayerCount(const nlohmann::json& doc);

// What one hostile import must end with: the callback's result, the messages
// shown, in order, and the layers made over all compositions.
struct Outcome {
    int32_t result = 0;
    std::vector<std::string> messages;
    size_t layers = 0;
};

// The texts of messages 3 and 4 after the operation that showed them.
std::string ReadError(const std::string& operation);
std::string InternalError(const std::string& operation);
// An import that succeeds quietly with that many layers.
Outcome Imports(size_t layers);
// An import refused with result 1 and that one message, having made no layer.
Outcome Refused(const std::string& message);

// Checks a run against its expected outcome; each failure names `what`.
void ExpectOutcome(const std::string& what, const vlm_test::HostRun& run, const Outcome& expected);

}  // namespace vlm_corrupt
