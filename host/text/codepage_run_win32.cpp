// Code-page runs through the system: MultiByteToWideChar from the code page,
// refusing bytes it does not define, then WideCharToMultiByte to UTF-8.
#if defined(_WIN32)

#include <windows.h>

#include <climits>
#include <vector>

#include "text/codepage_run.h"

namespace zvh {

bool ConvertCodepageRun(int32_t codepage, std::string_view run, std::string* out) {
    if (run.empty()) return true;
    if (run.size() > INT_MAX / 3) return false;
    const int in_size = static_cast<int>(run.size());
    // A byte or a two-byte character is one UTF-16 unit in these code pages.
    static thread_local std::vector<wchar_t> wide;
    wide.resize(run.size());
    const int units = MultiByteToWideChar(static_cast<UINT>(codepage), MB_ERR_INVALID_CHARS,
                                          run.data(), in_size, wide.data(), in_size);
    if (units <= 0) return false;
    const size_t before = out->size();
    const int room = 3 * units;
    out->resize(before + static_cast<size_t>(room));
    const int written = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, out->data() + before,
                                            room, nullptr, nullptr);
    if (written <= 0) {
        out->resize(before);
        return false;
    }
    out->resize(before + static_cast<size_t>(written));
    return true;
}

}  // namespace zvh

#endif
