// File functions of the core library, over the real file system.
#include <cstdio>
#include <string>

#include "state/host_state.h"
#include "suites/memory_blocks.h"
#include "text/text_rules.h"
#include "zelvane/zelvcore1.h"

using namespace zvh;

namespace {

// The longest path accepted has 4095 bytes, because a scan that reaches 4096 counts as a path
// without an end.
constexpr size_t kMaxPath = 4096;

// The size of an open stream, keeping its position; -1 when it cannot be told.
int64_t StreamSize(std::FILE* stream) {
    const long here = std::ftell(stream);
    if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0) return -1;
    // A failing ftell gives -1, which is also this function's own error value, so it needs no
    // test. The position is put back in that case too.
    const long end = std::ftell(stream);
    std::fseek(stream, here, SEEK_SET);
    return end;
}

#if defined(__linux__) || defined(_WIN32)
// The C library's descriptor of an open stream.
int DescriptorOf(std::FILE* stream) {
#if defined(_WIN32)
    return _fileno(stream);
#else
    return fileno(stream);
#endif
}
#endif

// The code page matters because the second byte of a double-byte character can equal the path
// separator, as 0x5C does in code page 932.
std::string BaseName(const std::string& path) { return FileNamePart(path, Host().codepage); }

}  // namespace

// Records the path without touching the disk, so a missing file first shows as kHostErrNotFound
// when the file is opened or its size is asked for.
ZVCORE_API ZvErr ZVCALL FILE_New(const ZvFileSpec* spec, int32_t flags, ZvFile* out_file) {
    HostState& h = Host();
    if (h.Enter(kFileNew)) return kHostErrInjected;
    if (out_file == nullptr) return h.Violation(kFileNew, "null out-address for the file");
    *out_file = nullptr;
    if (spec == nullptr) return h.Violation(kFileNew, "null file location record");
    if (spec->kind != 1)
        return h.Violation(kFileNew, "location kind " + std::to_string(spec->kind) + " is not 1");
    if (spec->path == nullptr) return h.Violation(kFileNew, "null path");
    if (flags != 0) return h.Violation(kFileNew, "flags are not 0");
    // The scan stops at the limit, so a result equal to the limit means that no terminator was
    // met.
    const size_t length = BoundedLength(spec->path, kMaxPath);
    if (length == kMaxPath) return h.Violation(kFileNew, "path without an end within 4096 bytes");
    // FILE_Dispose leaves its record in the list, so this limit counts disposed files along with
    // live ones.
    if (h.files.size() >= kMaxHandleIndex) return kHostErrOutOfMemory;
    FileObject file;
    file.path.assign(spec->path, length);
    *out_file = EncodeHandle<ZvFile>(HandleKind::kFile, static_cast<uint32_t>(h.files.size()));
    // The handle above holds the index this record is about to get, so it has to be made before
    // the push: with two records in the list, the new one is index 2.
    h.files.push_back(file);
    ++h.live_files;
    return kZvErrNone;
}

ZVCORE_API ZvErr ZVCALL FILE_Dispose(ZvFile handle) {
    HostState& h = Host();
    // A failing release still releases: the caller has no second chance.
    const bool injected = h.Enter(kFileDispose);
    // The lookup runs even when a failure was injected, and the error of a bad handle takes
    // precedence over the injected one.
    FileObject* file = h.FindFile(kFileDispose, handle, "file");
    if (file == nullptr) return h.last_lookup_error;
    ZvErr err = kZvErrNone;
    // Streams left open are closed here, which keeps open_files in step with the real streams. The
    // misuse is recorded, but the disposal still goes through.
    if (file->data != nullptr || file->resource != nullptr) {
        err = h.Violation(kFileDispose, "file object disposed while open", kHostErrBadState);
        if (file->data != nullptr) std::fclose(file->data), --h.open_files;
        if (file->resource != nullptr) std::fclose(file->resource), --h.open_files;
        file->data = nullptr;
        file->resource = nullptr;
    }
    // The record is marked and not erased: erasing it would shift the later records, and their
    // handles would then name other files.
    file->alive = false;
    --h.live_files;
    return injected ? kHostErrInjected : err;
}

namespace {

// A file object has two streams, its data and its resources; both open and
// close alike. `what` names the stream in violations ("file", "resource file").
ZvErr OpenStream(HostState& h, CallId call, ZvFile handle, std::FILE* FileObject::*stream,
                 const char* what) {
    // The callers have already run Enter and checked the permission. CloseStream differs in that
    // it runs Enter itself, so its callers must not.
    FileObject* file = h.FindFile(call, handle, "file");
    if (file == nullptr) return h.last_lookup_error;
    // A second fopen would overwrite the pointer and lose the first stream. The two streams are
    // independent, so one file object may have both open at once.
    if (file->*stream != nullptr)
        return h.Violation(call, std::string(what) + " opened twice", kHostErrBadState);
    file->*stream = std::fopen(file->path.c_str(), "rb");
    // A failed fopen leaves the member null, so the file still counts as closed and may be opened
    // again. Whatever the cause, the caller gets kHostErrNotFound.
    if (file->*stream == nullptr) return kHostErrNotFound;
    ++h.open_files;
    return kZvErrNone;
}

// A failing release still releases: the caller has no second chance.
ZvErr CloseStream(HostState& h, CallId call, ZvFile handle, std::FILE* FileObject::*stream,
                  const char* what) {
    const bool injected = h.Enter(call);
    FileObject* file = h.FindFile(call, handle, "file");
    if (file == nullptr) return h.last_lookup_error;
    if (file->*stream == nullptr)
        return h.Violation(call, std::string(what) + " closed when not open", kHostErrBadState);
    std::fclose(file->*stream);
    // The null marks the stream as closed. Without it, a second close or FILE_Dispose would call
    // fclose on a dead stream.
    file->*stream = nullptr;
    --h.open_files;
    return injected ? ZvErr{kHostErrInjected} : ZvErr{kZvErrNone};
}

}  // namespace

// The resource stream reads the same path as the data stream, through a position of its own. The
// cell address is tested for null and not written to.
ZVCORE_API ZvErr ZVCALL FILE_OpenResFile(int32_t permission, uint8_t* cell, ZvFile handle) {
    HostState& h = Host();
    if (h.Enter(kFileOpenRes)) return kHostErrInjected;
    if (cell == nullptr) return h.Violation(kFileOpenRes, "null cell address");
    if (permission != 1) return h.Violation(kFileOpenRes, "permission is not 1");
    return OpenStream(h, kFileOpenRes, handle, &FileObject::resource, "resource file");
}

ZVCORE_API ZvErr ZVCALL FILE_CloseResFile(ZvFile handle) {
    return CloseStream(Host(), kFileCloseRes, handle, &FileObject::resource, "resource file");
}

ZVCORE_API ZvErr ZVCALL FILE_Open(int32_t permission, ZvFile handle) {
    HostState& h = Host();
    if (h.Enter(kFileOpen)) return kHostErrInjected;
    if (permission != 1) return h.Violation(kFileOpen, "permission is not 1 (read)");
    return OpenStream(h, kFileOpen, handle, &FileObject::data, "file");
}

ZVCORE_API ZvErr ZVCALL FILE_Close(ZvFile handle) {
    return CloseStream(Host(), kFileClose, handle, &FileObject::data, "file");
}

// Delivers all count bytes or fails. On success the position has moved on by count, whether the
// bytes came by mapping or by fread, so successive calls walk through the file.
ZVCORE_API ZvErr ZVCALL FILE_NRead(ZvFile handle, int32_t count, void* buffer) {
    HostState& h = Host();
    if (h.Enter(kFileRead)) return kHostErrInjected;
    if (count < 0) return h.Violation(kFileRead, "negative byte count " + std::to_string(count));
    if (buffer == nullptr && count > 0) return h.Violation(kFileRead, "null buffer");
    FileObject* file = h.FindFile(kFileRead, handle, "file");
    if (file == nullptr) return h.last_lookup_error;
    if (file->data == nullptr)
        return h.Violation(kFileRead, "file read when not open", kHostErrBadState);
    const long here = std::ftell(file->data);
    // In a file of 100 bytes at position 90, a count of 10 is read and a count of 11 is refused.
    // StreamSize puts the position back, so a refused read can be followed by a smaller one from
    // the same place.
    const int64_t size = StreamSize(file->data);
    if (here < 0 || size < 0) return kHostErrIo;
    // More than remains fails and reads nothing.
    if (static_cast<int64_t>(count) > size - here) {
        // Refused reads are recorded too, with a null buffer and true as the last argument, where
        // successful ones pass the buffer and false.
        h.RecordRead(file->path, here, nullptr, count, true);
        return kHostErrIo;
    }
    // A zero count may come with a null buffer, so it has to leave before the buffer is used. It
    // is not recorded.
    if (count == 0) return kZvErrNone;
#if defined(__linux__) || defined(_WIN32)
    // A read of the whole rest of the file into a large block takes the
    // file's pages themselves instead of zeroed pages and a copy over them.
    switch (MapFileIntoBlock(h, buffer, static_cast<size_t>(count), DescriptorOf(file->data), here,
                             size)) {
        case FileMapping::kMapped:
            // Mapping does not go through the stream, so its position is moved by hand to where
            // fread would have left it. Otherwise the next read would deliver the same bytes
            // again.
            if (std::fseek(file->data, here + count, SEEK_SET) != 0) return kHostErrIo;
            h.RecordRead(file->path, here, buffer, count, false);
            return kZvErrNone;
        case FileMapping::kBlockLost:
            return kHostErrIo;
        // A refusal is the one result that goes on to fread; after kBlockLost the buffer is not
        // touched again.
        case FileMapping::kRefused:
            break;
    }
#endif
    // The bytes were counted as present above, so a short result here means a read error or a file
    // that changed in the meantime.
    if (std::fread(buffer, 1, static_cast<size_t>(count), file->data) !=
        static_cast<size_t>(count)) {
        return kHostErrIo;
    }
    h.RecordRead(file->path, here, buffer, count, false);
    return kZvErrNone;
}

ZVCORE_API ZvErr ZVCALL FILE_InqSize(ZvFile handle, int32_t fork, int32_t* out_size) {
    HostState& h = Host();
    if (h.Enter(kFileSize)) return kHostErrInjected;
    if (out_size == nullptr) return h.Violation(kFileSize, "null out-address for the size");
    if (fork != 0) return h.Violation(kFileSize, "fork is not 0");
    FileObject* file = h.FindFile(kFileSize, handle, "file");
    if (file == nullptr) return h.last_lookup_error;
    int64_t size = -1;
    // An open file is measured through its own stream, whose position survives. A closed one is
    // opened just for the measurement, and open_files leaves that stream out because it is closed
    // again at once.
    if (file->data != nullptr) {
        size = StreamSize(file->data);
    } else {
        std::FILE* probe = std::fopen(file->path.c_str(), "rb");
        if (probe == nullptr) return kHostErrNotFound;
        size = StreamSize(probe);
        std::fclose(probe);
    }
    // The result has 32 bits: a file of 2147483648 bytes is refused, where a plain cast would give
    // a negative size.
    if (size < 0 || size > INT32_MAX) return kHostErrIo;
    *out_size = static_cast<int32_t>(size);
    return kZvErrNone;
}

ZVCORE_API ZvErr ZVCALL FILE_InqName(ZvFile handle, int32_t flags, char* out_name) {
    HostState& h = Host();
    if (h.Enter(kFileName)) return kHostErrInjected;
    if (out_name == nullptr) return h.Violation(kFileName, "null name buffer");
    if (flags != 0) return h.Violation(kFileName, "flags are not 0");
    FileObject* file = h.FindFile(kFileName, handle, "file");
    if (file == nullptr) return h.last_lookup_error;
    const std::string name = BaseName(file->path);
    // One byte is kept for the terminator, so a longer name is cut to kZvFileNameSize - 1 bytes
    // and the call still succeeds. The caller's buffer has to hold kZvFileNameSize bytes.
    const size_t count = name.size() < kZvFileNameSize - 1 ? name.size() : kZvFileNameSize - 1;
    name.copy(out_name, count);
    // std::string::copy adds no terminator.
    out_name[count] = '\0';
    return kZvErrNone;
}
