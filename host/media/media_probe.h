// Real media files as the host opens them: what a probe of a file tells the
// host (size, pixel aspect, duration, frame rate) and why a file cannot be
// opened. The probe itself needs the media libraries (libavformat and
// libavcodec); a build without them has none, and then only the manifest
// gives footage.
#pragma once

#include <cstdint>
#include <string>

#include "zelvane/zv_types.h"

namespace zvh {

// Why the host could not open a file that the plug-in asked for.
enum class MediaProblem {
    kNone,
    kNotListed,  // no probing configured and the manifest does not list the path
    kAbsent,     // not at the mapped path, nor by its name under any root
    kNotAFile,   // a folder, a pipe, a device or a socket of that name
    kUnreadable,
    kEmpty,
    kNotProbed,  // the media library could not read it
    kRefused,    // numbers that the host cannot hold: sizes past its limit, overlong durations
    kTimedOut,
    kMemoryLimit,  // reading it needed more memory than a probe may use
    kHostError     // the host call itself failed (a fault rule)
};

// The word of the report for a problem: "absent", "not_a_file", ...
const char* MediaProblemCode(MediaProblem problem);

struct ProbedMedia {
    int32_t width = 0;  // 0 and 0 for a file of sound alone
    int32_t height = 0;
    ZvRatio pixel_aspect{1, 1};
    ZvTime duration{0, 1};  // 0 for a still
    bool has_frame_rate = false;
    ZvRatio frame_rate{0, 1};
    bool still = false;
    std::string format;  // the container's name as the library gives it
};

struct ProbeOutcome {
    MediaProblem problem = MediaProblem::kNone;
    std::string detail;  // a readable reason when problem is not kNone
    ProbedMedia media;
};

// Whether the file at path can be opened to read, errno in *error when not;
// an open that never waits (for a pipe with no writer, say).
bool CanOpenToRead(const std::string& path, int* error);

// Whether this build can probe files at all.
bool MediaProbeAvailable();
// Why not, when it cannot, as a clause that follows "not supported in this
// build:" ("it was made without a media library to probe files", or that its
// probing module could not be loaded and the loader's reason); empty when it
// can.
std::string MediaProbeUnavailableReason();

// The media libraries that probe, with their versions ("libavformat 59.27.100,
// ..."); empty when this build or this machine has none.
std::string MediaLibraryVersion();

// Probes the file at path: opened once, it must be a regular, non-empty file,
// and the probe reads that open file alone, in a child process that is
// stopped after timeout_ms milliseconds (0: at the first chance) and may use
// kProbeMemoryLimitMb of memory. Results are kept for the process, keyed by
// the file's path, identity, size and modification time.
ProbeOutcome ProbeMediaFile(const std::string& path, int32_t timeout_ms);

// The memory that one probe may take beyond what the host process holds
// when it starts the probe.
constexpr int kProbeMemoryLimitMb = 512;

// The module that holds the media libraries, beside the host's core library,
// and its one entry: it reads the open file fd (size bytes; name is its path,
// for the formats known by their extension) and fills *out.
constexpr const char* kProbeModuleName = "libzvprobe.so";
constexpr const char* kProbeEntryName = "ZvProbe_Run";
constexpr const char* kProbeVersionName = "ZvProbe_LibraryVersion";
using ZvProbeRun = void (*)(int fd, int64_t size, const char* name, int32_t timeout_ms,
                            ProbeOutcome* out);

}  // namespace zvh
