#include "zvhost_runner.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "temp_files.h"

namespace vlm_test {
namespace {

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += "'";
    return quoted;
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ZvhostCommand() {
    const char* cmd = std::getenv("VLM_ZVHOST_CMD");
    if (cmd != nullptr && *cmd != '\0') return cmd;
    return ShellQuote(VLM_ZVHOST_PATH);
}

ZvhostRun Run(const std::string& zvhost, const std::vector<std::string>& args) {
    TempDir dir;
    const std::string out_path = dir.Path("stdout.txt");
    const std::string err_path = dir.Path("stderr.txt");
    std::string command = zvhost;
    for (const std::string& arg : args) command += " " + ShellQuote(arg);
    command += " >" + ShellQuote(out_path) + " 2>" + ShellQuote(err_path) + " </dev/null";

    ZvhostRun run;
    const int status = std::system(command.c_str());
    if (status != -1 && WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    run.out = ReadWhole(out_path);
    run.err = ReadWhole(err_path);
    run.json = nlohmann::json::parse(run.out, nullptr, false);
    if (run.json.is_discarded()) run.json = nullptr;
    return run;
}

}  // namespace

std::string PluginPath() {
    const char* plugin = std::getenv("VLM_PLUGIN");
    if (plugin != nullptr && *plugin != '\0') return plugin;
    return VLM_PLUGIN_PATH;
}

ZvhostRun RunZvhost(const std::vector<std::string>& args) {
    bool has_plugin = false;
    for (const std::string& arg : args) has_plugin = has_plugin || arg == "--plugin";
    if (has_plugin || args.empty()) return Run(ZvhostCommand(), args);
    std::vector<std::string> full;
    full.push_back(args[0]);
    full.push_back("--plugin");
    full.push_back(PluginPath());
    full.insert(full.end(), args.begin() + 1, args.end());
    return Run(ZvhostCommand(), full);
}

ZvhostRun RunZvhostRaw(const std::vector<std::string>& args) { return Run(ZvhostCommand(), args); }

ZvhostRun RunZvhostWith(const std::string& command, const std::vector<std::string>& args) {
    return Run(command, args);
}

}  // namespace vlm_test
