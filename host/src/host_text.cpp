/*
 * Decodes text byte by byte as UTF-8; the code page is accepted but not used, and the result tells
 * whether every byte passed.
 */
#include "host_text.h"

#include "host_state.h"

namespace zvh {

// Placeholder until the code-page tables land: valid UTF-8 passes, any other
// byte becomes U+FFFD.
bool CodepageToUtf8(int32_t /*codepage*/, std::string_view text, std::string* out) {
    out->clear();
    bool whole = true;
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        // A sequence cut off by the end of the text fails too.
        bool ok = len != 0 && i + len <= text.size();
        for (size_t k = 1; ok && k < len; ++k)
            ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (ok) {
            out->append(text.substr(i, len));
            i += len;
        } else {
            // Only one byte is skipped, so decoding resumes at the next: E2 82 41 gives U+FFFD
            // twice, then A.
            out->append("\xEF\xBF\xBD");
            whole = false;
            ++i;
        }
    }
    return whole;
}

std::string HostTextToUtf8(std::string_view text) {
    std::string out;
    (void)CodepageToUtf8(Host().codepage, text, &out);
    return out;
}

}  // namespace zvh
