#include "output_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zvhost {
namespace {

// What a file is, whatever it is called: its identity where it exists, else
// its absolute path.
struct FileIdentity {
    bool exists = false;
    uint64_t device = 0;
    uint64_t file = 0;
    std::string absolute;
};

FileIdentity IdentityOf(const std::string& path) {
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

std::string TemporaryNameBeside(const std::string& path, int attempt) {
#ifdef _WIN32
    const unsigned long id = GetCurrentProcessId();
#else
    const unsigned long id = static_cast<unsigned long>(getpid());
#endif
    return path + ".zvhost-" + std::to_string(id) +
           (attempt == 0 ? "" : "-" + std::to_string(attempt)) + ".tmp";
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

bool ReplaceFile(const std::string& from, const std::string& to) {
#ifdef _WIN32
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

}  // namespace

void ProtectInputs(const std::vector<std::pair<std::string, std::string>>& inputs) {
    ProtectedInputs().clear();
    for (const auto& input : inputs) {
        if (input.second.empty()) continue;
        ProtectedInputs().push_back({input.first, input.second, IdentityOf(input.second)});
    }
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

bool WriteOutputFile(const std::string& path, std::string_view content, const char* what,
                     std::string* error) {
    return WriteOutputFileWith(path, what, error, [content](std::FILE* out) {
        return std::fwrite(content.data(), 1, content.size(), out) == content.size();
    });
}

bool WriteOutputFileWith(const std::string& path, const char* what, std::string* error,
                         const std::function<bool(std::FILE*)>& write) {
    if (const Protected* input = InputAt(IdentityOf(path))) {
        *error = std::string("the ") + what + " " + path + " would write over the " + input->what +
                 " " + input->path + ": an output never replaces an input";
        return false;
    }
    std::string temp;
    std::FILE* out = CreateTemporaryBeside(path, &temp);
    if (out == nullptr) {
        *error = std::string("cannot write the ") + what + " " + path + ": " + std::strerror(errno);
        return false;
    }
    errno = 0;
    const bool written = write(out);
    const int write_errno = errno;
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) {
        std::remove(temp.c_str());
        *error = std::string("cannot write the ") + what + " " + path + ": " +
                 std::strerror(written ? errno : write_errno);
        return false;
    }
    if (!ReplaceFile(temp, path)) {
        const int rename_errno = errno;
        std::remove(temp.c_str());
        *error = std::string("cannot write the ") + what + " " + path + ": " +
                 std::strerror(rename_errno);
        return false;
    }
    return true;
}

}  // namespace zvhost
