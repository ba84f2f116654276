// The header probe shared by the import and verify callbacks.
#include <algorithm>

#include "format/four_cc.h"
#include "format/project_records.h"
#include "format/text_scan.h"
#include "format/vlm_parser.h"
#include "services/host_handles.h"
#include "services/user_messages.h"
#include "shell/import_callbacks.h"
#include "zelvane/zelvcore1.h"

namespace vlm {
namespace {

// Reads the probe window: the first 100 bytes, or the whole file when it is
// shorter (the host refuses to read past the end, and a short project is
// still a project). `count` receives the number of bytes read.
ZvErr ReadProbeWindow(ZvFile file, uint8_t* window, int32_t* count) {
    *count = 0;
    ZvErr err = FILE_Open(1, file);
    if (err != kZvErrNone) return err;
    int32_t size = 0;
    err = FILE_InqSize(file, 0, &size);
    if (err == kZvErrNone) {
        // A negative size is not trusted: nothing is read, and no "HEAD" is found.
        const int32_t wanted = std::min(kProbeWindowSize, std::max<int32_t>(size, 0));
        if (wanted > 0) err = FILE_NRead(file, wanted, window);
        if (err == kZvErrNone) *count = wanted;
    }
    KeepFirst(err, FILE_Close(file));
    return err;
}

}  // namespace

ZvErr ProbeProjectFile(ZvFile file, const SuiteSet& suites, bool quiet, ZvBool8* ok) {
    if (!file || !ok) return kZvErrBadParameter;
    *ok = 0;

    uint8_t window[kProbeWindowSize] = {};
    int32_t count = 0;
    ZvErr err = ReadProbeWindow(file, window, &count);
    if (err != kZvErrNone) return err;

    // The window decides for itself: the probe sees no more of the file.
    TakeLfAsLineEnd(window, count);
    StreamCursor cursor;
    cursor.data = window;
    cursor.pos = 0;
    cursor.size = count;
    HeaderRec header{};
    StructSpec header_read(&header, kHeaderFormat, kHeaderPacking);
    err = Vlm_Parser(suites).ReadStruct(cursor, FourCC("HEAD"), header_read);
    if (err != kZvErrNone) return err;

    if (IsSupportedHeaderVersion(header.version)) {
        *ok = 1;
    } else if (!quiet) {
        ShowUserMessage(suites, nullptr, kMsgUnsupportedVersion);
    }
    return kZvErrNone;
}

}  // namespace vlm
