// One probe run in a child process that the host can stop: it reads only the
// descriptor it is given, has a limit on its address space, ends when the
// host does, and is killed when its deadline passes; its outcome comes back
// over a pipe.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

#include "media/media_probe.h"

namespace zvh {

// Runs run(fd, size, name, timeout_ms) in a child process and gives its
// outcome: timed out when it has not answered within timeout_ms and a grace
// of kProbeGraceMs, a reason when it ended without an answer or answered what
// no probe gives. *settled is false when the outcome says nothing lasting of
// the file (the probe could not start, or ran out of time), so that it is
// not kept.
ProbeOutcome ProbeInChild(ZvProbeRun run, int fd, int64_t size, const std::string& name,
                          int32_t timeout_ms, bool* settled);

// What the child of a probe does once its limits are set and every
// descriptor but `keep` and its answer's is closed: writes its answer to the
// descriptor it is given; the child then ends (_exit).
using ProbeChildWork = std::function<void(int answer)>;
using ForkFunction = pid_t (*)();

// The child's side given as work: ProbeInChild is this with the module's
// probe and its answer encoded. fork_process makes the child (fork when
// null; tests give one that fails).
ProbeOutcome RunProbeChild(const ProbeChildWork& work, int keep, int32_t timeout_ms, bool* settled,
                           ForkFunction fork_process = nullptr);

// The time that a probe's child has past its own deadline to answer; the
// child gives up itself at its deadline wherever it reads the file.
constexpr int32_t kProbeGraceMs = 250;

}  // namespace zvh
