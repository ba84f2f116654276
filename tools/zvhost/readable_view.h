// The human-readable view of a zvhost document.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "host_run.h"

namespace zvhost {

// The view of a JSON document read back: what the host's own view (below)
// must give byte for byte, held to it by the tests.
void PrintReadable(const nlohmann::ordered_json& doc, const std::string& command,
                   const std::string& file, std::ostream& out);
// The same view of a run, with the host's part written by the host from its
// tables (RunOutcome::readable), then the report. False when the view ends
// early (RunOutcome::readable_stopped says why), where PrintReadable throws.
bool PrintReadable(const RunOutcome& outcome, const std::string& command, const std::string& file,
                   std::ostream& out);
// The report alone (--report-only): what was found, what was not and why,
// the effects not installed, the messages and what the import made.
void PrintReport(const nlohmann::ordered_json& doc, bool with_messages, std::ostream& out);

// A result code for people: "23046 (host: no such file)".
std::string ResultText(int32_t code);

}  // namespace zvhost
