// The ZVGP Memory Suite: blocks behind opaque handles, with lock bookkeeping.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "state/host_state.h"
#include "suites/memory_blocks.h"

namespace zvh {

namespace {

#if defined(__linux__)
// Blocks from this size on are mappings of their own: zero pages that cost
// nothing until touched, which a whole file's read replaces by the file's
// own pages instead of zeroing them and copying the file over them.
constexpr uint32_t kMappedBlock = 4u << 20;

size_t PageSize() {
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

size_t PageRound(size_t size) { return (size + PageSize() - 1) & ~(PageSize() - 1); }
#endif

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
#if defined(__linux__)
    if (size >= kMappedBlock) {
        void* pages = mmap(nullptr, PageRound(size), PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages != MAP_FAILED) {
            block.data.get_deleter().mapped = PageRound(size);
            block.data.reset(static_cast<uint8_t*>(pages));
        }
    }
#endif
    if (!block.data) block.data.reset(static_cast<uint8_t*>(std::calloc(size == 0 ? 1 : size, 1)));
    if (!block.data) return kHostErrOutOfMemory;
    AdviseLargeBlock(block.data.get(), size);
    block.size = size;
    const auto index = static_cast<uint32_t>(h.mem.size());
    if (block.data.get_deleter().mapped != 0) h.mapped_mem.push_back(index);
    *out_handle = EncodeHandle<ZvMemHandle>(HandleKind::kMemory, index);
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

bool MapFileIntoBlock(HostState& h, void* buffer, size_t count, int fd, int64_t offset,
                      int64_t file_size) {
#if defined(__linux__)
    if (count < kMappedBlock || offset < 0 || offset % static_cast<int64_t>(PageSize()) != 0 ||
        offset + static_cast<int64_t>(count) != file_size)
        return false;
    MemBlock* block = nullptr;
    for (const uint32_t index : h.mapped_mem) {
        MemBlock& candidate = h.mem[index];
        if (candidate.alive && candidate.data.get() == buffer) block = &candidate;
    }
    if (block == nullptr || count > block->size) return false;
    uint8_t* const start = block->data.get();
    const size_t length = PageRound(count);
    // The bytes of the last page after the count belong to the block, not to
    // the read: kept, and put back over the file's zeros after its end.
    const size_t tail = length - count;
    const std::vector<uint8_t> kept(start + count, start + count + tail);
    const auto zero_pages = [&]() {
        (void)mmap(start, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
                   -1, 0);
        if (tail != 0) std::memcpy(start + count, kept.data(), tail);
    };
    // Mapped read-only and populated (every page at once, no fault per
    // page), then opened for writing: a page the plug-in writes is copied
    // then, and only that page. Mapped elsewhere first and then moved over
    // the block, so that a refusal leaves the block as it was.
    void* pages = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, offset);
    if (pages == MAP_FAILED) return false;
    if (mremap(pages, length, length, MREMAP_MAYMOVE | MREMAP_FIXED, start) != start) {
        // The block's pages may be gone already: zero pages again, and the
        // bytes after the count as they were; the read goes on by copy.
        (void)munmap(pages, length);
        zero_pages();
        return false;
    }
    if (mprotect(start, length, PROT_READ | PROT_WRITE) != 0) {
        zero_pages();
        return false;
    }
    if (tail != 0 && std::memcmp(start + count, kept.data(), tail) != 0)
        std::memcpy(start + count, kept.data(), tail);
    return true;
#else
    (void)h;
    (void)buffer;
    (void)count;
    (void)fd;
    (void)offset;
    (void)file_size;
    return false;
#endif
}

const ZvMemorySuite1* MemorySuiteTable() { return &kSuite; }

}  // namespace zvh
