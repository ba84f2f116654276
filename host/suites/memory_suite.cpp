// The ZVGP Memory Suite: blocks behind opaque handles, with lock bookkeeping.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "state/host_state.h"

namespace zvh {
namespace {

// Larger blocks are refused as exhausted memory, as a 32-bit host would.
constexpr uint32_t kMaxBlock = 0x40000000u;

// A large block (the project file's image is one) is filled at once by the
// plug-in: asked for in huge pages where the system offers them, it costs a
// page fault per 2 MB instead of one per 4 KB. Only the advice changes; the
// block is the same.
void AdviseLargeBlock(uint8_t* data, uint32_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHuge = uintptr_t{2} << 20;
    if (size < 2 * kHuge) return;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kHuge - 1);
    if (end > begin) (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

ZvErr ZVCALL NewHandle(ZvPluginId id, const char* name, uint32_t size, int32_t flags,
                       ZvMemHandle* out_handle) {
    HostState& h = Host();
    if (h.Enter(kMemoryNew)) return kHostErrInjected;
    if (out_handle == nullptr) return h.Violation(kMemoryNew, "null out-address for the handle");
    *out_handle = nullptr;
    if (!h.CheckPluginId(kMemoryNew, id)) return kHostErrBadArgument;
    if (name == nullptr) return h.Violation(kMemoryNew, "null name");
    if (flags != 0 && flags != 1)
        return h.Violation(kMemoryNew, "flags " + std::to_string(flags) + " are not 0 or 1");
    if (size > kMaxBlock || h.mem.size() >= kMaxHandleIndex) return kHostErrOutOfMemory;
    MemBlock block;
    // A block of 0 bytes still has an address; new blocks are always cleared.
    block.data.reset(static_cast<uint8_t*>(std::calloc(size == 0 ? 1 : size, 1)));
    if (!block.data) return kHostErrOutOfMemory;
    AdviseLargeBlock(block.data.get(), size);
    block.size = size;
    *out_handle =
        EncodeHandle<ZvMemHandle>(HandleKind::kMemory, static_cast<uint32_t>(h.mem.size()));
    h.mem.push_back(std::move(block));
    ++h.live_mem;
    return kZvErrNone;
}

ZvErr ZVCALL DisposeHandle(ZvMemHandle handle) {
    HostState& h = Host();
    // A failing release still releases: the caller has no second chance.
    const bool injected = h.Enter(kMemoryDispose);
    MemBlock* block = h.FindMem(kMemoryDispose, handle, "handle");
    if (block == nullptr) return h.last_lookup_error;
    block->data.reset();
    block->alive = false;
    block->locked = false;
    --h.live_mem;
    return injected ? ZvErr{kHostErrInjected} : ZvErr{kZvErrNone};
}

ZvErr ZVCALL LockHandle(ZvMemHandle handle, void** out_address) {
    HostState& h = Host();
    if (h.Enter(kMemoryLock)) return kHostErrInjected;
    if (out_address == nullptr) return h.Violation(kMemoryLock, "null out-address");
    *out_address = nullptr;
    MemBlock* block = h.FindMem(kMemoryLock, handle, "handle");
    if (block == nullptr) return h.last_lookup_error;
    if (block->locked) return h.Violation(kMemoryLock, "handle locked twice", kHostErrBadState);
    block->locked = true;
    *out_address = block->data.get();
    return kZvErrNone;
}

ZvErr ZVCALL UnlockHandle(ZvMemHandle handle) {
    HostState& h = Host();
    // A failing release still releases: the caller has no second chance.
    const bool injected = h.Enter(kMemoryUnlock);
    MemBlock* block = h.FindMem(kMemoryUnlock, handle, "handle");
    if (block == nullptr) return h.last_lookup_error;
    if (!block->locked)
        return h.Violation(kMemoryUnlock, "handle unlocked when not locked", kHostErrBadState);
    block->locked = false;
    return injected ? ZvErr{kHostErrInjected} : ZvErr{kZvErrNone};
}

const ZvMemorySuite1 kSuite = {NewHandle, DisposeHandle, LockHandle, UnlockHandle};

}  // namespace

const ZvMemorySuite1* MemorySuiteTable() { return &kSuite; }

}  // namespace zvh
