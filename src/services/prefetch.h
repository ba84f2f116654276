// Hints to the processor to fetch memory into the cache ahead of its use.
// A prefetch never faults and changes no value: a wrong or null address costs
// nothing but the hint.
#pragma once

namespace vlm {

// The cache line at p.
inline void PrefetchLine(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    if (p != nullptr) __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// The record at p: its first 256 bytes, the size of a clip or track record.
inline void PrefetchRecord(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    // Written out line by line: GCC drops a loop whose body is only
    // prefetches as if it did nothing.
    if (p == nullptr) return;
    const char* const bytes = static_cast<const char*>(p);
    __builtin_prefetch(bytes);
    __builtin_prefetch(bytes + 64);
    __builtin_prefetch(bytes + 128);
    __builtin_prefetch(bytes + 192);
#else
    (void)p;
#endif
}

}  // namespace vlm
