#include "outputs/text_buffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace zvh {
namespace {

constexpr size_t kHugePage = size_t{2} << 20;

#if defined(__linux__)
// Room from this size on is a mapping of its own.
constexpr size_t kMapped = kHugePage;

// `bytes` (whole huge pages) of fresh pages that start on a huge page, with
// the advice to back them by huge pages; null when the system refuses.
// Mapped a huge page larger and trimmed to the boundary: a mapping is only
// aligned to a small page.
char* MapRoom(size_t bytes) {
    const size_t over = bytes + kHugePage;
    void* got = mmap(nullptr, over, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (got == MAP_FAILED) return nullptr;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(got);
    const uintptr_t aligned = (begin + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > begin) (void)munmap(got, aligned - begin);
    const uintptr_t end = aligned + bytes;
    if (begin + over > end) (void)munmap(reinterpret_cast<void*>(end), begin + over - end);
#if defined(MADV_HUGEPAGE)
    (void)madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<char*>(aligned);
}
#endif

}  // namespace

void TextBuffer::Reserve(size_t room) {
    if (room >= SIZE_MAX / 4 - size_) throw std::bad_alloc();
    const size_t need = size_ + room + 1;
    if (need <= capacity_) return;
    // Doubled at least: a writer that outgrows its estimate copies the text
    // a few times only.
    size_t want = need < 2 * capacity_ ? 2 * capacity_ : need;
#if defined(__linux__)
    if (want >= kMapped) {
        want = (want + kHugePage - 1) & ~(kHugePage - 1);
        if (char* room_at = MapRoom(want)) {
            if (size_ != 0) std::memcpy(room_at, data_, size_);
            Release();
            data_ = room_at;
            capacity_ = mapped_ = want;
            return;
        }
    }
#endif
    if (mapped_ != 0) {
        // A mapping that cannot grow into another: the rest from malloc.
        char* moved = static_cast<char*>(std::malloc(want));
        if (moved == nullptr) throw std::bad_alloc();
        std::memcpy(moved, data_, size_);
        Release();
        mapped_ = 0;
        data_ = moved;
    } else {
        char* grown = static_cast<char*>(std::realloc(data_, want));
        if (grown == nullptr) throw std::bad_alloc();
        data_ = grown;
    }
    capacity_ = want;
}

void TextBuffer::Swap(TextBuffer& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(mapped_, other.mapped_);
}

void TextBuffer::Release() noexcept {
#if defined(__linux__)
    if (mapped_ != 0) {
        (void)munmap(data_, mapped_);
        return;
    }
#endif
    std::free(data_);
}

}  // namespace zvh
