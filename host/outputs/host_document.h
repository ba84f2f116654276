// The JSON document of the host project and its bookkeeping.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "state/host_state.h"

namespace zvh {

std::string DocumentJson(const HostState& state);
// The writer that large projects use, whatever the project's size.
std::string CompactDocumentJson(const HostState& state);
// The report alone, {"report": {...}}, indented whatever the project's size.
std::string ReportDocumentJson(const HostState& state);
std::string CallLogJson(const HostState& state);
// An item's kind as the document names it: "folder", "footage", ...
const char* ItemKindName(ItemKind kind);
// The report's counts of what the import made, in the document's order.
std::array<std::pair<const char*, int64_t>, 11> ReportCounts(const HostState& state);
// The effects the plug-in searched for and did not find, the open search last.
std::vector<EffectSearch> MissingEffectSearches(const HostState& state);
// A file found that the clips using it may not get what they need.
struct FileWarning {
    int32_t item = 0;    // the footage item
    const char* code;    // "short", "several"
    std::string detail;  // for a reader: "the file is 3.000 s, clips need up to 10.000 s"
};
// In item order: files shorter than the latest point a layer of them reaches
// in its source, and paths that more than one file matched (the chosen and
// the others named).
std::vector<FileWarning> FileWarnings(const HostState& state);
// The plug-in's request that a footage or placeholder item answers; null when
// it made the item without one.
const FileLookup* LookupOf(const HostState& state, const Item& item);
// A text's bytes as hex, two lower-case digits a byte: what the document
// keeps beside a name or path that does not convert whole.
std::string HexBytes(std::string_view bytes);
// What the plug-in still holds, in the document's order.
std::array<std::pair<const char*, int64_t>, 10> AuditCounts(const HostState& state);

}  // namespace zvh
