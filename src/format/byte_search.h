// Every place of one byte value in a block of the file image, in order.
//
// The C library's memchr is the search elsewhere. The 32-bit Windows build
// runs on C libraries whose memchr looks at one byte at a time (wine's does),
// which for the whole image's walks costs more than the rest of the load; it
// compares sixteen bytes at a time itself, as every processor it runs on can
// (the build asks for SSE2).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(_WIN32) && defined(__SSE2__)
#include <emmintrin.h>
#define VLM_BYTE_SEARCH_SSE2 1
#endif

namespace vlm {

// Calls found(offset) for every byte of data[0, size) equal to `byte`, from
// the first to the last.
template <typename Found>
void ForEachByte(const uint8_t* data, size_t size, uint8_t byte, Found&& found) {
    size_t at = 0;
#if defined(VLM_BYTE_SEARCH_SSE2)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(byte));
    for (; size - at >= 16; at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)));
        while (mask != 0) {
            found(at + static_cast<size_t>(__builtin_ctz(mask)));
            mask &= mask - 1;
        }
    }
    for (; at < size; ++at) {
        if (data[at] == byte) found(at);
    }
#else
    while (at < size) {
        const void* next = std::memchr(data + at, byte, size - at);
        if (next == nullptr) break;
        at = static_cast<size_t>(static_cast<const uint8_t*>(next) - data);
        found(at);
        ++at;
    }
#endif
}

}  // namespace vlm
