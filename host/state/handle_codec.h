// Opaque handles: a kind tag and a table index packed into a pointer-sized
// value. The host never dereferences a handle it is given; it decodes it and
// looks the index up in the table of that kind, so a stale or made-up handle
// is answered with an error, never a crash. Indexes are never reused, so a
// disposed handle stays recognisable as disposed.
#pragma once

#include <cstdint>

namespace zvh {

enum class HandleKind : uint32_t {
    kMemory = 1,
    kStringTable = 2,
    kItem = 3,
    kComp = 4,
    kCompRef = 5,
    kFootage = 6,
    kLayer = 7,
    kStream = 8,
    kInstalledEffect = 9,
    kAppliedEffect = 10,
    kFile = 11
};

constexpr unsigned kHandleIndexBits = 28;
constexpr uintptr_t kHandleIndexMask = (uintptr_t{1} << kHandleIndexBits) - 1;
constexpr uint32_t kMaxHandleIndex = static_cast<uint32_t>(kHandleIndexMask) - 1;

template <typename H>
H EncodeHandle(HandleKind kind, uint32_t index) {
    const uintptr_t value =
        (static_cast<uintptr_t>(kind) << kHandleIndexBits) | (static_cast<uintptr_t>(index) + 1);
    return reinterpret_cast<H>(value);
}

// The index of a handle of that kind, or -1 when the value is no such handle.
template <typename H>
int64_t DecodeHandle(H handle, HandleKind kind) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    if ((value >> kHandleIndexBits) != static_cast<uintptr_t>(kind)) return -1;
    const uintptr_t index1 = value & kHandleIndexMask;
    if (index1 == 0) return -1;
    return static_cast<int64_t>(index1 - 1);
}

}  // namespace zvh
