// Keys of the footage table and the classes of files that carry import
// options.
#include <cstring>

#include "zelvane/zelvcore1.h"
#include "format/file_types.h"
#include "model/vlm_importer.h"

namespace vlm {

bool FootageKeyLess::operator()(const FootageKey& a, const FootageKey& b) const {
    const int32_t order = U_stricmp(a.path, b.path);
    if (order != 0) return order < 0;
    return a.layer_id < b.layer_id;
}

size_t FootageKeyHash::operator()(const FootageTableKey& key) const {
    // FNV-1a over the folded path (bounded by a key's field) and the layer ID.
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < static_cast<size_t>(kPathSize) && key.path[i] != '\0'; ++i) {
        uint8_t byte = static_cast<uint8_t>(key.path[i]);
        if (byte >= 'A' && byte <= 'Z') byte = static_cast<uint8_t>(byte - 'A' + 'a');
        if (byte >= 0x80) byte = 0x80;
        hash = (hash ^ byte) * 1099511628211ull;
    }
    hash = (hash ^ static_cast<uint32_t>(key.layer_id)) * 1099511628211ull;
    return static_cast<size_t>(hash ^ (hash >> 32));
}

bool FootageKeyEqual::operator()(const FootageTableKey& a, const FootageTableKey& b) const {
    if (a.layer_id != b.layer_id) return false;
    // The same bytes are the same path under any letter-case comparison.
    if (std::strncmp(a.path, b.path, kPathSize) == 0) return true;
    return U_stricmp(a.path, b.path) == 0;
}

bool Vlm_Importer::IsVectorStillFileType(uint32_t file_type) const {
    if (platform_ == kPlatformMac) {
        return file_type == FourCC("VCTF") || file_type == FourCC("VCTP");
    }
    if (platform_ == kPlatformWindows) {
        return file_type == FourCC("VCTF") || file_type == FourCC("VDVD");
    }
    return false;
}

}  // namespace vlm
