/*
 * Lets libavformat read a descriptor that is already open, through its custom I/O callbacks. Open
 * makes this reader the callbacks' opaque pointer, so the reader must outlive every use of the
 * context. Read and Seek share the descriptor's own file position and one deadline, which stays
 * passed once seen; the descriptor is not closed here.
 */
#include "media/probe/descriptor_io.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace zvh {

namespace {

constexpr int kBufferSize = 64 * 1024;

}  // namespace

DescriptorReader::~DescriptorReader() {
    if (io_ != nullptr) {
        // The library may have replaced the buffer; the context's own is freed.
        av_freep(&io_->buffer);
        // Frees the context but not its buffer, which therefore goes first.
        avio_context_free(&io_);
    }
}

AVIOContext* DescriptorReader::Open() {
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (buffer == nullptr) return nullptr;
    io_ = avio_alloc_context(buffer, kBufferSize, 0, this, &DescriptorReader::Read, nullptr,
                             &DescriptorReader::Seek);
    // Without a context the destructor has nothing to free the buffer through.
    if (io_ == nullptr) av_free(buffer);
    return io_;
}

bool DescriptorReader::DeadlinePassed() {
    if (!passed_ && std::chrono::steady_clock::now() >= deadline_) passed_ = true;
    return passed_;
}

int DescriptorReader::Read(void* opaque, uint8_t* buffer, int size) {
    auto* self = static_cast<DescriptorReader*>(opaque);
    if (self->DeadlinePassed()) {
        // Set only on a refusal: a deadline passing after the last read leaves it false.
        self->cut_short_ = true;
        return AVERROR_EXIT;
    }
    for (;;) {
        const ssize_t n = ::read(self->fd_, buffer, static_cast<size_t>(size));
        if (n > 0) return static_cast<int>(n);
        // The library expects an end-of-file code, not a count of 0.
        if (n == 0) return AVERROR_EOF;
        if (errno != EINTR) return AVERROR(errno);
    }
}

int64_t DescriptorReader::Seek(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<DescriptorReader*>(opaque);
    // A size query moves nothing, so it is answered even after the deadline.
    if ((whence & AVSEEK_SIZE) != 0) return self->size_;
    if (self->DeadlinePassed()) {
        self->cut_short_ = true;
        return AVERROR_EXIT;
    }
    // lseek does not know this flag, and the check below would reject it.
    whence &= ~AVSEEK_FORCE;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return AVERROR(EINVAL);
    const off_t at = ::lseek(self->fd_, static_cast<off_t>(offset), whence);
    return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
}

}  // namespace zvh
