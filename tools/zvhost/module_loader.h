// Loading the plug-in module and finding its entry point. One module at a
// time; each platform has its own implementation file.
#pragma once

#include <string>

#include "zelvane/zv_entry.h"

namespace zvhost {

// Loads the module at path and gives its entry point "GPMain_VelmoraImport";
// false with a readable error when the module cannot be loaded or has no entry.
bool LoadPluginModule(const std::string& path, ZvEntryPoint* entry, std::string* error);

// Unloads the module loaded last, if any.
void UnloadPluginModule();

}  // namespace zvhost
