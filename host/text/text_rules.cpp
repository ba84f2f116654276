/*
 * Works out bounded lengths, ASCII lower case and file names on raw bytes, without the locale. The
 * path functions walk character by character: IsLeadByteIn decides whether a byte takes the next
 * one with it, so a 0x5C that is a second byte is not read as a backslash. ProjectFileName lets
 * IsMacPath choose between cutting at ':' and FileNamePart.
 */
#include "text/text_rules.h"

#include <cstring>

namespace zvh {

size_t BoundedLength(const char* text, size_t limit) {
    // memchr stops at the first zero it finds: nothing past the end is read.
    const void* end = std::memchr(text, '\0', limit);
    return end == nullptr ? limit : static_cast<size_t>(static_cast<const char*>(end) - text);
}

std::string LowerAscii(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

bool IsLeadByteIn(int32_t codepage, uint8_t byte) {
    switch (codepage) {
        case 932:
            return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        case 936:
        case 949:
        case 950:
            return byte >= 0x81 && byte <= 0xFE;
        // 1252 and unknown code pages count as single-byte.
        default:
            return false;
    }
}

std::string FileNamePart(const std::string& path, int32_t codepage) {
    size_t start = 0;
    for (size_t i = 0; i < path.size();) {
        const char c = path[i];
        if (c == '\\' || c == '/') start = i + 1;
        // A lead byte that ends the path counts as one byte, so i never passes the size.
        i += (IsLeadByteIn(codepage, static_cast<uint8_t>(c)) && i + 1 < path.size()) ? 2 : 1;
    }
    return path.substr(start);
}

bool IsMacPath(const std::string& path, int32_t codepage) {
    if (path.empty() || path[0] == '/') return false;
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
        return false;
    }
    bool colon = false;
    for (size_t i = 0; i < path.size();) {
        const char c = path[i];
        if (c == '\\') return false;
        if (c == ':') colon = true;
        i += (IsLeadByteIn(codepage, static_cast<uint8_t>(c)) && i + 1 < path.size()) ? 2 : 1;
    }
    return colon;
}

std::string ProjectFileName(const std::string& path, int32_t codepage) {
    if (!IsMacPath(path, codepage)) return FileNamePart(path, codepage);
    // ':' is below every second byte of a double-byte character: a plain search finds it.
    const size_t end = path.back() == ':' ? path.size() - 1 : path.size();
    // For "Vol:Dir:" end is 7, the search from 6 finds the ':' at 3, and the name is "Dir".
    const size_t cut = path.rfind(':', end == 0 ? 0 : end - 1);
    const size_t start = cut == std::string::npos ? 0 : cut + 1;
    // For ":" alone end is 0 and start 1; the test keeps the unsigned difference from wrapping.
    return path.substr(start, end > start ? end - start : 0);
}

bool IsKnownCodepage(int32_t codepage) {
    return codepage == 1252 || codepage == 932 || codepage == 936 || codepage == 949 ||
           codepage == 950;
}

}  // namespace zvh
