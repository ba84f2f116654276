// The native zvhost with the native plug-in and zvhost.exe under wine with the
// Windows plug-in, run side by side on the same arguments, and the comparison
// of what they give key for key.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "zvhost_runner.h"

namespace vlm_windows {

// args without "--plugin": each side gets its own module (the given one, or
// the plug-in of its build) after the command word. Both are safe to call from
// several threads at once.
vlm_test::ZvhostRun RunNative(std::vector<std::string> args, const std::string& plugin = "");
vlm_test::ZvhostRun RunWine(std::vector<std::string> args, const std::string& plugin = "");

// A stand-in module of the Windows build (bin/test-modules/NAME.ZVX).
std::string TestModule(const std::string& name);

// Every difference between two documents, one line each by JSON pointer:
// "/items/12/color/3: 0.6 native, 0.596078431372549 wine". Numbers must be
// equal to the last bit: both builds compute in double precision.
std::vector<std::string> DocumentDifferences(const nlohmann::json& native,
                                             const nlohmann::json& wine);

// Empty when both runs printed a document and agree on it and on the exit
// status; otherwise what differs, at most `limit` keys of it.
std::string RunDifferences(const vlm_test::ZvhostRun& native, const vlm_test::ZvhostRun& wine,
                           size_t limit = 20);

}  // namespace vlm_windows
