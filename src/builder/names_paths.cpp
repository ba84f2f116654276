// Item names and paths: joining a folder part and a file name, reducing a
// path to its last component, host item names, and the first text of a text
// handle. Texts are 8-bit in the system's ANSI code page.
#include <cstdint>
#include <cstring>
#include <limits>

#include "zelvane/zelvcore1.h"
#include "format/file_types.h"
#include "model/vlm_importer.h"
#include "services/suite_set.h"
#include "services/verification.h"

namespace vlm {
namespace {

constexpr int32_t kWorkSize = 260;
constexpr int32_t kItemNameLength = 32;

// The separator of path components on the project's platform. Projects of
// other platforms are read as Windows paths.
char PlatformSeparator(uint32_t platform) { return platform == kPlatformMac ? ':' : '\\'; }

// Whether text[0, length) holds two backslashes in a row. Eight bytes at a
// time in words that overlap by one, so that any two neighbouring bytes lie
// in one word (in either byte order); the rest byte by byte.
bool HasDoubledBackslash(const char* text, int32_t length) {
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
    int32_t i = 0;
    for (; i + 8 <= length; i += 7) {
        uint64_t word = 0;
        std::memcpy(&word, text + i, sizeof word);
        const uint64_t x = word ^ (kOnes * static_cast<uint8_t>('\\'));  // 0 where a backslash is
        const uint64_t zero = ~(((x & kLow7) + kLow7) | x | kLow7);  // 0x80 in exactly those bytes
        if ((zero & (zero >> 8)) != 0) return true;
    }
    for (; i + 1 < length; ++i) {
        if (text[i] == '\\' && text[i + 1] == '\\') return true;
    }
    return false;
}

}  // namespace

ZvErr Vlm_Importer::CreateAndCleanFullPath(const char* folder, const char* file_name, char* out,
                                           int32_t out_size) {
    // An output without room even for its terminating zero is refused like one
    // beyond the longest path: nothing can be written into it.
    if (!folder || !file_name || !out || out_size > kWorkSize || out_size <= 0) {
        VLM_REPORT_INVALID(
            "Velmora Import:CreateAndCleanFullPath: path length exceeds max length.");
        if (out && out_size > 0) out[0] = '\0';
        return kZvErrBadParameter;
    }
    // Only the text is read, up to its zero, which the copy always writes.
    char work[kWorkSize];
    work[0] = '\0';
    work[kWorkSize - 1] = '\0';
    ZvErr err = U_CopyString(folder, out_size, work);
    if (err == kZvErrNone) err = U_ConcatString(file_name, out_size, work);
    if (err != kZvErrNone) {
        out[0] = '\0';
        return err;
    }
    // Doubled backslashes are reduced pairwise; each byte is looked at on its
    // own, the trail bytes of double-byte characters included. A path
    // without a doubled backslash (most are) is copied whole.
    const int32_t limit = out_size - 1;  // bytes that fit before the zero
    const void* zero = std::memchr(work, '\0', kWorkSize - 1);
    const int32_t length = zero == nullptr
                               ? kWorkSize - 1
                               : static_cast<int32_t>(static_cast<const char*>(zero) - work);
    int32_t to = 0;
    if (!HasDoubledBackslash(work, length)) {
        to = length < limit ? length : limit;
        std::memcpy(out, work, static_cast<size_t>(to));
    } else {
        int32_t from = 0;
        while (from < length && to < limit) {
            const char c = work[from];
            out[to++] = c;
            from += (c == '\\' && work[from + 1] == '\\') ? 2 : 1;
        }
    }
    out[to] = '\0';
    return kZvErrNone;
}

ZvErr Vlm_Importer::CleanItemName(char* name, char separator, int32_t size) {
    if (!name) {
        VLM_REPORT_INVALID("Velmora Import:CleanItemName: invalid parameter.");
        return kZvErrBadParameter;
    }
    // Only the texts are read, up to their zeros, which the copies always
    // write.
    char work[kWorkSize];
    work[0] = '\0';
    ZvErr err = U_CopyString(name, kWorkSize, work);
    if (err != kZvErrNone) return err;

    // The last character, found with the same walk as the host's search for
    // the last separator: a lead byte with a byte after it starts a character
    // of two. A name ending in such a character whose second byte equals the
    // separator keeps it whole.
    int32_t last_char = -1;
    if (work[0] != '\0' && !suites_->HasLeadBytes()) {
        // Every character is one byte: the last is the one before the zero.
        const void* zero = std::memchr(work, '\0', kWorkSize);
        last_char =
            (zero == nullptr ? kWorkSize
                             : static_cast<int32_t>(static_cast<const char*>(zero) - work)) -
            1;
    } else {
        for (int32_t i = 0; i < kWorkSize && work[i] != '\0';) {
            last_char = i;
            const bool pair = suites_->IsLeadByte(static_cast<uint8_t>(work[i])) &&
                              i + 1 < kWorkSize && work[i + 1] != '\0';
            i += pair ? 2 : 1;
        }
    }
    if (last_char >= 0 && work[last_char] == separator &&
        (last_char + 1 >= kWorkSize || work[last_char + 1] == '\0')) {
        work[last_char] = '\0';
    }

    const char* result = work;
    const char* last = U_strrchr(work, static_cast<unsigned char>(separator));
    if (last) {
        const bool network_root = (last == work + 1) && work[0] == separator;
        if (!network_root) result = last + 1;
    }
    char cleaned[kWorkSize];
    err = U_CopyString(result, kWorkSize, cleaned);
    if (err == kZvErrNone) err = U_CopyString(cleaned, size, name);
    return err;
}

ZvErr Vlm_Importer::CleanAndTruncItemname(const char* source, char* destination, int32_t size) {
    if (!destination) {
        VLM_REPORT_INVALID("Velmora Import:CleanAndTruncItemname: invalid parameter.");
        return kZvErrBadParameter;
    }
    if (destination[0] == '\0' && source) {
        ZvErr err = U_CopyString(source, size, destination);
        if (err != kZvErrNone) return err;
        err = CleanItemName(destination, PlatformSeparator(platform_), size);
        if (err != kZvErrNone) return err;
    }
    return U_TruncateString(kItemNameLength, destination);
}

ZvErr Vlm_Importer::TextHandleToSingleString(ZvMemHandle handle, uint32_t size, char* destination) {
    if (!destination || size == 0) {
        VLM_REPORT_INVALID("Velmora Import:TextHandleToSingleString: invalid parameter.");
        return kZvErrBadParameter;
    }
    destination[0] = '\0';
    if (!handle) return kZvErrNone;

    void* address = nullptr;
    ZvErr err = suites_->memory->LockHandle(handle, &address);
    if (err != kZvErrNone) return err;
    const int32_t capacity = size > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())
                                 ? std::numeric_limits<int32_t>::max()
                                 : static_cast<int32_t>(size);
    if (address) {
        err = U_CopyString(static_cast<const char*>(address), capacity, destination);
    }
    const ZvErr unlock = suites_->memory->UnlockHandle(handle);
    return err != kZvErrNone ? err : unlock;
}

}  // namespace vlm
