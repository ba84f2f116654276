// The human-readable view of a zvhost document.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

namespace zvhost {

void PrintReadable(const nlohmann::ordered_json& doc, const std::string& command,
                   const std::string& file, std::ostream& out);
// The report alone (--report-only): what was found, what was not and why,
// the effects not installed, the messages and what the import made.
void PrintReport(const nlohmann::ordered_json& doc, bool with_messages, std::ostream& out);

}  // namespace zvhost
