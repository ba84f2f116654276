// What a terminal may be shown of a text that came from a project or a file
// system: every control character except newline and tab (C0, DEL and the
// C1 controls U+0080 to U+009F) written visibly as "\x1b", so that names in
// a hostile project cannot move the cursor, retitle the window or clear the
// screen. Everything else, UTF-8 included, is left as it is.
#pragma once

#include <string>
#include <string_view>

namespace zvhost {

std::string TerminalText(std::string_view text);

}  // namespace zvhost
