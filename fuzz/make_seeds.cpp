// Writes the writer-made part of the fuzzers' seed corpus
// (harness/seed_projects.h) into a folder.
//   make_seeds OUT_DIR
#include <cstdio>
#include <fstream>
#include <string>

#include "harness/seed_projects.h"

namespace {

bool Save(const std::string& dir, const std::string& name, const std::string& text) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    for (const auto& seed : vlmh::SeedProjects()) ok &= Save(dir, seed.first, seed.second);
    if (!ok) {
        std::fprintf(stderr, "make_seeds: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
