/*
 * Drives the plug-in in this process through the substitute host's ZVSUB_ functions, which hold
 * the host state between steps. Start() resets that state and runs the entry point, which is
 * expected to register callbacks and shut-down hooks. The call steps then look the callbacks up
 * again each time, and Shutdown() runs the hooks. Import() and Verify() chain these steps and read
 * the document last, so it is taken after the hooks have run.
 */
#include "host_fixture.h"

#include <gtest/gtest.h>

#include "zelvane/zv_entry.h"
#include "zvhost_runner.h"

namespace vlm_test {
namespace {

// Returned by the fixture when the plug-in registered no callbacks; it is the
// host's "not registered" code (see host/src/host_errors.h).
constexpr int32_t kNoCallbackRegistered = 0x5A0C;

}  // namespace

HostFixture::~HostFixture() {
    // Covers a test that ends after Start() without shutting down. The flag keeps the hooks from
    // running a second time after an explicit Shutdown().
    if (started_ && !shut_down_) (void)Shutdown();
}

std::string HostFixture::ModulePath() { return PluginPath(); }

int32_t HostFixture::Start(const nlohmann::json& config, bool make_target) {
    const std::string text = config.dump();
    const ZvErr reset = ZVSUB_Reset(text.c_str());
    EXPECT_EQ(reset, 0) << "host configuration refused: " << ZVSUB_LastError();
    started_ = true;
    shut_down_ = false;
    // Without a target folder target_ goes back to null, so a folder from an earlier Start() is
    // not handed to the next import callback.
    target_ = make_target ? ZVSUB_CreateTargetFolder() : nullptr;
    ZVSUB_SetPhase(kZvSubPhaseStartup);
    const std::string module = ModulePath();
    startup_result_ =
        GPMain_VelmoraImport(ZVSUB_BasicSuite(), 1, 0, nullptr, module.c_str(), ZVSUB_PluginId());
    ZVSUB_SetPhase(kZvSubPhaseCallback);
    return startup_result_;
}

int32_t HostFixture::CallImport(const std::string& path) {
    ZVSUB_SetPhase(kZvSubPhaseCallback);
    const ZvImportCallbacks* callbacks = ZVSUB_RegisteredCallbacks(0);
    if (callbacks == nullptr || callbacks->import_file == nullptr) return kNoCallbackRegistered;
    return callbacks->import_file(path.c_str(), nullptr, nullptr, target_);
}

int32_t HostFixture::CallVerify(const std::string& path, bool* can_import) {
    ZVSUB_SetPhase(kZvSubPhaseCallback);
    const ZvImportCallbacks* callbacks = ZVSUB_RegisteredCallbacks(0);
    if (callbacks == nullptr || callbacks->verify_file == nullptr) return kNoCallbackRegistered;
    // Starting at 0 means a callback that leaves the flag alone reads as "cannot import". When no
    // callback is registered, the function has returned already and *can_import keeps its old
    // value.
    ZvBool8 flag = 0;
    const int32_t result = callbacks->verify_file(path.c_str(), nullptr, &flag);
    if (can_import != nullptr) *can_import = flag != 0;
    return result;
}

int32_t HostFixture::Shutdown() {
    ZVSUB_SetPhase(kZvSubPhaseShutdown);
    int32_t first = 0;
    // Hooks are asked for by index from 0 until the host gives null. A failing hook does not stop
    // the later ones: results 0, 5, 7 run all three and return 5.
    for (int32_t i = 0;; ++i) {
        ZvShutdownHook hook = ZVSUB_ShutdownHook(i);
        if (hook == nullptr) break;
        const int32_t result = hook();
        if (first == 0) first = result;
    }
    shut_down_ = true;
    return first;
}

nlohmann::json HostFixture::Document() const {
    // The false argument turns parse exceptions off, so bad text gives a discarded value that is
    // tested below.
    nlohmann::json doc = nlohmann::json::parse(ZVSUB_DocumentJson(), nullptr, false);
    if (doc.is_discarded()) {
        ADD_FAILURE() << "the host document is no JSON";
        return nlohmann::json::object();
    }
    doc["startup_result"] = startup_result_;
    return doc;
}

nlohmann::json HostFixture::CallLog() const {
    nlohmann::json log = nlohmann::json::parse(ZVSUB_CallLogJson(), nullptr, false);
    if (log.is_discarded()) return nlohmann::json::array();
    return log;
}

HostRun HostFixture::Import(const std::string& path, const nlohmann::json& config) {
    HostRun run;
    run.startup_result = Start(config, true);
    // The callback step runs whatever startup_result is; if start-up registered nothing, result
    // becomes kNoCallbackRegistered.
    run.result = CallImport(path);
    (void)Shutdown();
    run.doc = Document();
    run.doc["result"] = run.result;
    return run;
}

HostRun HostFixture::Verify(const std::string& path, const nlohmann::json& config) {
    HostRun run;
    run.startup_result = Start(config, false);
    run.result = CallVerify(path, &run.can_import);
    (void)Shutdown();
    run.doc = Document();
    run.doc["result"] = run.result;
    run.doc["can_import"] = run.can_import;
    return run;
}

}  // namespace vlm_test
