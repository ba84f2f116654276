// The media manifest and the effects catalog read from their files straight
// into the host's tables: one read, one pass of the JSON parser, no document
// tree in between (a manifest of a large project lists tens of thousands of
// files). The rules are those of the "media" and "effects" configuration keys.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "state/host_state.h"

namespace zvh {

// {"media": [entries]} from the file at `path` into state's media table;
// false with a readable error naming the file or the entry.
bool ReadMediaFile(const std::string& path, HostState* state, std::string* error);
// The entries of the "media" configuration key, an array of the manifest's
// entries, into state's media table by the same rules.
bool TakeMediaList(const nlohmann::json& list, HostState* state, std::string* error);
// Where a JSON parser stopped in `text` and why, for a person who edits the
// file: "line 3, column 14: syntax error while parsing ...", at the last
// byte it read. `byte` is the parser's count of the bytes it read, `token`
// what it read of the last token; the column counts characters of UTF-8.
std::string JsonSyntaxError(const std::string& text, std::size_t byte, const std::string& token,
                            const std::string& what);

// The document in `text`, or false with the place of its syntax error in
// *error (JsonSyntaxError).
bool ParseJsonText(const std::string& text, nlohmann::json* doc, std::string* error);
// The whole file at `path`; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string* text);

}  // namespace zvh
