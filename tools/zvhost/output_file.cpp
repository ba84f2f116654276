#include "output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace zvhost {
namespace {

std::string TemporaryNameBeside(const std::string& path) {
#ifdef _WIN32
    const unsigned long id = GetCurrentProcessId();
#else
    const unsigned long id = static_cast<unsigned long>(getpid());
#endif
    return path + ".zvhost-" + std::to_string(id) + ".tmp";
}

bool ReplaceFile(const std::string& from, const std::string& to) {
#ifdef _WIN32
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

}  // namespace

bool WriteOutputFile(const std::string& path, std::string_view content, const char* what,
                     std::string* error) {
    return WriteOutputFileWith(path, what, error, [content](std::FILE* out) {
        return std::fwrite(content.data(), 1, content.size(), out) == content.size();
    });
}

bool WriteOutputFileWith(const std::string& path, const char* what, std::string* error,
                         const std::function<bool(std::FILE*)>& write) {
    const std::string temp = TemporaryNameBeside(path);
    std::FILE* out = std::fopen(temp.c_str(), "wb");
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
