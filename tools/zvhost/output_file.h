// zvhost's output files (the timeline picture, exports): written whole to a
// temporary name beside the target and renamed over it, so that a failed or
// interrupted write never leaves a half file under the name asked for.
#pragma once

#include <string>

namespace zvhost {

// Writes content to path through a temporary file in path's folder. On failure
// nothing is left under path or the temporary name, and *error says what went
// wrong in one line that names the file.
bool WriteOutputFile(const std::string& path, const std::string& content, const char* what,
                     std::string* error);

}  // namespace zvhost
