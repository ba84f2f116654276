// Placeholders until the shell lands; each is removed as it is implemented.
#include "abi/zv_entry.h"
#include "shell/module_state.h"
#include "shell/suite_set.h"
#include "shell/user_messages.h"

namespace vlm {
SuiteSet::SuiteSet(const ZvBasicSuite* b) : basic(b) {}
SuiteSet::~SuiteSet() {}
ModuleState& Module() { static ModuleState state; return state; }
void ShowUserMessage(const SuiteSet&, const char*, int32_t) {}
}  // namespace vlm

ZV_PLUGIN_EXPORT ZvErr ZVCALL GPMain_VelmoraImport(const ZvBasicSuite*, int32_t, int32_t, void*,
                                                   const char*, ZvPluginId) {
    return 0;
}
