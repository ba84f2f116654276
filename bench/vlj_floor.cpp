// vlj_floor FILE: the benchmark's floor as a whole process: reads FILE once,
// finds every tag and converts every value (floor_reader.h), and prints what
// it found on one line. bench/run.sh times it beside `zvhost import --json`.
#include <cstdio>
#include <string>

#include "floor_reader.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vlj_floor FILE\n");
        return 2;
    }
    std::string bytes, error;
    if (!vlmfloor::FloorRead(argv[1], &bytes, &error)) {
        std::fprintf(stderr, "vlj_floor: %s\n", error.c_str());
        return 1;
    }
    const vlmfloor::FloorCounts c = vlmfloor::FloorParse(bytes.data(), bytes.size());
    std::printf("%llu lines, %llu tags, %llu numbers, %llu texts, sum %llu\n",
                static_cast<unsigned long long>(c.lines), static_cast<unsigned long long>(c.tags),
                static_cast<unsigned long long>(c.numbers),
                static_cast<unsigned long long>(c.texts), static_cast<unsigned long long>(c.sum));
    return 0;
}
