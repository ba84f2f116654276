#include "output_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <streambuf>
#include <string>
#include <system_error>

#include "zv_substitute.h"

#ifdef _WIN32
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zvhost {
namespace {

// The longest name of one entry in a folder, on every file system zvhost
// writes to in practice.
constexpr size_t kNameMax = 255;

// What a file is, whatever it is called: its identity where it exists, else
// its absolute path.
struct FileIdentity {
    bool exists = false;
    uint64_t device = 0;
    uint64_t file = 0;
    std::string absolute;
};

FileIdentity StandardOutputIdentity() {
    FileIdentity id;
    id.absolute = "standard output";
#ifdef _WIN32
    const HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
    BY_HANDLE_FILE_INFORMATION info;
    if (h != INVALID_HANDLE_VALUE && h != nullptr && GetFileType(h) == FILE_TYPE_DISK &&
        GetFileInformationByHandle(h, &info) != 0) {
        id.exists = true;
        id.device = info.dwVolumeSerialNumber;
        id.file = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    }
#else
    // Only a regular file can be an input: a terminal or a pipe is nobody's.
    struct stat st;
    if (fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode)) {
        id.exists = true;
        id.device = static_cast<uint64_t>(st.st_dev);
        id.file = static_cast<uint64_t>(st.st_ino);
    }
#endif
    return id;
}

FileIdentity IdentityOf(const std::string& path) {
    if (path == kStandardOutput) return StandardOutputIdentity();
    FileIdentity id;
    std::error_code ec;
    id.absolute =
        std::filesystem::absolute(std::filesystem::u8path(path), ec).lexically_normal().u8string();
    if (ec) id.absolute = path;
#ifdef _WIN32
    const HANDLE h =
        CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info;
        if (GetFileInformationByHandle(h, &info) != 0) {
            id.exists = true;
            id.device = info.dwVolumeSerialNumber;
            id.file = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        }
        CloseHandle(h);
    }
#else
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        id.exists = true;
        id.device = static_cast<uint64_t>(st.st_dev);
        id.file = static_cast<uint64_t>(st.st_ino);
    }
#endif
    return id;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
    if (a.exists && b.exists) return a.device == b.device && a.file == b.file;
    return a.absolute == b.absolute;
}

struct Protected {
    std::string what;
    std::string path;
    FileIdentity id;
};

std::vector<Protected>& ProtectedInputs() {
    static std::vector<Protected> inputs;
    return inputs;
}

// The protected input that path is; null when none.
const Protected* InputAt(const FileIdentity& id) {
    for (const Protected& input : ProtectedInputs()) {
        if (SameFile(input.id, id)) return &input;
    }
    return nullptr;
}

std::string Describe(const char* what, const std::string& path) {
    if (path == kStandardOutput) return std::string("the ") + what + " to standard output";
    return std::string("the ") + what + " " + path;
}

std::string CannotWrite(const char* what, const std::string& path, const std::string& why) {
    return "cannot write " + Describe(what, path) + ": " + why;
}

// The temporary name beside path: its name with ".zvhost-PID.tmp" added,
// the name cut short (at a character's start) where that would pass the
// longest name a folder holds. The process id keeps it apart from other
// runs, `attempt` from a name already taken.
std::string TemporaryNameBeside(const std::string& path, int attempt) {
#ifdef _WIN32
    const unsigned long id = GetCurrentProcessId();
    const size_t cut = path.find_last_of("\\/");
#else
    const unsigned long id = static_cast<unsigned long>(getpid());
    const size_t cut = path.rfind('/');
#endif
    const size_t start = cut == std::string::npos ? 0 : cut + 1;
    const std::string suffix = ".zvhost-" + std::to_string(id) +
                               (attempt == 0 ? "" : "-" + std::to_string(attempt)) + ".tmp";
    size_t length = path.size() - start;
    if (length + suffix.size() > kNameMax) {
        length = kNameMax - suffix.size();
        while (length > 0 && (static_cast<unsigned char>(path[start + length]) & 0xC0) == 0x80)
            --length;
    }
    return path.substr(0, start + length) + suffix;
}

// A new temporary file beside path, made by this call: an existing name (a
// stale file, a link someone put there) is never opened, so the write cannot
// run through it into another file. Null with errno set when none can be made.
std::FILE* CreateTemporaryBeside(const std::string& path, std::string* temp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temp = TemporaryNameBeside(path, attempt);
#ifdef _WIN32
        const int fd =
            _open(temp->c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
        const int fd =
            open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
#endif
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return nullptr;
        }
#ifdef _WIN32
        std::FILE* file = _fdopen(fd, "wb");
        if (file == nullptr) _close(fd);
#else
        std::FILE* file = fdopen(fd, "wb");
        if (file == nullptr) close(fd);
#endif
        if (file == nullptr) std::remove(temp->c_str());
        return file;
    }
    errno = EEXIST;
    return nullptr;
}

// The file's bytes on the disk, not only in the system's cache: a crash
// after the rename then finds the new content under the name.
bool& FlushEachOutput() {
    static bool on = true;
    return on;
}

bool FlushToDisk(std::FILE* file) {
    if (std::fflush(file) != 0) return false;
    if (!FlushEachOutput()) return true;
#ifdef _WIN32
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (FlushFileBuffers(handle) == 0) {
        errno = EIO;
        return false;
    }
    return true;
#else
    return fsync(fileno(file)) == 0;
#endif
}

bool ReplaceFile(const std::string& from, const std::string& to) {
#ifdef _WIN32
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
        0)
        return true;
    switch (GetLastError()) {
        case ERROR_ACCESS_DENIED:
            errno = EACCES;
            break;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            errno = ENOENT;
            break;
        case ERROR_FILENAME_EXCED_RANGE:
            errno = ENAMETOOLONG;
            break;
        case ERROR_DISK_FULL:
            errno = ENOSPC;
            break;
        case ERROR_SHARING_VIOLATION:
            errno = EBUSY;
            break;
        default:
            errno = EIO;
    }
    return false;
#else
    if (std::rename(from.c_str(), to.c_str()) != 0) return false;
    // The rename itself is an entry of the folder: flushed too, so that the
    // name leads to the new file after a crash. A folder that cannot be
    // flushed (some network file systems) is left as it is.
    const size_t cut = to.rfind('/');
    const std::string folder = cut == std::string::npos ? "." : cut == 0 ? "/" : to.substr(0, cut);
    const int fd =
        FlushEachOutput() ? open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (fd >= 0) {
        (void)fsync(fd);
        close(fd);
    }
    return true;
#endif
}

// Where a regular file reached through symbolic links lives: the file is
// replaced there, and the links keep leading to it.
std::string LinkedFile(const std::string& path) {
#ifdef _WIN32
    return path;
#else
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) return path;
    return resolved;
#endif
}

// The open file where a direct target is written: standard output, or a
// pipe or device opened as it is (never made, never cut).
bool WriteDirect(const std::string& path, bool to_stdout,
                 const std::function<bool(std::FILE*)>& write, std::string* why) {
    if (to_stdout) {
        std::cout.flush();
        errno = 0;
        const bool written = write(stdout) && std::fflush(stdout) == 0 && !std::ferror(stdout);
        if (!written) *why = std::strerror(errno != 0 ? errno : EIO);
        return written;
    }
#ifdef _WIN32
    std::FILE* file = std::fopen(path.c_str(), "wb");
#else
    const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    std::FILE* file = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (fd >= 0 && file == nullptr) close(fd);
#endif
    if (file == nullptr) {
        *why = std::strerror(errno);
        return false;
    }
    errno = 0;
    const bool written = write(file) && std::fflush(file) == 0;
    const int write_errno = errno;
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    *why = std::strerror(!written && write_errno != 0 ? write_errno : errno != 0 ? errno : EIO);
    return false;
}

int g_stdout_errno = 0;  // the first failed write to standard output

void RecordStandardOutputError() {
    if (g_stdout_errno == 0) g_stdout_errno = errno != 0 ? errno : EIO;
}

// std::cout's bytes into stdout, the reason of a failed write kept as it
// happens (a later call would have changed errno by the time the stream is
// looked at).
class StandardOutputBuffer : public std::streambuf {
protected:
    int overflow(int c) override {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        const char byte = static_cast<char>(c);
        return Put(&byte, 1) ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* bytes, std::streamsize n) override {
        return Put(bytes, static_cast<size_t>(n)) ? n : 0;
    }
    int sync() override {
        errno = 0;
        if (std::fflush(stdout) == 0) return 0;
        RecordStandardOutputError();
        return -1;
    }

private:
    static bool Put(const char* bytes, size_t n) {
        errno = 0;
#ifdef _WIN32
        if (PutTextMode(bytes, n)) return true;
#else
        if (std::fwrite(bytes, 1, n, stdout) == n) return true;
#endif
        RecordStandardOutputError();
        return false;
    }

#ifdef _WIN32
    // Standard output is in text mode, as the C library opens it: a line end
    // goes out as CR LF. The library's own text mode writes a couple of
    // kilobytes at a time and asks the system whether the handle is a
    // console before every write, and where the stream has no buffer (a
    // pipe, a device) it writes whatever is short of 4 KB a byte at a time;
    // under wine each such question is a round trip to its server, thousands
    // for a large document. The same bytes go out here in large pieces: the
    // line ends made CR LF in a buffer of our own, written past the stream
    // with the descriptor in binary mode for that time, in text mode again
    // after.
    static bool PutTextMode(const char* bytes, size_t n) {
        const int fd = _fileno(stdout);
        // What the stream holds goes first, made for the mode it is in.
        if (fd < 0 || std::fflush(stdout) != 0) return false;
        const int mode = _setmode(fd, _O_BINARY);
        if (mode == -1) return false;
        if (mode != _O_TEXT && mode != _O_BINARY) {
            // A wide text mode is not ours to imitate: the library writes it.
            _setmode(fd, mode);
            return std::fwrite(bytes, 1, n, stdout) == n;
        }
        const bool written = mode == _O_TEXT ? PutWithCrLf(fd, bytes, n) : PutAll(fd, bytes, n);
        const int write_errno = errno;
        _setmode(fd, mode);
        errno = write_errno;
        return written;
    }

    static bool PutAll(int fd, const char* bytes, size_t n) {
        while (n != 0) {
            const unsigned piece = n < (1u << 30) ? static_cast<unsigned>(n) : 1u << 30;
            const int put = _write(fd, bytes, piece);
            if (put <= 0) return false;
            bytes += put;
            n -= static_cast<size_t>(put);
        }
        return true;
    }

    // The first LF in [from, end), or nullptr. Sixteen bytes at a time: the
    // C library's memchr under wine looks at one at a time, and a document
    // of many megabytes may hold a handful of line ends.
    static const char* FindLineEnd(const char* from, const char* end) {
#if defined(__SSE2__)
        const __m128i lf = _mm_set1_epi8('\n');
        for (; end - from >= 16; from += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(block, lf));
            if (mask != 0) return from + __builtin_ctz(static_cast<unsigned>(mask));
        }
#endif
        for (; from != end; ++from) {
            if (*from == '\n') return from;
        }
        return nullptr;
    }

    // The bytes with every LF as CR LF: short lines gathered in pieces of up
    // to a quarter of a megabyte, a long run without a line end (a compact
    // document is one line of megabytes) written from where it is, after
    // what the piece holds.
    static bool PutWithCrLf(int fd, const char* bytes, size_t n) {
        constexpr size_t kPiece = size_t{1} << 18;
        constexpr size_t kLongRun = size_t{1} << 16;
        static char* const piece = new char[kPiece];
        size_t used = 0;
        const auto flush = [&]() {
            const bool written = PutAll(fd, piece, used);
            used = 0;
            return written;
        };
        const char* const end = bytes + n;
        while (bytes != end) {
            const char* const line_end = FindLineEnd(bytes, end);
            const char* const stop = line_end == nullptr ? end : line_end;
            const auto run = static_cast<size_t>(stop - bytes);
            if (run >= kLongRun) {
                if (!flush() || !PutAll(fd, bytes, run)) return false;
            } else if (run != 0) {
                if (run > kPiece - used && !flush()) return false;
                std::memcpy(piece + used, bytes, run);
                used += run;
            }
            bytes = stop;
            if (bytes == line_end) {
                if (kPiece - used < 2 && !flush()) return false;
                piece[used++] = '\r';
                piece[used++] = '\n';
                ++bytes;
            }
        }
        return flush();
    }
#endif
};

}  // namespace

struct OutputBatch::Pending {
    std::string path;  // as given
    std::string what;
    bool direct = false;
    bool to_stdout = false;
    std::function<bool(std::FILE*)> write;  // direct targets: written by Commit
    std::string target;                     // what the temporary file replaces
    std::string temp;                       // empty once renamed (or never made)
};

void ProtectInputs(const std::vector<std::pair<std::string, std::string>>& inputs) {
    ProtectedInputs().clear();
    ProtectMoreInputs(inputs);
}

void ProtectMoreInputs(const std::vector<std::pair<std::string, std::string>>& inputs) {
    for (const auto& input : inputs) {
        if (input.second.empty()) continue;
        ProtectedInputs().push_back({input.first, input.second, IdentityOf(input.second)});
    }
}

std::vector<std::pair<std::string, std::string>> OwnFiles() {
    std::vector<std::pair<std::string, std::string>> own;
    // A text of the host library lies in the library: where it is loaded from.
    const void* in_host = ZVSUB_ResultName(0);
#ifdef _WIN32
    char name[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(nullptr, name, MAX_PATH);
    if (n > 0 && n < MAX_PATH) own.push_back({"zvhost executable", std::string(name, n)});
    HMODULE host = nullptr;
    if (GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCSTR>(in_host), &host) != 0) {
        n = GetModuleFileNameA(host, name, MAX_PATH);
        if (n > 0 && n < MAX_PATH) own.push_back({"host library", std::string(name, n)});
    }
#else
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) own.push_back({"zvhost executable", std::string(self, static_cast<size_t>(n))});
    Dl_info info{};
    if (dladdr(in_host, &info) != 0 && info.dli_fname != nullptr) {
        const std::string host = info.dli_fname;
        own.push_back({"host library", host});
        // The host loads its media probing module from its own folder.
        const size_t cut = host.rfind('/');
        own.push_back({"media probing module",
                       (cut == std::string::npos ? std::string() : host.substr(0, cut + 1)) +
                           "libzvprobe.so"});
    }
#endif
    return own;
}

bool CheckOutputs(const std::vector<std::pair<std::string, std::string>>& outputs,
                  std::string* error) {
    std::vector<FileIdentity> ids;
    for (const auto& output : outputs) {
        const FileIdentity id = IdentityOf(output.second);
        if (const Protected* input = InputAt(id)) {
            *error = output.first + " " + output.second + " would write over the " + input->what +
                     " " + input->path + ": an output never replaces an input";
            return false;
        }
        for (size_t i = 0; i < ids.size(); ++i) {
            if (SameFile(ids[i], id)) {
                *error = output.first + " " + output.second + " and " + outputs[i].first + " " +
                         outputs[i].second + " name the same file";
                return false;
            }
        }
        ids.push_back(id);
    }
    return true;
}

bool CheckStandardOutput(std::string* error) {
    const FileIdentity id = StandardOutputIdentity();
    if (!id.exists) return true;
    if (const Protected* input = InputAt(id)) {
        *error = "standard output is the " + input->what + " " + input->path +
                 ": an output never replaces an input";
        return false;
    }
    return true;
}

OutputBatch::OutputBatch() = default;

OutputBatch::~OutputBatch() {
    for (const auto& p : pending_) {
        if (!p->temp.empty()) std::remove(p->temp.c_str());
    }
}

bool OutputBatch::Stage(const std::string& path, const char* what, std::string* error,
                        std::function<bool(std::FILE*)> write) {
    if (const Protected* input = InputAt(IdentityOf(path))) {
        *error = Describe(what, path) + " would write over the " + input->what + " " + input->path +
                 ": an output never replaces an input";
        return false;
    }
    auto p = std::make_unique<Pending>();
    p->path = path;
    p->what = what;
    p->target = path;
    bool direct = path == kStandardOutput;
#ifdef _WIN32
    struct _stat64 st;
    const bool exists = _stat64(path.c_str(), &st) == 0;
    const bool folder = exists && (st.st_mode & _S_IFMT) == _S_IFDIR;
#else
    struct stat st;
    const bool exists = !direct && stat(path.c_str(), &st) == 0;
    const bool folder = exists && S_ISDIR(st.st_mode);
    // A pipe or a device (/dev/stdout) is written as it is: a file put in
    // its place would take its name from whoever reads it.
    if (exists && !folder && !S_ISREG(st.st_mode)) direct = true;
#endif
    // The file standard output goes to (/dev/stdout redirected to a file):
    // written through standard output, where the rest of its bytes go.
    const bool to_stdout =
        path == kStandardOutput ||
        (exists && !folder && SameFile(IdentityOf(path), StandardOutputIdentity()));
    if (folder) {
        *error = CannotWrite(what, path, "it is a folder");
        return false;
    }
    if (direct || to_stdout) {
        p->direct = true;
        p->to_stdout = to_stdout;
        p->write = std::move(write);
        pending_.push_back(std::move(p));
        return true;
    }
    if (exists) p->target = LinkedFile(path);
    std::FILE* out = CreateTemporaryBeside(p->target, &p->temp);
    if (out == nullptr) {
        p->temp.clear();
        *error = CannotWrite(what, path, std::strerror(errno));
        return false;
    }
    // Kept first: from here on the batch removes the temporary file.
    pending_.push_back(std::move(p));
    errno = 0;
    const bool written = write(out) && !std::ferror(out);
    int why = errno;
    const bool flushed = written && FlushToDisk(out);
    if (written && !flushed) why = errno;
    const bool closed = std::fclose(out) == 0;
    if (flushed && !closed) why = errno;
    if (!written || !flushed || !closed) {
        *error = CannotWrite(what, path, std::strerror(why != 0 ? why : EIO));
        return false;
    }
    return true;
}

bool OutputBatch::Commit(std::string* error) {
    for (const auto& p : pending_) {
        if (!p->direct) continue;
        std::string why;
        if (!WriteDirect(p->path, p->to_stdout, p->write, &why)) {
            *error = CannotWrite(p->what.c_str(), p->path, why);
            return false;
        }
    }
    for (const auto& p : pending_) {
        if (p->direct) continue;
        if (!ReplaceFile(p->temp, p->target)) {
            *error = CannotWrite(p->what.c_str(), p->path, std::strerror(errno));
            return false;
        }
        p->temp.clear();
    }
    return true;
}

bool WriteOutputFile(const std::string& path, std::string_view content, const char* what,
                     std::string* error) {
    OutputBatch batch;
    return batch.Stage(path, what, error, [content](std::FILE* out) {
        return std::fwrite(content.data(), 1, content.size(), out) == content.size();
    }) && batch.Commit(error);
}

bool FlushStandardOutput(std::string* error) {
    std::cout.flush();
    errno = 0;
    if (std::fflush(stdout) != 0) RecordStandardOutputError();
    if (g_stdout_errno == 0 && std::ferror(stdout)) g_stdout_errno = EIO;
    if (g_stdout_errno == 0) return true;
    *error = std::string("cannot write to standard output: ") + std::strerror(g_stdout_errno);
    return false;
}

void SetFlushEachOutput(bool on) { FlushEachOutput() = on; }

void PrepareStandardStreams() {
#ifndef _WIN32
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // Open for reading only: a write to it fails (EBADF) as it would
        // have on the closed descriptor.
        const int held = open("/dev/null", O_RDONLY);
        if (held >= 0 && held != fd) {
            dup2(held, fd);
            close(held);
        }
    }
#endif
    // Never destroyed: std::cout is flushed at the very end of the process,
    // after every static object of this file has gone.
    static StandardOutputBuffer* const buffer = new StandardOutputBuffer;
    std::cout.rdbuf(buffer);
}

}  // namespace zvhost
