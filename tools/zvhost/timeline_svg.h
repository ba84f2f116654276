// The timeline picture of zvhost import --svg: each composition of the
// document as rows of bars on a time axis, drawn from the JSON document.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace zvhost {

// The picture as SVG text. Bars, ticks and markers carry their times in
// data- attributes (data-start, data-end, data-seconds), and each
// composition's group its mapping from seconds to x (data-x0,
// data-px-per-second), so that a reader of the picture can check it.
std::string TimelineSvg(const nlohmann::ordered_json& doc);

}  // namespace zvhost
