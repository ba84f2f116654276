// The human-readable view of a zvhost document.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

namespace zvhost {

void PrintReadable(const nlohmann::ordered_json& doc, const std::string& command,
                   const std::string& file, std::ostream& out);

}  // namespace zvhost
