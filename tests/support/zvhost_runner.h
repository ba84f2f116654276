// Runs the built zvhost as a separate process and gives back what it printed.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vlm_test {

struct ZvhostRun {
    int exit_code = -1;
    std::string out;      // standard output
    std::string err;      // standard error
    nlohmann::json json;  // standard output parsed, or null when it is no JSON
    long peak_rss_kb = 0;  // RunZvhostMeasured: the process's peak resident memory
};

// Runs zvhost with args (for example {"import", "--json", path}). The command
// is the built zvhost, or the value of VLM_ZVHOST_CMD when set (a shell command
// prefix such as "wine build/windows/bin/zvhost.exe"). Unless args already hold
// "--plugin", "--plugin" with the built module (or VLM_PLUGIN when set) is added
// after the command word.
ZvhostRun RunZvhost(const std::vector<std::string>& args);

// The same without adding "--plugin": zvhost picks its default module.
ZvhostRun RunZvhostRaw(const std::vector<std::string>& args);

// The same with `command` (a shell command prefix) in place of zvhost,
// whatever VLM_ZVHOST_CMD says; safe to call from several threads at once.
ZvhostRun RunZvhostWith(const std::string& command, const std::vector<std::string>& args);

// RunZvhost measured by the small peak_rss program: the peak resident memory
// of the zvhost process alone is given in peak_rss_kb. With VLM_ZVHOST_CMD
// set, the peak is that of the command and what it runs, not of a native
// zvhost alone.
ZvhostRun RunZvhostMeasured(const std::vector<std::string>& args);

// RunZvhost as a user without privileges, for cases that root's rights would
// hide (permission bits): where this process is root, zvhost runs as user and
// group 65534 (nobody) through setpriv; otherwise as this user. Files it must
// read need to be open to others then. Sets *why_not and runs nothing when it
// cannot be done (no setpriv, or VLM_ZVHOST_CMD names another command).
ZvhostRun RunZvhostUnprivileged(const std::vector<std::string>& args, std::string* why_not);

// The built native zvhost, whatever VLM_ZVHOST_CMD says.
std::string BuiltZvhostPath();

// The module path the tests use: VLM_PLUGIN or the built module.
std::string PluginPath();

// The shell command that runs zvhost (the built one, or VLM_ZVHOST_CMD), to
// be wrapped by another (`timeout 20 ...`) for RunZvhostWith; the caller adds
// "--plugin" itself.
std::string ZvhostCommandLine();

}  // namespace vlm_test
