/*
 * Puts together a shell command for zvhost, runs it with std::system and collects the exit code,
 * both output streams and the parsed JSON. The public functions differ in the command prefix they
 * choose and in whether WithPlugin() adds the module. Run() and RunMeasured() then do the work,
 * each with a TempDir of its own for the output files, so runs do not overwrite each other's
 * results.
 */
#include "zvhost_runner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "temp_files.h"
#include "test_media.h"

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

// The environment value is returned unquoted because it may hold several words that the shell must
// split. The built path is one word and is quoted.
std::string ZvhostCommand() {
    const char* cmd = std::getenv("VLM_ZVHOST_CMD");
    if (cmd != nullptr && *cmd != '\0') return cmd;
    return ShellQuote(VLM_ZVHOST_PATH);
}

void ReadOutputs(const std::string& out_path, const std::string& err_path, ZvhostRun* run) {
    run->out = ReadFileBytes(out_path);
    run->err = ReadFileBytes(err_path);
    run->json = nlohmann::json::parse(run->out, nullptr, false);
    // Turns the parser's discarded value into a plain null, which callers can test with is_null().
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
    // The files must be read before dir goes out of scope, since its destructor deletes them.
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
    // exec replaces the shell with peak_rss, which takes the peak file as its first argument and
    // the rest as the command to measure. It passes on that command's status, so exit_code means
    // the same as in Run().
    std::string command = "exec " + ShellQuote(VLM_PEAK_RSS_PATH) + " " + ShellQuote(peak_path) +
                          " " + ZvhostCommand();
    for (const std::string& arg : args) command += " " + ShellQuote(arg);
    command += " >" + ShellQuote(out_path) + " 2>" + ShellQuote(err_path) + " </dev/null";

    ZvhostRun run;
    const int status = std::system(command.c_str());
    if (status != -1 && WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    std::istringstream peak(ReadFileBytes(peak_path));
    // When peak_rss wrote no file the stream is empty and peak_rss_kb is left at 0.
    peak >> run.peak_rss_kb;
    ReadOutputs(out_path, err_path, &run);
    return run;
}

// Puts the module right after the command word: {"import", "--json", p} becomes {"import",
// "--plugin", module, "--json", p}. Empty args have no command word to follow and come back
// unchanged, as do args that name a plug-in themselves.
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

std::string BuiltZvhostPath() { return VLM_ZVHOST_PATH; }

// An empty *why_not after the call means zvhost was started. When it is set, the returned run is a
// default one with exit_code -1, so callers need to look at *why_not first.
ZvhostRun RunZvhostUnprivileged(const std::vector<std::string>& args, std::string* why_not) {
    why_not->clear();
    // A process that is not root has no such rights to drop, so the ordinary run will do.
    if (geteuid() != 0) return RunZvhost(args);
    const char* cmd = std::getenv("VLM_ZVHOST_CMD");
    if (cmd != nullptr && *cmd != '\0') {
        *why_not = "zvhost runs through VLM_ZVHOST_CMD, which cannot be run as another user here";
        return {};
    }
    if (!HaveProgram("setpriv")) {
        *why_not = "setpriv (util-linux) is not installed: zvhost cannot run without root's rights";
        return {};
    }
    // The ids are given as numbers, so no user or group name has to be looked up. --clear-groups
    // also drops root's supplementary groups, which could otherwise still open files.
    const std::string as_nobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    // A build tree in a folder closed to others (a home folder) cannot be run from.
    static const bool can_run = std::system((as_nobody + "sh -c " +
                                             ShellQuote("test -x " + ShellQuote(VLM_ZVHOST_PATH) +
                                                        " && test -r " + ShellQuote(PluginPath())) +
                                             " >/dev/null 2>&1")
                                                .c_str()) == 0;
    // The check above is a static and runs once per process, on the first call that gets this far.
    // Its answer, including the plug-in path it tested, is kept for later calls.
    if (!can_run) {
        *why_not =
            "user 65534 cannot run the built zvhost or read the plug-in (a folder on "
            "their path is closed to others)";
        return {};
    }
    return Run(as_nobody + ShellQuote(VLM_ZVHOST_PATH), WithPlugin(args));
}

ZvhostRun RunZvhostRaw(const std::vector<std::string>& args) { return Run(ZvhostCommand(), args); }

ZvhostRun RunZvhostWith(const std::string& command, const std::vector<std::string>& args) {
    return Run(command, args);
}

}  // namespace vlm_test
