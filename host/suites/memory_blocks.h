// What the file functions ask of the memory suite's blocks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/host_state.h"

namespace zvh {

// What became of a read that MapFileIntoBlock was asked to take.
enum class FileMapping {
    kMapped,     // the block holds the file's bytes
    kRefused,    // the block is as it was: the caller reads the bytes instead
    kBlockLost,  // the block's pages are gone and could not be had again: the
                 // read fails, the block is empty
};

// Fills `count` bytes at `buffer` with the file's bytes from `offset` by
// mapping the file's pages there (private: a write copies its page), when
// `buffer` is the start of a block in a mapping of its own that holds the
// count, the offset lies on a page (on Windows: on the allocation
// granularity, and the block is of the count's size) and the count reaches
// the end of the file. The block's bytes after the count keep what they
// held. kRefused, and the block untouched, when any of that is not so or
// the system refuses. `fd` is the C library's descriptor of the open file.
FileMapping MapFileIntoBlock(HostState& h, void* buffer, size_t count, int fd, int64_t offset,
                             int64_t file_size);

}  // namespace zvh
