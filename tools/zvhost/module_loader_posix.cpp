/*
 * Opens a shared library with dlopen, looks up the entry point by its fixed name and keeps the
 * handle in g_module until the next load or unload.
 */
#ifndef _WIN32

#include <dlfcn.h>

#include "module_loader.h"

namespace zvhost {
namespace {

void* g_module = nullptr;

}  // namespace

bool LoadPluginModule(const std::string& path, ZvEntryPoint* entry, std::string* error) {
    UnloadPluginModule();
    // RTLD_NOW resolves functions at load time, so an undefined one fails here with a reason
    // instead of ending the run at its first call.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* why = dlerror();
        *error =
            "cannot load the plug-in " + path + ": " + (why != nullptr ? why : "unknown reason");
        return false;
    }
    void* symbol = dlsym(module, kZvEntryPointName);
    if (symbol == nullptr) {
        dlclose(module);
        *error = "the plug-in " + path + " has no entry point " + kZvEntryPointName;
        return false;
    }
    g_module = module;
    *entry = reinterpret_cast<ZvEntryPoint>(symbol);
    return true;
}

void UnloadPluginModule() {
    if (g_module != nullptr) dlclose(g_module);
    g_module = nullptr;
}

}  // namespace zvhost

#endif
