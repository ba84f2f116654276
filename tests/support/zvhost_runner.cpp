#include "zvhost_runner.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

void ReadOutputs(const std::string& out_path, const std::string& err_path, ZvhostRun* run) {
    run->out = ReadWhole(out_path);
    run->err = ReadWhole(err_path);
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

// The command in a child of its own, so that its rusage is its own alone.
ZvhostRun RunMeasured(const std::vector<std::string>& args) {
    TempDir dir;
    const std::string out_path = dir.Path("stdout.txt");
    const std::string err_path = dir.Path("stderr.txt");
    std::string command = "exec " + ZvhostCommand();
    for (const std::string& arg : args) command += " " + ShellQuote(arg);

    ZvhostRun run;
    const pid_t child = fork();
    if (child == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0) {
            _exit(126);
        }
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child < 0) return run;
    int status = 0;
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) == child) {
        if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
        run.peak_rss_kb = usage.ru_maxrss;
    }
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
