// The ZVGP Memory Suite: blocks behind opaque handles, with lock bookkeeping.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#elif defined(_WIN32)
#include <io.h>
#include <windows.h>
#endif

#include "state/host_state.h"
#include "suites/memory_blocks.h"

namespace zvh {

namespace {

#if defined(__linux__) || defined(_WIN32)
// Blocks from this size on are mappings of their own: zero pages that cost
// nothing until touched, which a whole file's read replaces by the file's
// own pages instead of zeroing them and copying the file over them.
constexpr uint32_t kMappedBlock = 4u << 20;
#endif

#if defined(__linux__)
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
            block.data.get_deleter().mapped = static_cast<uint32_t>(PageRound(size));
            block.data.reset(static_cast<uint8_t*>(pages));
        }
    }
#elif defined(_WIN32)
    if (size >= kMappedBlock) {
        void* pages = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (pages != nullptr) {
            block.data.get_deleter().mapped = size;
            block.data.reset(static_cast<uint8_t*>(pages));
        }
    }
#endif
    if (!block.data && SmallBlocks::Takes(size)) {
        block.data.get_deleter().pooled = true;
        block.data.reset(h.small_blocks.Take(size));
    }
    if (!block.data) {
        block.data.get_deleter().pooled = false;
        block.data.reset(static_cast<uint8_t*>(std::calloc(size == 0 ? 1 : size, 1)));
    }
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
    if (block->data.get_deleter().pooled) {
        h.small_blocks.Give(block->data.release(), block->size);
    } else {
        block->data.reset();
    }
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

#if defined(__linux__) || defined(_WIN32)
// The live block of pages of its own that begins at `buffer`, or null: only
// such a block can take a mapping of a file.
MemBlock* MappedBlockAt(HostState& h, const void* buffer) {
    MemBlock* block = nullptr;
    for (const uint32_t index : h.mapped_mem) {
        MemBlock& candidate = h.mem[index];
        if (candidate.alive && candidate.data.get() == buffer) block = &candidate;
    }
    return block;
}
#endif

}  // namespace

FileMapping MapFileIntoBlock(HostState& h, void* buffer, size_t count, int fd, int64_t offset,
                             int64_t file_size) {
#if defined(__linux__)
    if (count < kMappedBlock || offset < 0 || offset % static_cast<int64_t>(PageSize()) != 0 ||
        offset + static_cast<int64_t>(count) != file_size)
        return FileMapping::kRefused;
    MemBlock* const block = MappedBlockAt(h, buffer);
    if (block == nullptr || count > block->size) return FileMapping::kRefused;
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
    if (pages == MAP_FAILED) return FileMapping::kRefused;
    if (mremap(pages, length, length, MREMAP_MAYMOVE | MREMAP_FIXED, start) != start) {
        // The block's pages may be gone already: zero pages again, and the
        // bytes after the count as they were; the read goes on by copy.
        (void)munmap(pages, length);
        zero_pages();
        return FileMapping::kRefused;
    }
    if (mprotect(start, length, PROT_READ | PROT_WRITE) != 0) {
        zero_pages();
        return FileMapping::kRefused;
    }
    if (tail != 0 && std::memcmp(start + count, kept.data(), tail) != 0)
        std::memcpy(start + count, kept.data(), tail);
    return FileMapping::kMapped;
#elif defined(_WIN32)
    // A view begins on the system's allocation granularity, in the file as
    // in memory (where the block's own pages begin on it). A view cannot
    // keep bytes of a block past the file's end: only a block of the
    // count's size is mapped.
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const auto granularity = static_cast<int64_t>(system.dwAllocationGranularity);
    if (count < kMappedBlock || offset < 0 || granularity <= 0 || offset % granularity != 0 ||
        offset + static_cast<int64_t>(count) != file_size)
        return FileMapping::kRefused;
    MemBlock* const block = MappedBlockAt(h, buffer);
    if (block == nullptr || count != block->size) return FileMapping::kRefused;
    const auto file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (file == INVALID_HANDLE_VALUE) return FileMapping::kRefused;
    // Copy on write: a page the plug-in writes is copied then, alone, and
    // the file stays as it is.
    const HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_WRITECOPY, 0, 0, nullptr);
    if (mapping == nullptr) return FileMapping::kRefused;
    const auto high = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    const auto low = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFFu);
    // Tried elsewhere first, so that a file the system will not map leaves
    // the block as it was.
    void* const trial = MapViewOfFile(mapping, FILE_MAP_COPY, high, low, count);
    if (trial == nullptr) {
        CloseHandle(mapping);
        return FileMapping::kRefused;
    }
    UnmapViewOfFile(trial);
    // The block's pages give way to the view at their address. A view
    // holds its mapping open: the handle is not needed after.
    uint8_t* const start = block->data.get();
    if (VirtualFree(start, 0, MEM_RELEASE) == 0) {
        CloseHandle(mapping);
        return FileMapping::kRefused;
    }
    void* const view = MapViewOfFileEx(mapping, FILE_MAP_COPY, high, low, count, start);
    CloseHandle(mapping);
    if (view == start) return FileMapping::kMapped;
    if (view != nullptr) UnmapViewOfFile(view);
    // Zero pages at the address again, as the block was; the read goes on
    // by copy.
    if (VirtualAlloc(start, block->size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE) == start)
        return FileMapping::kRefused;
    // Another thread took the address in the meantime: the block is gone.
    (void)block->data.release();
    block->size = 0;
    return FileMapping::kBlockLost;
#else
    (void)h;
    (void)buffer;
    (void)count;
    (void)fd;
    (void)offset;
    (void)file_size;
    return FileMapping::kRefused;
#endif
}

const ZvMemorySuite1* MemorySuiteTable() { return &kSuite; }

}  // namespace zvh
