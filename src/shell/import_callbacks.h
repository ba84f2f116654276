// The callbacks that the entry point registers with the host for the
// "Velmora Project" file type, and the probe that both of them use.
#pragma once

#include "zelvane/zv_file_import_suite.h"
#include "zelvane/zv_types.h"
#include "services/suite_set.h"

namespace vlm {

// Imports the project file at `path` into `target_folder`. The second and
// third arguments are the host's and are not used.
ZvErr ZVCALL ImportProject(const char* path, void* host_data, void* host_options,
                           ZvItem target_folder);

// Tells quietly whether the file at `path` can be imported.
ZvErr ZVCALL VerifyProject(const char* path, void* host_data, ZvBool8* can_import);

// Reads the first bytes of `file` (made by FILE_New, not yet open) and checks
// the version of its "HEAD" section. `ok` says whether it is accepted; a
// refused version is shown (message 2) unless `quiet`.
ZvErr ProbeProjectFile(ZvFile file, const SuiteSet& suites, bool quiet, ZvBool8* ok);

// The number of bytes that the probe reads at most.
constexpr int32_t kProbeWindowSize = 100;

// The header versions that are imported: 5 and 6 (editor 5.x) and 7 (6.0).
constexpr bool IsSupportedHeaderVersion(int32_t version) { return version >= 5 && version <= 7; }

}  // namespace vlm
