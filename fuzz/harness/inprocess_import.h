// Runs one import or verification in-process against the substitute host, the
// way zvhost does (start-up, callback, shut-down), and gives back what the host
// recorded. Shared by the fuzzers, the fault sweep and the hostile-input tests;
// it needs no test framework.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "import_invariants.h"

namespace vlmh {

enum class Mode { kImport, kVerify };

struct RunResult {
    int32_t config_result = 0;          // ZVSUB_Reset: 0 unless the config is bad
    int32_t startup_result = 0;         // the entry point
    int32_t result = 0;                 // the callback
    bool can_import = false;            // verify only
    bool ran_callback = false;          // false when start-up registered no callbacks
    nlohmann::json document;            // the host's document after shut-down
    std::vector<std::string> call_log;  // "CALL@N" of the callback phase
};

// The pieces of one run, for drivers that call the plug-in's code themselves:
// StartHost resets the host and runs the entry point (start-up phase), then
// enters the callback phase; FinishHost runs the shut-down hooks and fills
// `document`.
void StartHost(const std::string& config_json, RunResult& run);
void FinishHost(RunResult& run);

// Resets the host with `config_json`, runs the entry point, the callback on
// `path` and the shut-down hooks. The call log is taken when `want_call_log`.
RunResult RunInProcess(const std::string& path, const std::string& config_json, Mode mode,
                       bool want_call_log = false);

// Problems() of import_invariants.h for one run, a refused config included.
std::vector<std::string> Problems(const RunResult& run, bool host_fault);

// Writes `size` bytes to `path`; false when it cannot.
bool WriteFileBytes(const std::string& path, const uint8_t* data, size_t size);

// One scratch file in a folder of its own, in memory where the system has one
// (/dev/shm; VLM_SCRATCH_DIR overrides), removed with the object.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& name);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& path() const { return path_; }
    bool Write(const uint8_t* data, size_t size) const { return WriteFileBytes(path_, data, size); }
    bool Write(const std::string& bytes) const {
        return Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }

private:
    std::string dir_;
    std::string path_;
};

}  // namespace vlmh
