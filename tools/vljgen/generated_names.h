// Names for generated projects: a small deterministic random source and the
// texts of clips, bins and files, optionally in code page 932 with
// double-byte characters whose second byte is '[' or '\'.
#pragma once

#include <cstdint>
#include <string>

namespace vljgen {

// splitmix64: the same numbers for a seed on every platform and library.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next();
    // 0 .. n-1 (n > 0).
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }
    int32_t Between(int32_t lo, int32_t hi) {  // lo .. hi inclusive
        return lo + static_cast<int32_t>(Below(static_cast<uint32_t>(hi - lo + 1)));
    }
    // true with the chance percent / 100.
    bool Percent(uint32_t percent) { return Below(100) < percent; }

private:
    uint64_t state_;
};

class NameMaker {
public:
    NameMaker(Random& random, bool double_byte) : random_(random), double_byte_(double_byte) {}

    // A word of a name: ASCII, or (double-byte mode, about one in three) a
    // run of code page 932 characters, some with a trail byte of 0x5B or 0x5C.
    std::string Word(int32_t number);
    // A folder part for footage paths, ending with a backslash.
    std::string MediaFolder(int32_t number);

private:
    Random& random_;
    bool double_byte_;
};

}  // namespace vljgen
