// zvhost batch: every project under the paths given, each imported in a
// process of its own with a time and a memory limit, its outputs mirrored
// under OUTDIR, and the archive's summary, media table, relink map and index
// page beside them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "options.h"

namespace zvhost {

// Runs the batch (or --merge); returns the exit status: 0 every project
// imported, 1 one or more did not, 2 the batch could not run.
int RunBatch(const Options& options, const std::string& default_plugin);

// What a project's outputs are called: OUTDIR/<mirror>.<extension>, where the
// mirror is the project's path with its root and leading ".." taken off.
std::string MirrorOf(const std::string& project_path);
// The file name extension of a format's output ("json" -> ".json",
// "view" -> ".txt").
std::string OutputExtension(const std::string& format);

// The stable hash that places a project in a shard: FNV-1a (64 bits) of its
// path as the batch lists it, so every machine agrees without talking.
uint64_t ShardHash(const std::string& project_path);

// The child's side: imports one project with the batch's options, writes the
// outputs asked for and puts one JSON line for the summary on fd. Runs in the
// child process and never returns.
[[noreturn]] void RunProjectInChild(const Options& options, const std::string& default_plugin,
                                    const std::string& project, const std::string& out_base,
                                    int fd);

}  // namespace zvhost
