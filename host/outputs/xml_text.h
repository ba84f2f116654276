// The one XML text helper of the host's XML writers (the timeline picture
// and the MLT export): markup characters as references, and the control
// characters that XML 1.0 cannot hold replaced as the writer asks.
#pragma once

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

// Appends UTF-8 text to out escaped for XML text and attribute values.
void AppendXmlEscaped(std::string& out, std::string_view utf8, XmlControls controls);

}  // namespace zvh
