/*
 * Loads one plug-in module in two passes and keeps its handle in g_module until the next load or
 * unload. LoadPluginModule drops the previous module, then ReadPropertyList maps the file as data
 * and parses its resource, and CheckPropertyList turns the parsed list into the name of the export
 * to look up. Once both have passed, the file is loaded again as code. A step that fails fills the
 * caller's error text and returns false, and ModuleHandle frees what was open by then.
 */
#ifdef _WIN32

// Loading the plug-in module on Windows, the way the host does: the module is
// first opened as a data file to read its plug-in property list (resource
// "PLRS" 16000, language 1033); only a general plug-in named "Velmora Import"
// of the known property version is then loaded as code, and its entry point
// is the export that its 'wx86' property names.
#include <windows.h>

#include <cstdio>
#include <string>

#include "../pecheck/plugin_properties.h"
#include "module_loader.h"

namespace zvhost {
namespace {
constexpr uint32_t kKindGeneralPlugin = pecheck::FourCC("ZVgx");
constexpr uint32_t kPropertyVersion = 0x00010000;
constexpr char kPluginName[] = "Velmora Import";

// Gives the code's number first, so the message says something even when the system has no text
// for it. The system's text usually ends in a full stop and a line break; these are trimmed
// because callers put the result inside parentheses. Code 2 on an English system gives "Windows
// error 2: The system cannot find the file specified".
std::string WindowsError(DWORD code) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = "Windows error " + std::to_string(code);
    if (length != 0 && text != nullptr) {
        std::string detail(text, length);
        while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r' ||
                                   detail.back() == ' ' || detail.back() == '.')) {
            detail.pop_back();
        }
        if (!detail.empty()) message += ": " + detail;
    }
    // FORMAT_MESSAGE_ALLOCATE_BUFFER made the system allocate this buffer, and LocalFree is what
    // releases it.
    if (text != nullptr) LocalFree(text);
    return message;
}

// A loaded module, freed when the owner goes.
class ModuleHandle {
public:
    explicit ModuleHandle(HMODULE module) : module_(module) {}
    ~ModuleHandle() {
        if (module_ != nullptr) FreeLibrary(module_);
    }
    // Not copyable: two owners of one handle would call FreeLibrary twice.
    ModuleHandle(const ModuleHandle&) = delete;
    ModuleHandle& operator=(const ModuleHandle&) = delete;
    HMODULE get() const { return module_; }
    // Hands the handle to the caller, who must free it from then on; the destructor then finds
    // null and does nothing.
    HMODULE release() {
        HMODULE module = module_;
        module_ = nullptr;
        return module;
    }

private:
    HMODULE module_;
};

// Reads the property list without running any of the module's code.
bool ReadPropertyList(const std::string& path, pecheck::PluginProperties& properties,
                      std::string& error) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = path + ": cannot open the module file (" + WindowsError(GetLastError()) + ")";
        return false;
    }
    // Mapped as data, the module's DllMain does not run and its imports are not resolved. Such a
    // handle serves the resource functions but not GetProcAddress, hence the second load later.
    // The resource bytes lie inside this mapping, so they are parsed before the function returns
    // and frees it.
    const ModuleHandle data(LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (data.get() == nullptr) {
        error = path + ": not a Windows module (PE) file (" + WindowsError(GetLastError()) + ")";
        return false;
    }
    HRSRC resource = FindResourceExA(data.get(), "PLRS", MAKEINTRESOURCEA(pecheck::kPlrsResourceId),
                                     pecheck::kPlrsLanguage);
    if (resource == nullptr) {
        error = path + ": no plug-in property resource (PLRS 16000, language 1033)";
        return false;
    }
    const DWORD size = SizeofResource(data.get(), resource);
    HGLOBAL loaded = LoadResource(data.get(), resource);
    // LockResource only turns the handle into a pointer; neither it nor LoadResource needs a
    // matching release.
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) {
        error = path + ": cannot read the plug-in property resource (" +
                WindowsError(GetLastError()) + ")";
        return false;
    }
    std::string why;
    if (!pecheck::ParsePluginProperties(static_cast<const uint8_t*>(bytes), size, properties,
                                        why)) {
        error = path + ": damaged plug-in property list: " + why;
        return false;
    }
    return true;
}

// The host's checks of the list; the name of the entry point on success.
bool CheckPropertyList(const std::string& path, const pecheck::PluginProperties& properties,
                       std::string& entry_name, std::string& error) {
    // The checks run from kind to name to version to entry point, and the first that fails decides
    // the message.
    uint32_t kind = 0;
    if (!properties.Value(pecheck::FourCC("kind"), kind)) {
        error = path + ": the plug-in property list has no 'kind'";
        return false;
    }
    if (kind != kKindGeneralPlugin) {
        error = path + ": plug-in kind is '" + pecheck::FourCCText(kind) + "', not 'ZVgx'";
        return false;
    }
    std::string name;
    if (!properties.LengthPrefixedText(pecheck::FourCC("name"), name)) {
        error = path + ": the plug-in property list has no 'name'";
        return false;
    }
    if (name != kPluginName) {
        error = path + ": plug-in name is \"" + name + "\", not \"" + kPluginName + "\"";
        return false;
    }
    uint32_t version = 0;
    if (!properties.Value(pecheck::FourCC("vers"), version)) {
        error = path + ": the plug-in property list has no 'vers'";
        return false;
    }
    // The version must match exactly, newer ones included: 0x00010001 is refused with "0x00010001,
    // not 0x00010000".
    if (version != kPropertyVersion) {
        char text[64];
        std::snprintf(text, sizeof text, "0x%08lX, not 0x%08lX",
                      static_cast<unsigned long>(version),
                      static_cast<unsigned long>(kPropertyVersion));
        error = path + ": plug-in property version is " + text;
        return false;
    }
    // An empty name counts as missing, so GetProcAddress is not asked for an export without a
    // name.
    if (!properties.ZeroTerminatedText(pecheck::FourCC("wx86"), entry_name) || entry_name.empty()) {
        error = path + ": the plug-in property list names no entry point ('wx86')";
        return false;
    }
    return true;
}

// The module loaded as code, owned here; null while none is loaded.
HMODULE g_module = nullptr;

}  // namespace

bool LoadPluginModule(const std::string& path, ZvEntryPoint* entry, std::string* error) {
    // The old module goes before the new one is checked, so after a failed load none is loaded and
    // entry points from the earlier one must not be called.
    UnloadPluginModule();
    // No message boxes for a module that fails to load: say it on stderr.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

    pecheck::PluginProperties properties;
    std::string entry_name;
    if (!ReadPropertyList(path, properties, *error) ||
        !CheckPropertyList(path, properties, entry_name, *error)) {
        return false;
    }
    // From here the module's own start-up code can run. The local owner unloads it again if the
    // export turns out to be missing.
    ModuleHandle module(LoadLibraryA(path.c_str()));
    if (module.get() == nullptr) {
        *error = "cannot load the plug-in " + path + " (" + WindowsError(GetLastError()) + ")";
        return false;
    }
    const FARPROC symbol = GetProcAddress(module.get(), entry_name.c_str());
    if (symbol == nullptr) {
        *error =
            path + ": does not export " + entry_name + ", the entry point that its 'wx86' names";
        return false;
    }
    // Ownership passes to g_module only now that the entry point is found; without the release,
    // the module would be unloaded on return and the caller's pointer would dangle.
    g_module = module.release();
    *entry = reinterpret_cast<ZvEntryPoint>(reinterpret_cast<void*>(symbol));
    return true;
}

void UnloadPluginModule() {
    if (g_module != nullptr) FreeLibrary(g_module);
    // Cleared so that a second call does nothing.
    g_module = nullptr;
}

}  // namespace zvhost

#endif
