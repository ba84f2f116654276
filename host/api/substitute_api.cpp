// The control interface of the substitute host (zv_substitute.h).
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "config/host_config.h"
#include "media/media_probe.h"
#include "media/probe_progress.h"
#include "outputs/host_document.h"
#include "outputs/host_mlt.h"
#include "outputs/host_page.h"
#include "outputs/host_readable.h"
#include "outputs/host_timeline.h"
#include "state/host_state.h"
#include "text/byte_diagnosis.h"
#include "zv_substitute.h"

using namespace zvh;

namespace {

// A function-local static is built on first use, so the text exists whenever an entry point first
// needs it. ZVSUB_LastError returns a pointer into it, which a later failure or a successful reset
// makes stale.
std::string& LastErrorText() {
    static std::string text;
    return text;
}

// The outputs share one text: each replaces the one before, which is let go
// first, so that a caller asking for several in turn holds one at a time.
template <typename Writer>
const char* OutputText(Writer&& write) {
    static std::string text;
    // Swapping with an empty temporary frees the old buffer, where clear() would keep its
    // capacity. It comes before the writer runs so that the old and the new text are not held
    // together.
    std::string().swap(text);
    text = write(Host());
    return text.c_str();
}

}  // namespace

// The new state is built and configured apart from the current one and takes its place only at the
// end. A refused configuration thus leaves the current host as it was, with the reason in the last
// error text.
ZVCORE_API ZvErr ZVCALL ZVSUB_Reset(const char* config_json) {
    std::unique_ptr<HostState> fresh(new (std::nothrow) HostState());
    if (!fresh) return kZvErrOutOfMemory;
    std::string error;
    try {
        if (!ParseConfig(config_json, fresh.get(), &error)) {
            LastErrorText() = error;
            return kZvErrBadParameter;
        }
    } catch (const std::exception& e) {
        LastErrorText() = std::string("configuration: ") + e.what();
        return kZvErrBadParameter;
    }
    // An earlier failure's text is cleared here, so after a successful reset the last error is
    // empty.
    LastErrorText().clear();
    ResetHost(std::move(fresh));
    return kZvErrNone;
}

ZVCORE_API const char* ZVCALL ZVSUB_LastError(void) { return LastErrorText().c_str(); }

ZVCORE_API void ZVCALL ZVSUB_SetProbeProgress(ZvSubProbeProgress progress, void* context) {
    SetProbeProgress(progress, context);
}

// Answering 0 also stores the reason in the last error text, so a caller can read it straight
// afterwards.
ZVCORE_API int32_t ZVCALL ZVSUB_CanProbeMedia(void) {
    if (MediaProbeAvailable()) return 1;
    LastErrorText() = MediaProbeUnavailableReason();
    return 0;
}

// Gives 1 with the length in seconds, or 0 with the reason in the last error text. A null argument
// gives 0 as well but leaves that text untouched, and the output is written only on success.
ZVCORE_API int32_t ZVCALL ZVSUB_ProbeMediaDuration(const char* path, int32_t timeout_ms,
                                                   double* seconds) {
    if (path == nullptr || seconds == nullptr) return 0;
    if (!MediaProbeAvailable()) {
        LastErrorText() = MediaProbeUnavailableReason();
        return 0;
    }
    try {
        // A negative timeout is passed on as 0.
        const ProbeOutcome outcome = ProbeMediaFile(path, timeout_ms < 0 ? 0 : timeout_ms);
        if (outcome.problem != MediaProblem::kNone) {
            LastErrorText() =
                std::string(MediaProblemCode(outcome.problem)) + ": " + outcome.detail;
            return 0;
        }
        // The length is value over scale, so a value of 90 at scale 30 gives 3.0 seconds. A scale
        // of zero gives 0.0 instead of a division by zero.
        const ZvTime& d = outcome.media.duration;
        *seconds = d.scale == 0 ? 0.0 : static_cast<double>(d.value) / static_cast<double>(d.scale);
        return 1;
    } catch (const std::bad_alloc&) {
        LastErrorText() = "out of memory probing the file";
        return 0;
    }
}

namespace {

// The whole file, a regular one that a host time's sizes can describe, in
// one read into a text of its size.
bool ReadFileBytes(const std::string& path, std::string* bytes) {
    struct stat st {};
    // The test for a regular file comes before the open, since opening a named pipe for reading
    // could block until something writes to it.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > INT32_MAX)
        return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    // The size is checked again on the open file, which may have changed since stat looked at it
    // by path. It also bounds the resize below.
    ok = size >= 0 && size <= INT32_MAX && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        bytes->resize(static_cast<size_t>(size));
        // A short read counts as failure, so a caller that gets true has as many bytes as were
        // measured.
        ok = std::fread(&(*bytes)[0], 1, bytes->size(), f) == bytes->size();
    }
    std::fclose(f);
    return ok;
}

// Whether an item's name or path holds a byte above ASCII: the texts of the
// project that a code page reads.
bool NamesAboveAscii(const HostState& h) {
    const auto above = [](std::string_view text) {
        for (char c : text) {
            // The cast matters where char is signed: there the byte 0xE9 is -23 and would pass for
            // ASCII.
            if (static_cast<unsigned char>(c) >= 0x80) return true;
        }
        return false;
    };
    for (const Item& item : h.items) {
        if (above(item.name) || above(item.path)) return true;
    }
    return false;
}

// Fills the host's diagnosis from the reads recorded during the import and, where those are not
// enough, from the file itself. A failed import gets the place where reading stopped and the
// likely causes; a successful one gets warnings.
void Diagnose(HostState& h, const char* path, int32_t failed) {
    ProjectDiagnosis& d = h.diagnosis;
    d = ProjectDiagnosis();
    if (path == nullptr) return;
    d.failed = failed != 0;
    d.file = path;
    // Matches on the exact path text, so the path must be spelled as it was when the reads were
    // recorded. If several records match, the last one counts.
    for (const FileReads& reads : h.file_reads) {
        if (reads.path == d.file) d.reads = reads;
    }
    // Fewer bytes read than the furthest end means that a stretch was skipped: 900 bytes with the
    // end at 1000 goes on to the full read below.
    if (!d.failed && d.reads.end > 0 && d.reads.bytes >= d.reads.end) {
        // An import that read its whole file (the probe's window, then the
        // rest): its line ends are known from the reads, and only names that
        // the plug-in gave the host with bytes above ASCII call for the file
        // again, to be read in the other code pages.
        struct stat st {};
        // The end of the reads must also be the end of the file now; a plug-in that stopped early,
        // or a file that has changed size, goes to the full read.
        if (::stat(path, &st) == 0 && st.st_size == d.reads.end) {
            d.size = d.reads.end;
            if (!NamesAboveAscii(h)) {
                if (!d.reads.cr && d.reads.lf) d.warnings.push_back(LfLineEndsWarning());
                return;
            }
        }
    }
    std::string bytes;
    if (!ReadFileBytes(d.file, &bytes)) return;
    d.size = static_cast<int64_t>(bytes.size());
    if (d.failed) {
        // A stopping place needs at least one read and a file with bytes in it. The end lies one
        // past the last byte read, so an end of 120 points at offset 119.
        if (d.reads.reads > 0 && !bytes.empty()) {
            d.has_stopped = true;
            d.stopped = PlaceIn(bytes, d.reads.end - 1, h.codepage);
        }
        d.causes = DiagnoseProjectBytes(bytes, h.codepage);
    } else {
        d.warnings = WarnProjectBytes(bytes, h.codepage);
    }
}

}  // namespace

ZVCORE_API void ZVCALL ZVSUB_Diagnose(const char* path, int32_t failed) {
    HostState& h = Host();
    // Nothing thrown leaves the library: without the memory for it, the
    // report says only that the import failed, where the host knows it.
    try {
        Diagnose(h, path, failed);
    } catch (...) {
        // The diagnosis may be half filled when something throws, so it is emptied before the two
        // known facts are put back.
        h.diagnosis = ProjectDiagnosis();
        h.diagnosis.failed = failed != 0;
        if (path != nullptr) h.diagnosis.file = path;
    }
}

ZVCORE_API const char* ZVCALL ZVSUB_MediaLibraryVersion(void) {
    static std::string text;
    text = MediaLibraryVersion();
    return text.c_str();
}

ZVCORE_API const ZvBasicSuite* ZVCALL ZVSUB_BasicSuite(void) { return BasicSuiteTable(); }

ZVCORE_API ZvPluginId ZVCALL ZVSUB_PluginId(void) { return Host().plugin_id; }

ZVCORE_API void ZVCALL ZVSUB_SetPhase(int32_t phase) {
    HostState& h = Host();
    // Setting the phase that is already current changes nothing; in particular it does not restart
    // the call counts.
    if (phase == h.phase) return;
    // Call numbers of fault rules count from the start of each phase.
    h.phase = phase;
    h.call_counts.assign(kCallCount, 0);
    // Remembers the log's length as the place where the callback phase begins: with five calls
    // logged so far, 5 is stored. An empty log needs no mark.
    if (phase == kZvSubPhaseCallback && !h.call_log.empty()) {
        h.call_log_restarts.push_back(h.call_log.size());
    }
}

ZVCORE_API ZvItem ZVCALL ZVSUB_CreateTargetFolder(void) {
    HostState& h = Host();
    const int32_t id = h.NewItem(ItemKind::kFolder, "Imported", 0);
    // The handle carries an index from zero while item ids run one higher, so id 1 is encoded as
    // 0.
    return EncodeHandle<ZvItem>(HandleKind::kItem, static_cast<uint32_t>(id - 1));
}

ZVCORE_API const ZvImportCallbacks* ZVCALL ZVSUB_RegisteredCallbacks(int32_t index) {
    // The index counts only the file types that have callbacks. If the second and fourth of four
    // types have them, index 1 gives the fourth. An index out of range, negative included, gives
    // null.
    int32_t seen = 0;
    for (const FileType& type : Host().file_types) {
        if (!type.has_callbacks) continue;
        if (seen++ == index) return &type.callbacks;
    }
    return nullptr;
}

// Gives null past the last hook, so a caller can count up from 0 until it gets null.
ZVCORE_API ZvShutdownHook ZVCALL ZVSUB_ShutdownHook(int32_t index) {
    const std::vector<ZvShutdownHook>& hooks = Host().shutdown_hooks;
    if (index < 0 || static_cast<size_t>(index) >= hooks.size()) return nullptr;
    return hooks[static_cast<size_t>(index)];
}

ZVCORE_API const char* ZVCALL ZVSUB_DocumentJson(void) { return OutputText(DocumentJson); }

ZVCORE_API const char* ZVCALL ZVSUB_CompactDocumentJson(void) {
    return OutputText(CompactDocumentJson);
}

ZVCORE_API const char* ZVCALL ZVSUB_ReportDocumentJson(void) {
    return OutputText(ReportDocumentJson);
}

ZVCORE_API const char* ZVCALL ZVSUB_ReadableDocument(int32_t options, const char** stopped) {
    const char* reason = nullptr;
    // Capturing the local reason by reference is sound because OutputText runs the writer before
    // it returns. The reason stays null unless the writer sets it, and a caller that passes no
    // place for it still gets the text.
    const char* text = OutputText([&reason, options](const HostState& state) {
        return ReadableDocument(state, (options & ZVSUB_VIEW_RAW) != 0, &reason);
    });
    if (stopped) *stopped = reason;
    return text;
}

ZVCORE_API const char* ZVCALL ZVSUB_ReadableReport(int32_t options) {
    return OutputText([options](const HostState& state) {
        return ReadableReport(state, (options & ZVSUB_REPORT_MESSAGES) != 0,
                              (options & ZVSUB_REPORT_FOUND) != 0);
    });
}

// The caller's function returns 0 to go on, which the lambda turns into true for the writer. Each
// piece comes with its length and need not end in a zero byte, so the receiver must go by the
// size.
ZVCORE_API int32_t ZVCALL ZVSUB_WriteTimelineSvg(ZvSubWrite write, void* context) {
    if (write == nullptr) return 0;
    return WriteTimelineSvg(Host(),
                            [write, context](std::string_view piece) {
                                return write(context, piece.data(),
                                             static_cast<int32_t>(piece.size())) == 0;
                            })
               ? 1
               : 0;
}

ZVCORE_API int32_t ZVCALL ZVSUB_WriteProjectPage(const char* title, ZvSubWrite write,
                                                 void* context) {
    if (write == nullptr) return 0;
    try {
        return WriteProjectPage(Host(), title != nullptr ? title : "",
                                [write, context](std::string_view piece) {
                                    return write(context, piece.data(),
                                                 static_cast<int32_t>(piece.size())) == 0;
                                })
                   ? 1
                   : 0;
    } catch (const std::bad_alloc&) {
        // Running out of memory gives the same 0 as a page that was not written to its end, so the
        // caller should not keep the pieces already received.
        return 0;
    }
}

// Returns null with a reason in the last error text when there is nothing to export or no memory
// for it. A null file name is taken as an empty one.
ZVCORE_API const char* ZVCALL ZVSUB_MltDocument(const char* file_name) {
    static TextBuffer text;
    try {
        if (!MltDocument(Host(), file_name != nullptr ? file_name : "", &text)) {
            LastErrorText() = "the project holds no composition to export";
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        // The export record is reset so that nothing from the broken-off export stays in the
        // host's state.
        Host().exported = ExportRecord{};
        LastErrorText() = "out of memory writing the MLT document";
        return nullptr;
    }
    return text.c_str();
}

ZVCORE_API void ZVCALL ZVSUB_RecordViolation(const char* text) {
    // A null text is still recorded, as an empty entry, so the violation is not lost.
    Host().violations.push_back(text != nullptr ? text : "");
}

ZVCORE_API const char* ZVCALL ZVSUB_MediaFile(int32_t index) {
    const auto& lookups = Host().lookups;
    if (index < 0 || static_cast<size_t>(index) >= lookups.size()) return nullptr;
    // The pointer leads into the host's own lookup record, so a caller that needs the name after a
    // reset must copy it first.
    return lookups[static_cast<size_t>(index)].trace.file.c_str();
}

// The text is built anew on each call into one static string, so the next call replaces what an
// earlier pointer showed.
ZVCORE_API const char* ZVCALL ZVSUB_CallLogJson(void) {
    static std::string text;
    text = CallLogJson(Host());
    return text.c_str();
}
