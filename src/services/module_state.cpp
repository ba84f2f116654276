// The module's kept values: one instance for the life of the module.
#include "services/module_state.h"

namespace vlm {

ModuleState& Module() {
    static ModuleState state;
    return state;
}

}  // namespace vlm
