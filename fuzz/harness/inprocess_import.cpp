/*
 * Runs the plug-in's entry point and one callback inside the current process against the
 * substitute host, gathering the outcome in a RunResult. StartHost must come first and FinishHost
 * last, since the document that Problems judges is filled in only at shutdown. The host calls take
 * no instance, so runs share one host and must not overlap.
 */
#include "inprocess_import.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "zelvane/zv_entry.h"
#include "zv_substitute.h"

namespace vlmh {
namespace {

std::vector<std::string> ParseCallLog(const char* text) {
    std::vector<std::string> calls;
    if (!text) return calls;
    nlohmann::json log = nlohmann::json::parse(text, nullptr, false);
    if (!log.is_array()) return calls;
    for (const auto& entry : log) {
        if (entry.is_string()) calls.push_back(entry.get<std::string>());
    }
    return calls;
}

}  // namespace

namespace {

// The entry point opens its module file for its resources: in-process, the
// module is this executable.
const std::string& ModulePath() {
    // readlink adds no terminator, hence the explicit length. The static keeps the characters
    // alive after the entry point returns.
    static const std::string path = [] {
        char buffer[4096];
        const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string("VlmImport.ZVX");
    }();
    return path;
}

}  // namespace

// A refused configuration returns before the plug-in is entered, so callers check config_result
// first. The phase moves on to callback even when start-up fails.
void StartHost(const std::string& config_json, RunResult& run) {
    run.config_result = ZVSUB_Reset(config_json.c_str());
    if (run.config_result != 0) return;
    ZVSUB_SetPhase(kZvSubPhaseStartup);
    run.startup_result = GPMain_VelmoraImport(ZVSUB_BasicSuite(), 1, 0, nullptr,
                                              ModulePath().c_str(), ZVSUB_PluginId());
    ZVSUB_SetPhase(kZvSubPhaseCallback);
}

void FinishHost(RunResult& run) {
    ZVSUB_SetPhase(kZvSubPhaseShutdown);
    // Hooks run before the document is read, so the audit reflects what they release.
    for (int32_t i = 0;; ++i) {
        ZvShutdownHook hook = ZVSUB_ShutdownHook(i);
        if (!hook) break;
        hook();
    }
    const char* doc = ZVSUB_DocumentJson();
    // A null document parses as a discarded value, which Problems reports as not JSON.
    run.document = nlohmann::json::parse(doc ? doc : "", nullptr, false);
}

RunResult RunInProcess(const std::string& path, const std::string& config_json, Mode mode,
                       bool want_call_log) {
    RunResult run;
    StartHost(config_json, run);
    if (run.config_result != 0) return run;

    const ZvImportCallbacks* callbacks = ZVSUB_RegisteredCallbacks(0);
    if (callbacks) {
        run.ran_callback = true;
        if (mode == Mode::kImport) {
            ZvItem target = ZVSUB_CreateTargetFolder();
            run.result = callbacks->import_file(path.c_str(), nullptr, nullptr, target);
        } else {
            ZvBool8 can_import = 0;
            run.result = callbacks->verify_file(path.c_str(), nullptr, &can_import);
            run.can_import = can_import != 0;
        }
    }
    // Taken before FinishHost, so calls made by the shutdown hooks are not in the log.
    if (want_call_log) run.call_log = ParseCallLog(ZVSUB_CallLogJson());
    FinishHost(run);
    return run;
}

std::vector<std::string> Problems(const RunResult& run, bool host_fault) {
    if (run.config_result != 0) {
        return {"host config refused: " + std::string(ZVSUB_LastError())};
    }
    return Problems(run.document, run.startup_result, run.result, host_fault);
}

bool WriteFileBytes(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // Buffered bytes may fail to reach the disk only at fclose, so its result counts too.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

ScratchFile::ScratchFile(const std::string& name) {
    struct stat st {};
    std::string base = (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode)) ? "/dev/shm" : "/tmp";
    if (const char* chosen = std::getenv("VLM_SCRATCH_DIR")) base = chosen;
    std::string pattern = base + "/vlm-scratch-XXXXXX";
    // mkdtemp overwrites the X characters in place and needs a writable, terminated buffer. If it
    // fails, the file goes straight into the base directory.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) {
        dir_ = buffer.data();
    } else {
        dir_ = base;
    }
    path_ = dir_ + "/" + name;
}

ScratchFile::~ScratchFile() {
    std::remove(path_.c_str());
    // The name test keeps a plain base directory from being removed.
    if (dir_.find("/vlm-scratch-") != std::string::npos) rmdir(dir_.c_str());
}

}  // namespace vlmh
