// The library's reading of a media file, from a descriptor that the host
// opened and checked: nothing in the library opens the file by its name.
#pragma once

#include <chrono>
#include <cstdint>

extern "C" {
#include <libavformat/avio.h>
}

namespace zvh {

// Reads from fd until the deadline; every read and seek after it fails, so
// that a library that loops over the file gives up at the deadline too.
class DescriptorReader {
public:
    DescriptorReader(int fd, int64_t size, std::chrono::steady_clock::time_point deadline)
        : fd_(fd), size_(size), deadline_(deadline) {}
    DescriptorReader(const DescriptorReader&) = delete;
    DescriptorReader& operator=(const DescriptorReader&) = delete;
    ~DescriptorReader();

    // The I/O context over the descriptor, null when memory ran out; it
    // belongs to this reader.
    AVIOContext* Open();
    bool DeadlinePassed();
    // Whether a read or seek was refused for the deadline: whatever the
    // library made of the file then, it had not all it asked for.
    bool CutShort() const { return cut_short_; }

private:
    static int Read(void* opaque, uint8_t* buffer, int size);
    static int64_t Seek(void* opaque, int64_t offset, int whence);

    int fd_;
    int64_t size_;
    std::chrono::steady_clock::time_point deadline_;
    bool passed_ = false;
    bool cut_short_ = false;
    AVIOContext* io_ = nullptr;
};

}  // namespace zvh
