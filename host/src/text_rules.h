// Text helpers of the host: bounded lengths, letter case and the double-byte
// rule of the configured ANSI code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zvh {

// The length of text, reading at most limit bytes; limit when no NUL lies within.
size_t BoundedLength(const char* text, size_t limit);
std::string LowerAscii(const std::string& text);
// Whether byte starts a double-byte character in that code page.
bool IsLeadByteIn(int32_t codepage, uint8_t byte);
// Whether any byte is a lead byte in that code page.
inline bool HasLeadBytes(int32_t codepage) {
    return codepage == 932 || codepage == 936 || codepage == 949 || codepage == 950;
}
bool IsKnownCodepage(int32_t codepage);
// The part of a path after its last '\\' or '/', found character by character
// in that code page: the second byte of a double-byte character is never a
// separator.
std::string FileNamePart(const std::string& path, int32_t codepage);

}  // namespace zvh
