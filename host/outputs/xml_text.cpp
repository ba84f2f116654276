/*
 * Escapes text for XML in one pass, appending each stretch of ordinary bytes whole and a
 * replacement for each special one.
 */
#include "outputs/xml_text.h"

namespace zvh {

// The view must not point into out itself, since an append may move its storage.
void AppendXmlEscaped(std::string& out, std::string_view utf8, XmlControls controls) {
    const bool blanks = controls == XmlControls::kAsBlanks;
    size_t run = 0;  // the start of the characters copied as they are
    for (size_t i = 0; i < utf8.size(); ++i) {
        // Unsigned, so that the bytes of multi-byte UTF-8 characters (0x80 and up) pass the 0x20
        // test below instead of counting as negative.
        const auto byte = static_cast<unsigned char>(utf8[i]);
        const char* reference = nullptr;
        switch (byte) {
            case '&':
                reference = "&amp;";
                break;
            case '<':
                reference = "&lt;";
                break;
            case '>':
                reference = "&gt;";
                break;
            case '"':
                reference = "&quot;";
                break;
            case '\'':
                reference = "&apos;";
                break;
            case '\t':
                reference = blanks ? " " : "&#9;";
                break;
            case '\n':
                reference = blanks ? " " : "&#10;";
                break;
            case '\r':
                reference = blanks ? " " : "&#13;";
                break;
            default:
                if (byte >= 0x20) continue;
                reference = blanks ? " " : "\xEF\xBF\xBD";
        }
        // For a<b this appends a at i = 1, then the reference, and run becomes 2; the last append
        // adds b.
        out.append(utf8.data() + run, i - run);
        out += reference;
        run = i + 1;
    }
    out.append(utf8.data() + run, utf8.size() - run);
}

}  // namespace zvh
