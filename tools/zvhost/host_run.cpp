#include "host_run.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "fp_control.h"
#include "module_loader.h"
#include "progress_line.h"
#include "zv_substitute.h"

namespace zvhost {
namespace {

using Json = nlohmann::ordered_json;

// Returned as the callback's result when the plug-in registered no callbacks
// (the host's "not registered" code).
constexpr int32_t kNoCallback = 0x5A0C;

// Whether the bytes are UTF-8 as a JSON text must be (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool IsUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        size_t more = 0;
        uint32_t code = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            more = 1;
            code = b & 0x1Fu;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2;
            code = b & 0x0Fu;
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3;
            code = b & 0x07u;
        } else {
            return false;
        }
        if (i + more >= text.size()) return false;
        for (size_t k = 1; k <= more; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            code = (code << 6) | (c & 0x3Fu);
        }
        if ((more == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (more == 3 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += more + 1;
    }
    return true;
}

// A local path as the host's configuration takes it: its text where it is
// UTF-8, else the array of its bytes (a folder's name is bytes, whatever its
// encoding, and a JSON text holds UTF-8 only).
Json LocalPath(const std::string& path) {
    if (IsUtf8(path)) return path;
    Json bytes = Json::array();
    for (const char c : path) bytes.push_back(static_cast<unsigned char>(c));
    return bytes;
}

bool BuildConfig(const Options& o, Json* config, std::string* error) {
    Json c = Json::object();
    // The host reads the manifest and the catalog itself, straight into its
    // tables.
    if (!o.media.empty()) c["media_file"] = LocalPath(o.media);
    if (!o.effects.empty()) c["effects_file"] = LocalPath(o.effects);
    if (o.has_background) {
        c["background"] =
            Json::array({o.background[0], o.background[1], o.background[2], o.background[3]});
    }
    if (!o.without_suites.empty()) c["without_suites"] = o.without_suites;
    if (!o.fail.empty()) c["fail"] = o.fail;
    if (!o.fail_startup.empty()) c["fail_startup"] = o.fail_startup;
    c["codepage"] = o.codepage;
    if (!o.media_roots.empty() || !o.maps.empty()) {
        if (ZVSUB_CanProbeMedia() == 0) {
            // Why: a build without the library, or a module that could not be
            // loaded (and the loader's reason).
            *error = std::string("--media-root and --map are not supported in this build: ") +
                     ZVSUB_LastError() + " (--media still works)";
            return false;
        }
        Json roots = Json::array();
        for (const std::string& root : o.media_roots) roots.push_back(LocalPath(root));
        if (!roots.empty()) c["media_roots"] = roots;
        Json maps = Json::array();
        for (const auto& rule : o.maps) {
            // The project's paths are compared as UTF-8 text.
            if (!IsUtf8(rule.first)) {
                *error = "--map " + rule.first + "=" + rule.second +
                         ": the path it maps from is not UTF-8 text, so no path of the project "
                         "can match it";
                return false;
            }
            maps.push_back(Json{{"from", rule.first}, {"to", LocalPath(rule.second)}});
        }
        if (!maps.empty()) c["media_map"] = maps;
    }
    if (o.probe_timeout_ms >= 0) c["probe_timeout_ms"] = o.probe_timeout_ms;
    // Other texts (fault rules, suite names) are the user's words: one that
    // is not UTF-8 is refused here, named, rather than by the JSON writer.
    for (const auto* list : {&o.without_suites, &o.fail, &o.fail_startup}) {
        for (const std::string& text : *list) {
            if (!IsUtf8(text)) {
                *error = "\"" + text + "\" is not UTF-8 text";
                return false;
            }
        }
    }
    *config = c;
    return true;
}

// Runs one call into the plug-in between two readings of the floating-point
// control state. Each register that the call left changed is a violation, and
// the state is set back, so that the host carries on with its own and the
// next call is measured from it.
template <typename Call>
auto CheckedCall(const std::string& what, Call&& call) {
    const FpControl before = ReadFpControl();
    auto result = call();
    const FpControl after = ReadFpControl();
    const std::vector<std::string> changes = DescribeFpChanges(what, before, after);
    for (const std::string& text : changes) ZVSUB_RecordViolation(text.c_str());
    if (!changes.empty()) RestoreFpControl(before);
    return result;
}

}  // namespace

RunOutcome RunHost(const Options& o, const std::string& default_plugin) {
    RunOutcome out;
    Json config;
    if (!BuildConfig(o, &config, &out.error)) return out;
    const std::string config_text = config.dump();
    if (ZVSUB_Reset(config_text.c_str()) != 0) {
        out.error = std::string("bad host configuration: ") + ZVSUB_LastError();
        return out;
    }
    // A host set up for other arithmetic: the plug-in runs under the x87
    // control word asked for, and zvhost's own work after the run under its own.
    const FpControl own = ReadFpControl();
    if (o.has_x87_control && !SetX87ControlWord(o.x87_control)) {
        out.error = "--x87-control: this machine has no x87 unit";
        return out;
    }
    const std::string plugin = o.plugin.empty() ? default_plugin : o.plugin;
    ZvEntryPoint entry = nullptr;
    const bool loaded = CheckedCall("loading the plug-in module",
                                    [&] { return LoadPluginModule(plugin, &entry, &out.error); });
    if (!loaded) {
        RestoreFpControl(own);
        return out;
    }

    const bool importing = o.command == "import";
    ZvItem target = importing ? ZVSUB_CreateTargetFolder() : nullptr;

    ZVSUB_SetPhase(kZvSubPhaseStartup);
    const int32_t startup = CheckedCall(std::string("entry point ") + kZvEntryPointName, [&] {
        return entry(ZVSUB_BasicSuite(), 1, 0, nullptr, plugin.c_str(), ZVSUB_PluginId());
    });

    ZVSUB_SetPhase(kZvSubPhaseCallback);
    const ZvImportCallbacks* callbacks = ZVSUB_RegisteredCallbacks(0);
    int32_t result = kNoCallback;
    ZvBool8 can_import = 0;
    // Looking for and probing thousands of files on a slow share takes a while.
    ProgressLine progress(!o.media_roots.empty() || !o.maps.empty());
    if (callbacks != nullptr) {
        if (importing) {
            result = CheckedCall("import callback", [&] {
                return callbacks->import_file(o.file.c_str(), nullptr, nullptr, target);
            });
        } else {
            result = CheckedCall("verify callback", [&] {
                return callbacks->verify_file(o.file.c_str(), nullptr, &can_import);
            });
        }
    }

    progress.Finish();
    // The project file's own bytes, read again by the host: where reading
    // stopped and why, when the callback failed; warnings either way.
    if (callbacks != nullptr) {
        const bool failed = result != 0 || (!importing && can_import == 0);
        ZVSUB_Diagnose(o.file.c_str(), failed ? 1 : 0);
    }

    ZVSUB_SetPhase(kZvSubPhaseShutdown);
    for (int32_t i = 0; ZVSUB_ShutdownHook(i) != nullptr; ++i) {
        (void)CheckedCall("shut-down hook " + std::to_string(i + 1),
                          [&] { return ZVSUB_ShutdownHook(i)(); });
    }
    RestoreFpControl(own);
    UnloadPluginModule();

    out.ran = true;
    out.importing = importing;
    out.result = result;
    out.startup_result = startup;
    out.can_import = can_import != 0;
    return out;
}

}  // namespace zvhost
