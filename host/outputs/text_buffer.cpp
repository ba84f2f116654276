#include "outputs/text_buffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace zvh {
namespace {

#if defined(__linux__)
// Room from this size on is a mapping of its own, in whole chunks.
constexpr size_t kMapped = size_t{2} << 20;

// Fills in the pages of a range at once (Linux 5.14 on); elsewhere the
// advice is refused and the pages come with their first writes.
constexpr int kPopulateWrite = 23;  // MADV_POPULATE_WRITE

size_t PageSize() {
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return page;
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
        want = (want + kMapped - 1) & ~(kMapped - 1);
        void* got = mmap(nullptr, want, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (got != MAP_FAILED) {
            char* room_at = static_cast<char*>(got);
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

void TextBuffer::Prepare(size_t from, size_t to) {
#if defined(__linux__)
    if (mapped_ == 0) return;
    if (to > capacity_) to = capacity_;
    const size_t page = PageSize();
    from &= ~(page - 1);
    if (to <= from) return;
    (void)madvise(data_ + from, to - from, kPopulateWrite);
#else
    (void)from;
    (void)to;
#endif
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
