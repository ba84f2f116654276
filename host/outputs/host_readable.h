// The readable view of the host project, as zvhost prints it after its own
// first lines.
#pragma once

#include <string>

#include "state/host_state.h"

namespace zvh {

// From the file types to the contract violations. `*stopped` is null, or the
// reason the view ends early (a number that the document cannot hold).
std::string ReadableDocument(const HostState& state, const char** stopped);

// The report of what did not carry over, as the readable view ends with it
// (the messages counted, not repeated), or as it is printed alone (each
// message listed).
std::string ReadableReport(const HostState& state, bool list_messages);

}  // namespace zvh
