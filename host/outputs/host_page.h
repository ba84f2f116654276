// The project's page (zvhost import --html): one self-contained HTML file
// that a person opens in a browser from disk. The timeline picture inline
// with zoom and pan, a table of the layers, what did not carry over and the
// project's media, written from the host's tables.
#pragma once

#include <string>

#include "outputs/host_timeline.h"
#include "state/host_state.h"

namespace zvh {

// The page as HTML text in pieces to `sink`, as the picture is; `title` is
// the project as the page names it (its file). False when the sink refused
// a piece.
bool WriteProjectPage(const HostState& state, const std::string& title, const TextSink& sink);

}  // namespace zvh
