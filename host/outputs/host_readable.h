// The readable view of the host project, as zvhost prints it after its own
// first lines.
#pragma once

#include <string>

#include "state/host_state.h"

namespace zvh {

// From the file types to the contract violations, each layer in an editor's
// words (where it lies as timecode and seconds, its speed, its switches, its
// source); with `raw` the host's own numbers on a line below. `*stopped` is
// null, or the reason the view ends early (a number that the document cannot
// hold).
std::string ReadableDocument(const HostState& state, bool raw, const char** stopped);

// The report of what did not carry over (placeholders and why, warnings,
// effects not installed, messages, what the export could not carry); with
// `found` also the files found and what the import made, as the readable
// view ends with it. Messages counted (the view shows them above) or, with
// `list_messages`, each listed.
std::string ReadableReport(const HostState& state, bool list_messages, bool found);

}  // namespace zvh
