// The ZVGP Utility Suite: messages to the user and quiet sections.
#include "state/host_state.h"

namespace zvh {
namespace {

// Records a plug-in's messages in the host state and keeps track of its open quiet sections.
// BeginQuietSection writes a fresh token into the caller's state block and notes it as open;
// EndQuietSection must get a block with that token to close it. Sections are known by token alone,
// so they may overlap and end in any order.
ZvErr ZVCALL ReportMessage(ZvPluginId id, const char* text) {
    HostState& h = Host();
    if (h.Enter(kUtilityMessage)) return kHostErrInjected;
    if (!h.CheckPluginId(kUtilityMessage, id)) return kHostErrBadArgument;
    if (text == nullptr) return h.Violation(kUtilityMessage, "null text");
    h.messages.emplace_back(text);
    return kZvErrNone;
}

ZvErr ZVCALL BeginQuietSection(ZvQuietState* state) {
    HostState& h = Host();
    if (h.Enter(kUtilityBeginQuiet)) return kHostErrInjected;
    if (state == nullptr) return h.Violation(kUtilityBeginQuiet, "null state block");
    const int32_t token = h.next_quiet_token++;
    state->token = token;
    h.quiet_open.insert(token);
    return kZvErrNone;
}

ZvErr ZVCALL EndQuietSection(int32_t reserved, ZvQuietState* state) {
    HostState& h = Host();
    // A failing release still releases: the caller has no second chance.
    const bool injected = h.Enter(kUtilityEndQuiet);
    if (state == nullptr) return h.Violation(kUtilityEndQuiet, "null state block");
    if (reserved != 0) return h.Violation(kUtilityEndQuiet, "first argument is not 0");
    // erase returns how many tokens it removed: 0 means the section was closed before or not
    // opened, so ending one twice is reported.
    if (h.quiet_open.erase(state->token) == 0) {
        return h.Violation(kUtilityEndQuiet, "state block of no open quiet section",
                           kHostErrBadState);
    }
    return injected ? ZvErr{kHostErrInjected} : ZvErr{kZvErrNone};
}

const ZvUtilitySuite3 kSuite = {ReportMessage, ReservedSlot, ReservedSlot, BeginQuietSection,
                                EndQuietSection};

}  // namespace

const ZvUtilitySuite3* UtilitySuiteTable() { return &kSuite; }

}  // namespace zvh
