// What the file functions ask of the memory suite's blocks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/host_state.h"

namespace zvh {

// Fills `count` bytes at `buffer` with the file's bytes from `offset` by
// mapping the file's pages there (private: a write copies its page), when
// `buffer` is the start of a block in a mapping of its own that holds the
// count, the offset lies on a page and the count reaches the end of the
// file. The block's bytes after the count keep what they held. False, and
// the block untouched, when any of that is not so or the system refuses:
// the caller reads the bytes instead.
bool MapFileIntoBlock(HostState& h, void* buffer, size_t count, int fd, int64_t offset,
                      int64_t file_size);

}  // namespace zvh
