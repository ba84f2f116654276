// The one XML text helper of the host's XML writers (the timeline picture
// and the MLT export): markup characters as references, and the control
// characters that XML 1.0 cannot hold replaced as the writer asks.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace zvh {

enum class XmlControls {
    // A label on one line: every control character, tab and line end
    // included, becomes a blank.
    kAsBlanks,
    // A value kept whole: tab and line ends as character references, every
    // other control character as U+FFFD.
    kAsReferences,
};

// Appends UTF-8 text to out escaped for XML text and attribute values. `Out`
// is a text or any writer with append(bytes, count) (the MLT export's).
template <class Out>
void AppendXmlEscaped(Out& out, std::string_view utf8, XmlControls controls) {
    const bool blanks = controls == XmlControls::kAsBlanks;
    size_t run = 0;  // the start of the characters copied as they are
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        std::string_view reference;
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
        out.append(utf8.data() + run, i - run);
        out.append(reference.data(), reference.size());
        run = i + 1;
    }
    out.append(utf8.data() + run, utf8.size() - run);
}

// A number in an attribute for a program that reads the markup (the
// picture's and the page's data-* values): as precise as the double.
inline std::string ExactNumberText(double v) {
    char text[48];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

}  // namespace zvh
