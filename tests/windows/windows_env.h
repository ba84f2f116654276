// Where the Windows build is, and how its zvhost.exe is run. The stage script
// of the Windows build sets these; without them the checks of the built
// files are skipped.
//   VLM_WINDOWS_BIN  the Windows build's bin folder (VlmImport.ZVX, Zelvcore1.dll,
//                    zvhost.exe, test-modules/)
//   VLM_ZVHOST_CMD   the command that runs zvhost.exe (wine_zvhost.sh)
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vlm_windows {

inline std::string EnvText(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

inline std::string WindowsBin() { return EnvText("VLM_WINDOWS_BIN"); }
inline std::string WineZvhostCommand() { return EnvText("VLM_ZVHOST_CMD"); }

}  // namespace vlm_windows

#define VLM_REQUIRE_WINDOWS_BIN()                                                    \
    do {                                                                             \
        if (vlm_windows::WindowsBin().empty()) {                                     \
            GTEST_SKIP() << "VLM_WINDOWS_BIN is not set: no Windows build to check"; \
        }                                                                            \
    } while (0)

#define VLM_REQUIRE_WINE()                                                           \
    do {                                                                             \
        VLM_REQUIRE_WINDOWS_BIN();                                                   \
        if (vlm_windows::WineZvhostCommand().empty()) {                              \
            GTEST_SKIP() << "VLM_ZVHOST_CMD is not set: zvhost.exe is not run here"; \
        }                                                                            \
    } while (0)
