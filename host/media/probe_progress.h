// Whom the host tells of each file it looks for and probes: a caller that
// shows progress on a terminal. Kept across resets of the host.
#pragma once

#include <cstdint>
#include <string>

#include "zv_substitute.h"

namespace zvh {

void SetProbeProgress(ZvSubProbeProgress progress, void* context);
// files: how many the host has looked for so far, this one included; name in UTF-8.
void ReportProbeProgress(int32_t files, const std::string& name);

}  // namespace zvh
