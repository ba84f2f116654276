// zvhost's output files (the timeline picture, exports): written whole to a
// temporary name beside the target and renamed over it, so that a failed or
// interrupted write never leaves a half file under the name asked for.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace zvhost {

// Writes content to path through a temporary file in path's folder. On failure
// nothing is left under path or the temporary name, and *error says what went
// wrong in one line that names the file.
bool WriteOutputFile(const std::string& path, std::string_view content, const char* what,
                     std::string* error);
// The same for content made as it is written: `write` puts it into the open
// temporary file and returns false when a write failed.
bool WriteOutputFileWith(const std::string& path, const char* what, std::string* error,
                         const std::function<bool(std::FILE*)>& write);

}  // namespace zvhost
