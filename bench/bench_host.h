// The substitute host driven in-process, the way zvhost drives it: a fresh
// host per run, the plug-in's entry point, the import callback, the shut-down
// hooks. Only the callback is what an import costs; the rest is set-up.
#pragma once

#include <cstdint>
#include <string>

#include "zv_substitute.h"

namespace vlmbench {

// The host configuration of ZVSUB_Reset from a media manifest and an effects
// catalog (either path may be empty) and a code page.
std::string HostConfig(const std::string& media_path, const std::string& effects_path,
                       int32_t codepage);

// Reset with the config and run the entry point; false (with why) on failure.
// Leaves the host in the callback phase with the target folder in *target.
bool StartHost(const std::string& config, ZvItem* target, std::string* why);
// The registered import callback on path; the callback's result.
int32_t RunImportCallback(const std::string& path, ZvItem target);
// Shut-down phase and hooks.
void FinishHost();
// The first messages, violations and reports of the host document, for a
// run that did not give 0.
std::string HostProblems();

// The layers of the host's compositions, counted in its compact document
// (each layer is an object that opens with its "made" key).
int64_t CountLayers();

// The whole file in memory.
std::string ReadFileBytes(const std::string& path);

// Peak resident memory of this process so far, in kB (VmHWM), and now (VmRSS).
int64_t PeakRssKb();
int64_t CurrentRssKb();

}  // namespace vlmbench
