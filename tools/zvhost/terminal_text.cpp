#include "terminal_text.h"

namespace zvhost {

std::string TerminalText(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    size_t run = 0;  // the start of the bytes copied as they are
    const auto show = [&](size_t at, size_t length, unsigned char code) {
        out.append(text.data() + run, at - run);
        out += "\\x";
        out += kHex[code >> 4];
        out += kHex[code & 0xF];
        run = at + length;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F) {
            show(i, 1, byte);
        } else if (byte == 0xC2 && i + 1 < text.size()) {
            // U+0080 to U+009F: 0xC2 and a second byte of 0x80 to 0x9F.
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                show(i, 2, next);
                ++i;
            }
        }
    }
    if (run == 0) return std::string(text);
    out.append(text.data() + run, text.size() - run);
    return out;
}

}  // namespace zvhost
