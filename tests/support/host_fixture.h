// Runs the plug-in in-process against the substitute host, the way zvhost
// does, and gives back the host's JSON document.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "zv_substitute.h"

namespace vlm_test {

// The host's code for a call that a fault rule made fail, which the plug-in
// passes on as it is.
constexpr int32_t kInjected = 0x5A05;

struct HostRun {
    int32_t startup_result = 0;
    int32_t result = 0;       // the callback's return code
    bool can_import = false;  // verify only
    nlohmann::json doc;  // the host document with "result", "startup_result" (and "can_import")
};

// One fresh host per Start(). Import() and Verify() do the whole sequence of
// zvhost (start, callback, shut-down) in one call; the step functions let a
// test run several callbacks in one host.
class HostFixture {
public:
    HostFixture() = default;
    ~HostFixture();
    HostFixture(const HostFixture&) = delete;
    HostFixture& operator=(const HostFixture&) = delete;

    // The whole sequence: reset with config (the keys of ZVSUB_Reset), make the
    // target folder "Imported" (import only), run the entry point, the callback
    // and the shut-down hooks, and return the document.
    HostRun Import(const std::string& path,
                   const nlohmann::json& config = nlohmann::json::object());
    HostRun Verify(const std::string& path,
                   const nlohmann::json& config = nlohmann::json::object());

    // Steps. Start() resets the host (a bad config fails the test), makes the
    // target folder when make_target is set, and runs the entry point in the
    // start-up phase; returns the entry point's result.
    int32_t Start(const nlohmann::json& config = nlohmann::json::object(), bool make_target = true);
    // The registered callbacks in the callback phase; a host error when none
    // was registered.
    int32_t CallImport(const std::string& path);
    int32_t CallVerify(const std::string& path, bool* can_import);
    // Runs the registered shut-down hooks (shut-down phase); the first non-zero result.
    int32_t Shutdown();
    // The host document now, with "startup_result" added.
    nlohmann::json Document() const;
    // The callback phase's call log ("CALL@N" in order).
    nlohmann::json CallLog() const;

    ZvItem target() const { return target_; }
    int32_t startup_result() const { return startup_result_; }

    // The module path handed to the entry point (the built module, or VLM_PLUGIN).
    static std::string ModulePath();

private:
    ZvItem target_ = nullptr;
    int32_t startup_result_ = 0;
    bool started_ = false;
    bool shut_down_ = false;
};

}  // namespace vlm_test
