// The timeline picture (zvhost import --svg): each composition of the host
// project as rows of bars on a time axis, drawn straight from the tables.
#pragma once

#include <functional>
#include <string_view>

#include "state/host_state.h"

namespace zvh {

// The picture as SVG text. Bars, ticks and markers carry their times in
// data- attributes (data-start, data-end, data-seconds), and each
// composition's group its mapping from seconds to x (data-x0,
// data-px-per-second), so that a reader of the picture can check it.
// The text goes to `sink` in pieces as it is written; false from the sink
// stops the writing, and the function then returns false.
using TextSink = std::function<bool(std::string_view)>;
bool WriteTimelineSvg(const HostState& state, const TextSink& sink);

}  // namespace zvh
