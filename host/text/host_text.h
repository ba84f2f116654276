// Host texts for people and programs: the plug-in speaks the project's ANSI
// code page, and everything the host writes out (JSON, readable view, report,
// pictures, exports) is UTF-8 converted from the code page in force.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zvh {

// Text in the given ANSI code page (1252, 932, 936, 949 or 950) as UTF-8.
// Returns false when some bytes have no character in that code page; those
// bytes then appear as U+FFFD in *out, so the result is always valid UTF-8.
bool CodepageToUtf8(int32_t codepage, std::string_view text, std::string* out);

// A text of the host's own or a local path, UTF-8 already: it passes as it
// is, and what is no UTF-8 becomes U+FFFD as the JSON document replaces it.
std::string LocalTextAsUtf8(std::string_view text);

}  // namespace zvh
