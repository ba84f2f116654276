// The system's own conversion of a run of code-page characters to UTF-8:
// iconv of the C library on POSIX systems, MultiByteToWideChar on Windows.
// host_text.cpp walks a text character by character around it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zvh {

// Appends the run, whole characters of the ANSI code page (1252, 932, 936,
// 949 or 950), to *out as UTF-8. False when some character of the run has no
// Unicode character there, or the code page is unknown to the system; *out
// then holds what it held before.
bool ConvertCodepageRun(int32_t codepage, std::string_view run, std::string* out);

}  // namespace zvh
