// The few values the module keeps between calls, set by the entry point.
#pragma once

#include "zelvane/zv_suites.h"

namespace vlm {

struct ModuleState {
    ZvPluginId plugin_id = 0;
    const ZvBasicSuite* basic = nullptr;
    ZvStringTable string_table = nullptr;
    int32_t string_table_cell = 0;  // handed to the registration, never read
};

ModuleState& Module();

}  // namespace vlm
