// The ZVGP Register Suite: shut-down hooks.
#include "state/host_state.h"

namespace zvh {
namespace {

ZvErr ZVCALL RegisterShutdownHook(ZvPluginId id, ZvShutdownHook hook, int32_t refcon) {
    HostState& h = Host();
    if (h.Enter(kRegisterHook)) return kHostErrInjected;
    if (!h.CheckPluginId(kRegisterHook, id)) return kHostErrBadArgument;
    if (hook == nullptr) return h.Violation(kRegisterHook, "null hook");
    (void)refcon;  // the host hands nothing back to the hook
    h.shutdown_hooks.push_back(hook);
    return kZvErrNone;
}

const ZvRegisterSuite1 kSuite = {ReservedSlot, ReservedSlot, RegisterShutdownHook};

}  // namespace

const ZvRegisterSuite1* RegisterSuiteTable() { return &kSuite; }

}  // namespace zvh
