/*
 * Runs the plug-in's import inside the benchmark process and reads the outcome back from the
 * host's JSON documents and from /proc. StartHost comes first, since it resets the host and lets
 * the entry point register the callbacks that RunImportCallback then fetches; FinishHost closes
 * the run. No handle passes between these calls: the host's state sits behind the ZVSUB_
 * functions, so runs share it and cannot overlap.
 */
#include "bench_host.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace vlmbench {

namespace {

// The entry point opens its module file for its resources: in-process the
// module is this executable.
const std::string& ModulePath() {
    static const std::string path = [] {
        char buffer[4096];
        const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string("VlmImport.ZVX");
    }();
    return path;
}

int64_t StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    // The colon ends the match at the full field name, so a longer name that starts with the same
    // letters is passed over.
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            // stoll skips the blanks before the number and stops at the unit after it.
            return std::stoll(line.substr(prefix.size()));
        }
    }
    return -1;
}

}  // namespace

std::string HostConfig(const std::string& media_path, const std::string& effects_path,
                       int32_t codepage) {
    nlohmann::json config = nlohmann::json::object();
    if (!media_path.empty()) config["media_file"] = media_path;
    if (!effects_path.empty()) config["effects_file"] = effects_path;
    config["codepage"] = codepage;
    return config.dump();
}

bool StartHost(const std::string& config, ZvItem* target, std::string* why) {
    if (ZVSUB_Reset(config.c_str()) != 0) {
        *why = std::string("host config refused: ") + ZVSUB_LastError();
        return false;
    }
    *target = ZVSUB_CreateTargetFolder();
    ZVSUB_SetPhase(kZvSubPhaseStartup);
    const ZvErr started = GPMain_VelmoraImport(ZVSUB_BasicSuite(), 1, 0, nullptr,
                                               ModulePath().c_str(), ZVSUB_PluginId());
    ZVSUB_SetPhase(kZvSubPhaseCallback);
    // A zero return is not enough: RunImportCallback uses callback set 0 without a null check, so
    // it must exist here. A message ending in 0 means the entry point succeeded but registered
    // nothing.
    if (started != 0 || ZVSUB_RegisteredCallbacks(0) == nullptr) {
        *why = "entry point failed with " + std::to_string(started);
        return false;
    }
    return true;
}

int32_t RunImportCallback(const std::string& path, ZvItem target) {
    const ZvImportCallbacks* callbacks = ZVSUB_RegisteredCallbacks(0);
    return callbacks->import_file(path.c_str(), nullptr, nullptr, target);
}

void FinishHost() {
    ZVSUB_SetPhase(kZvSubPhaseShutdown);
    // The number of hooks is not known beforehand; the first null one ends the list.
    for (int32_t i = 0;; ++i) {
        ZvShutdownHook hook = ZVSUB_ShutdownHook(i);
        if (!hook) break;
        hook();
    }
}

std::string HostProblems() {
    const char* text = ZVSUB_DocumentJson();
    // With exceptions off, malformed text gives a discarded value, and a null document is parsed
    // as JSON null. Neither is an object, so both end at the next check.
    const nlohmann::json doc = nlohmann::json::parse(text ? text : "null", nullptr, false);
    if (!doc.is_object()) return "no host document";
    std::ostringstream out;
    for (const char* key : {"messages", "violations", "verification_reports"}) {
        if (!doc.contains(key) || doc[key].empty()) continue;
        out << key << ": ";
        for (size_t i = 0; i < doc[key].size() && i < 3; ++i) out << doc[key][i] << " ";
    }
    return out.str();
}

int64_t CountLayers() {
    const char* text = ZVSUB_CompactDocumentJson();
    if (text == nullptr) return -1;
    int64_t layers = 0;
    static const char kKey[] = "{\"made\":";
    // Searching on from p + 1 finds layers nested inside the object just counted too.
    for (const char* p = std::strstr(text, kKey); p != nullptr; p = std::strstr(p + 1, kKey)) {
        ++layers;
    }
    return layers;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

int64_t PeakRssKb() { return StatusKb("VmHWM"); }
int64_t CurrentRssKb() { return StatusKb("VmRSS"); }

}  // namespace vlmbench
