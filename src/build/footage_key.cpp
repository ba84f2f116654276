// Keys of the footage table and the classes of files that carry import
// options.
#include "abi/zelvcore1.h"
#include "format/file_types.h"
#include "model/vlm_importer.h"

namespace vlm {

bool FootageKeyLess::operator()(const FootageKey& a, const FootageKey& b) const {
    const int32_t order = U_stricmp(a.path, b.path);
    if (order != 0) return order < 0;
    return a.layer_id < b.layer_id;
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
