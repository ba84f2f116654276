// What `zvhost --version` prints: zvhost's own version, the version resource
// of the plug-in module it would load, and the media library that probes.
#pragma once

#include <string>

namespace zvhost {

std::string VersionText(const std::string& plugin);

}  // namespace zvhost
