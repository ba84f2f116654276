#include "zvhost_runner.h"

#include <sys/wait.h>

#include <cstdlib>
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

std::string ZvhostCommand() {
    const char* cmd = std::getenv("VLM_ZVHOST_CMD");
    if (cmd != nullptr && *cmd != '\0') return cmd;
    return ShellQuote(VLM_ZVHOST_PATH);
}

void ReadOutputs(const std::string& out_path, const std::string& err_path, ZvhostRun* run) {
    run->out = ReadFileBytes(out_path);
    run->err = ReadFileBytes(err_path);
    run->json = nlohmann::json::parse(run->out, nullptr, false);
    if (run->json.is_discarded()) run->json = nullptr;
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
    ReadOutputs(out_path, err_path, &run);
    return run;
}

// The command in a child of peak_rss, which measures it: a child forked from
// this process would count the memory this process holds too.
ZvhostRun RunMeasured(const std::vector<std::string>& args) {
    TempDir dir;
    const std::string out_path = dir.Path("stdout.txt");
    const std::string err_path = dir.Path("stderr.txt");
    const std::string peak_path = dir.Path("peak.txt");
    std::string command = "exec " + ShellQuote(VLM_PEAK_RSS_PATH) + " " + ShellQuote(peak_path) +
                          " " + ZvhostCommand();
    for (const std::string& arg : args) command += " " + ShellQuote(arg);
    command += " >" + ShellQuote(out_path) + " 2>" + ShellQuote(err_path) + " </dev/null";

    ZvhostRun run;
    const int status = std::system(command.c_str());
    if (status != -1 && WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    std::istringstream peak(ReadFileBytes(peak_path));
    peak >> run.peak_rss_kb;
    ReadOutputs(out_path, err_path, &run);
    return run;
}

std::vector<std::string> WithPlugin(const std::vector<std::string>& args) {
    bool has_plugin = false;
    for (const std::string& arg : args) has_plugin = has_plugin || arg == "--plugin";
    if (has_plugin || args.empty()) return args;
    std::vector<std::string> full;
    full.push_back(args[0]);
    full.push_back("--plugin");
    full.push_back(PluginPath());
    full.insert(full.end(), args.begin() + 1, args.end());
    return full;
}

}  // namespace

std::string PluginPath() {
    const char* plugin = std::getenv("VLM_PLUGIN");
    if (plugin != nullptr && *plugin != '\0') return plugin;
    return VLM_PLUGIN_PATH;
}

std::string ZvhostCommandLine() { return ZvhostCommand(); }

ZvhostRun RunZvhost(const std::vector<std::string>& args) {
    return Run(ZvhostCommand(), WithPlugin(args));
}

ZvhostRun RunZvhostMeasured(const std::vector<std::string>& args) {
    return RunMeasured(WithPlugin(args));
}

ZvhostRun RunZvhostRaw(const std::vector<std::string>& args) { return Run(ZvhostCommand(), args); }

ZvhostRun RunZvhostWith(const std::string& command, const std::vector<std::string>& args) {
    return Run(command, args);
}

}  // namespace vlm_test
