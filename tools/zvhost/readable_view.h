// The human-readable view of a zvhost run.
#pragma once

#include <ostream>
#include <string>

#include "host_run.h"

namespace zvhost {

// zvhost's own lines (command, results), then the host's view of the project.
void PrintReadable(const RunOutcome& outcome, const std::string& command, const std::string& file,
                   std::ostream& out);

}  // namespace zvhost
