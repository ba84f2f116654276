// Versions, verification reports, beeps, core handles and import options.
#include <cstring>

#include "state/host_state.h"
#include "zelvane/zelvcore1.h"

using namespace zvh;

namespace {

// Larger core handles are refused as exhausted memory.
constexpr uint32_t kMaxCoreBlock = 0x10000000u;
// Both options blocks are this large: the vector options' value lies at byte 40.
constexpr uint32_t kOptionsSize = 48;

ZvErr CheckVersion(CallId call, int32_t interface_id, int32_t version, int32_t offered) {
    HostState& h = Host();
    if (h.Enter(call)) return kHostErrInjected;
    // Both numbers have to match exactly, so a newer version is refused just like an older one. A
    // mismatch is an ordinary answer and records no violation.
    if (interface_id == kZvInterfaceId && version == offered) return kZvErrNone;
    return kHostErrVersion;
}

// A cleared block: whatever the plug-in writes into it is what the footage gets.
ZvErr NewOptions(CallId call, ZvCoreHandle* out_options, CoreHandleKind kind) {
    // Both callers have run Enter and checked the out-address before they come here. The result is
    // stored before it is tested, so an exhausted memory leaves null with the caller.
    HostState& h = Host();
    *out_options = h.NewCoreHandle(kOptionsSize, kind);
    if (*out_options == nullptr) return kHostErrOutOfMemory;
    (void)call;
    return kZvErrNone;
}

}  // namespace

ZVCORE_API ZvErr ZVCALL U_CheckVersions(int32_t interface_id, int32_t version) {
    return CheckVersion(kUCheckVersions, interface_id, version, kZvCoreUtilVersion);
}

ZVCORE_API ZvErr ZVCALL FILE_CheckVersions(int32_t interface_id, int32_t version) {
    return CheckVersion(kFileCheckVersions, interface_id, version, kZvCoreFileVersion);
}

// There is no return value, so misuse can only be recorded. Each call adds one entry to
// verification_reports, an empty one for a null message, which keeps the entries in step with the
// calls.
ZVCORE_API void ZVCALL U_ReportFailedVerification(int32_t a, int32_t source_line, int32_t b,
                                                  const char* message) {
    HostState& h = Host();
    (void)source_line;
    if (message == nullptr) {
        h.Violation(kReportVerification, "null message");
        h.verification_reports.emplace_back();
        return;
    }
    // Wrong arguments are recorded, but the message is still kept.
    if (a != 0 || b != 0) h.Violation(kReportVerification, "first or third argument is not 0");
    h.verification_reports.emplace_back(message);
}

ZVCORE_API void ZVCALL U_Beep(void) { ++Host().beeps; }

// Refusals all look alike to the caller, who gets null; a wrong owner or a null name also leaves a
// violation behind.
ZVCORE_API ZvCoreHandle ZVCALL U_AllocateHandle(int32_t owner_id, const char* name, uint32_t size) {
    HostState& h = Host();
    if (h.Enter(kAllocateHandle)) return nullptr;
    if (owner_id != kZvHandleOwnerId) {
        h.Violation(kAllocateHandle, "owner " + std::to_string(owner_id) + " is not 0x13AB0008");
        return nullptr;
    }
    if (name == nullptr) {
        h.Violation(kAllocateHandle, "null name");
        return nullptr;
    }
    // A size of exactly 0x10000000, or 268435456 bytes, is still passed on; one byte more gives
    // null without a violation.
    if (size > kMaxCoreBlock) return nullptr;
    return h.NewCoreHandle(size, CoreHandleKind::kPlain);
}

ZVCORE_API ZvErr ZVCALL U_FreeHandle(ZvCoreHandle handle) {
    HostState& h = Host();
    // A failing release still releases: the caller has no second chance.
    const bool injected = h.Enter(kFreeHandle);
    // A bad handle returns its lookup error even when a failure was injected, and live_core is
    // then left alone.
    CoreHandle* core = h.FindCore(kFreeHandle, handle, "handle");
    if (core == nullptr) return h.last_lookup_error;
    // The record stays known (and its block goes), so a second free is told apart.
    h.FreeCoreBlock(*core);
    // The block pointer is cleared after FreeCoreBlock, which is given the record while it still
    // holds the block. With the pointer null, the kept record no longer leads to released memory.
    core->rec.block = nullptr;
    core->alive = false;
    --h.live_core;
    return injected ? ZvErr{kHostErrInjected} : ZvErr{kZvErrNone};
}

ZVCORE_API ZvErr ZVCALL D_YMp_NewOptionsInfo(ZvCoreHandle* out_options) {
    HostState& h = Host();
    if (h.Enter(kVectorOptions)) return kHostErrInjected;
    if (out_options == nullptr)
        return h.Violation(kVectorOptions, "null out-address for the options");
    return NewOptions(kVectorOptions, out_options, CoreHandleKind::kVectorOptions);
}

ZVCORE_API ZvErr ZVCALL D_RT3p_NewOptionsInfo(int32_t owner_id, ZvCoreHandle* out_options) {
    HostState& h = Host();
    if (h.Enter(kLayeredOptions)) return kHostErrInjected;
    if (out_options == nullptr)
        return h.Violation(kLayeredOptions, "null out-address for the options");
    *out_options = nullptr;
    // The out value is already null here, so a refused owner does not leave an old handle with the
    // caller.
    if (owner_id != kZvHandleOwnerId) {
        return h.Violation(kLayeredOptions,
                           "owner " + std::to_string(owner_id) + " is not 0x13AB0008");
    }
    return NewOptions(kLayeredOptions, out_options, CoreHandleKind::kLayeredOptions);
}
