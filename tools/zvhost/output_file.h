// zvhost's output files (the timeline picture, exports): each written whole to
// a temporary name beside its target, flushed to the disk, and renamed over
// the target only when every output of the run is complete, so that a failed
// or interrupted run leaves each old output as it was and never a half or
// empty file under the name asked for; and never written over one of the
// run's inputs. A target that is no regular file (a pipe, a device, "-" for
// standard output) is written directly, as other tools do.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zvhost {

// The output name that means standard output.
constexpr const char* kStandardOutput = "-";

// The files that no output of this run may replace: (what, path) such as
// ("project", "p.vlj"). An output is compared with them by file identity
// (device and inode, volume and file index on Windows), so another spelling,
// a symbolic or a hard link of an input is that input still. Where a file
// does not exist (yet), the absolute paths are compared instead.
// ProtectInputs starts the list; ProtectMoreInputs adds to it (the media
// files that the run found, known only once it has run).
void ProtectInputs(const std::vector<std::pair<std::string, std::string>>& inputs);
void ProtectMoreInputs(const std::vector<std::pair<std::string, std::string>>& inputs);

// zvhost's own executable and the host libraries it runs with, for the list
// above: an output over one of them would leave a build that no longer runs.
std::vector<std::pair<std::string, std::string>> OwnFiles();

// Whether the outputs asked for, (option, path) such as ("--svg", "t.svg"),
// may be written: none names a protected input or the same file as another.
// False with *error in one line naming the option, the file and the input.
bool CheckOutputs(const std::vector<std::pair<std::string, std::string>>& outputs,
                  std::string* error);

// Whether standard output is one of the protected inputs (a project given
// with `>> p.vlj`); false with *error saying so.
bool CheckStandardOutput(std::string* error);

// The outputs of one run, all or none. Stage writes each to its temporary
// file (a direct target is written by Commit, before any rename); Commit
// renames them all once every one is complete. An object that goes without
// a successful Commit removes every temporary file it made.
class OutputBatch {
public:
    OutputBatch();
    ~OutputBatch();
    OutputBatch(const OutputBatch&) = delete;
    OutputBatch& operator=(const OutputBatch&) = delete;

    // `write` puts the content into the open file and returns false when a
    // write failed; it must stay callable until Commit. False with *error in
    // one line naming the file when it cannot be written.
    bool Stage(const std::string& path, const char* what, std::string* error,
               std::function<bool(std::FILE*)> write);
    bool Commit(std::string* error);

    struct Pending;

private:
    std::vector<std::unique_ptr<Pending>> pending_;
};

// Whether each output is flushed to the disk before its rename (the
// default), or left to the system's cache: zvhost batch writes thousands
// and flushes the whole file system once at its end instead (a kill leaves
// every output whole either way; only a power cut needs the flush).
void SetFlushEachOutput(bool on);

// One output written the same way, alone.
bool WriteOutputFile(const std::string& path, std::string_view content, const char* what,
                     std::string* error);

// Standard output: whether every write to it so far went through, once
// flushed; false with *error naming it and what went wrong.
bool FlushStandardOutput(std::string* error);

// Called first: puts fds 0 to 2 back in place when the run was started with
// one of them closed (`>&-`), since an open of zvhost's would take the number
// and what is meant for standard output would go into that file (the stand-in
// refuses writes, so a closed standard output is still reported as such); and
// has std::cout keep the reason of a failed write for FlushStandardOutput.
void PrepareStandardStreams();

}  // namespace zvhost
