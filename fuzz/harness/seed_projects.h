// The writer-made part of the fuzzers' seed corpus: small projects of both
// versions that reach the paths the examples leave out (bins within bins,
// markers, audio and superimpose tracks, other platforms, synthetic media,
// plug-in module files, host-effect filters with every parameter type). The
// paths match fuzz/host-config.json. make_seeds writes them into files; the
// tag index's differential test reads them from here.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vlmh {

// (file name, project text) of every writer-made seed.
std::vector<std::pair<std::string, std::string>> SeedProjects();

}  // namespace vlmh
