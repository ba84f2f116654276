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
// Whether a path that a project names has the Mac form "Volume:Folder:Name":
// it holds a ':', no '\\' (outside double-byte characters), does not start
// with '/' and does not start with a drive letter and its ':' ("C:", "C:a").
// A '/' inside is part of a name there, as Mac file names may hold one.
bool IsMacPath(const std::string& path, int32_t codepage);
// The name of the file that a project's path names, for its footage item:
// after the last ':' of a Mac path (one ':' at its end, as of a folder, left
// out), else FileNamePart.
std::string ProjectFileName(const std::string& path, int32_t codepage);

}  // namespace zvh
