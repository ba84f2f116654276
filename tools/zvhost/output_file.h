// zvhost's output files (the timeline picture, exports): written whole to a
// temporary name beside the target and renamed over it, so that a failed or
// interrupted write never leaves a half file under the name asked for; and
// never written over one of the run's inputs.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zvhost {

// The files that no output of this run may replace: (what, path) such as
// ("project", "p.vlj"). Taken once, before anything runs; an output is
// compared with them by file identity (device and inode, volume and file
// index on Windows), so another spelling, a symbolic or a hard link of an
// input is that input still. Where a file does not exist (yet), the absolute
// paths are compared instead.
void ProtectInputs(const std::vector<std::pair<std::string, std::string>>& inputs);

// Whether the outputs asked for, (option, path) such as ("--svg", "t.svg"),
// may be written: none names a protected input or the same file as another.
// False with *error in one line naming the option, the file and the input.
bool CheckOutputs(const std::vector<std::pair<std::string, std::string>>& outputs,
                  std::string* error);

// Writes content to path through a temporary file in path's folder. A path
// that names a protected input is refused (as CheckOutputs would). On failure
// nothing is left under path or the temporary name, and *error says what went
// wrong in one line that names the file.
bool WriteOutputFile(const std::string& path, std::string_view content, const char* what,
                     std::string* error);
// The same for content made as it is written: `write` puts it into the open
// temporary file and returns false when a write failed.
bool WriteOutputFileWith(const std::string& path, const char* what, std::string* error,
                         const std::function<bool(std::FILE*)>& write);

}  // namespace zvhost
