// The JSON document of the host project and its bookkeeping.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "host_state.h"

namespace zvh {

std::string DocumentJson(const HostState& state);
// The writer that large projects use, whatever the project's size.
std::string CompactDocumentJson(const HostState& state);
// The indented document built as a JSON tree and dumped: what DocumentJson
// gives, written the slow way, for tests to compare with.
std::string TreeDocumentJson(const HostState& state);
std::string CallLogJson(const HostState& state);
// The document's "report" value alone, as the document writes it.
std::string ReportJsonText(const HostState& state);
// What the plug-in still holds, in the document's order.
std::array<std::pair<const char*, int64_t>, 10> AuditCounts(const HostState& state);

}  // namespace zvh
