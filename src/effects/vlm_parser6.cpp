/*
 * Turns a filter's descriptor text into two levels of host memory handles: one block of entries,
 * each holding the handle of a block of parameter codes. ReadZVSXDesc reads the outer count, gives
 * the block to the OwnedKeyframeDescriptor, then runs ReadZVSKDesc entry by entry on the same
 * cursor until one fails. Stated counts are checked against the bytes left, and against the budget
 * if one is given, before memory is requested.
 */
#include "effects/vlm_parser6.h"

#include <cstddef>

#include "effects/descriptor_text.h"
#include "effects/param_types.h"
#include "services/host_handles.h"
#include "services/module_state.h"
#include "services/suite_set.h"
#include "services/user_messages.h"

namespace vlm {

namespace {

constexpr const char* kSXContext = "Vlm_Parser6::ReadZVSXDesc";
constexpr const char* kSKContext = "Vlm_Parser6::ReadZVSKDesc";

// The least text that one entry and one parameter take: ";;1;" plus a code,
// and a letter with its ';'. A count larger than the rest of the image can
// hold is refused before anything is allocated for it.
constexpr int32_t kMinEntryText = 6;
constexpr int32_t kMinCodeText = 2;

// Largest handle the descriptors ask for.
constexpr uint64_t kMaxHandleSize = 0x7FFFFFFFu;

// Zero and negative counts are refused too. The text need is computed in 64 bits, so it cannot
// wrap: 5 entries at 6 characters need 30, and 29 left gives false. The last test keeps the
// callers' casts to uint32_t exact.
bool CountFits(const StreamCursor& cursor, int32_t count, int32_t min_text, size_t element) {
    if (count <= 0) return false;
    const int64_t remaining = static_cast<int64_t>(cursor.size) - cursor.pos;
    if (static_cast<int64_t>(count) * min_text > remaining) return false;
    return static_cast<uint64_t>(count) * element <= kMaxHandleSize;
}

ZvErr FileError(const SuiteSet& suites, const char* context) {
    ShowUserMessage(suites, context, kMsgErrorReadingProject);
    return kZvErrAlreadyReported;
}

}  // namespace

DescriptionBudget::DescriptionBudget(const StreamCursor& cursor) {
    // A negative position counts as 0, and one past the end leaves nothing. With 1000 bytes left
    // the budget is 2000 + 16777216 = 16779216.
    const int64_t rest = static_cast<int64_t>(cursor.size) - (cursor.pos > 0 ? cursor.pos : 0);
    left_ = 2 * static_cast<uint64_t>(rest > 0 ? rest : 0) + kAllowance;
}

bool DescriptionBudget::Take(uint64_t bytes) {
    // Compared before subtracting, since left_ is unsigned and would wrap.
    if (bytes > left_) return false;
    left_ -= bytes;
    return true;
}

ZvErr Vlm_Parser6::ReadZVSXDesc(StreamCursor& cursor, OwnedKeyframeDescriptor* dest,
                                DescriptionBudget* budget) const {
    // "=", one more character, then: N ";" field ";" and N entries.
    if (!SkipPast(cursor, '=') || cursor.pos >= cursor.size) return FileError(suites(), kSXContext);
    ++cursor.pos;
    int32_t count = 0;
    if (!ReadNumberField(cursor, &count) || !SkipPast(cursor, ';')) {
        return FileError(suites(), kSXContext);
    }
    // No entries, or more than the rest of the file can describe.
    if (!CountFits(cursor, count, kMinEntryText, sizeof(ParamDescriptor)) ||
        (budget && !budget->Take(static_cast<uint64_t>(count) *
                                 (sizeof(ParamDescriptor) + DescriptionBudget::kHandleCost)))) {
        return FileError(suites(), kSXContext);
    }

    ScopedMemHandle handle(suites());
    ZvErr err = handle.New(Module().plugin_id, "Velmora ZV keyframe descriptor",
                           static_cast<uint32_t>(count * sizeof(ParamDescriptor)), 1);
    if (err != kZvErrNone) return err;
    void* address = nullptr;
    err = handle.Lock(&address);
    if (err != kZvErrNone) return err;
    ParamDescriptor* entries = static_cast<ParamDescriptor*>(address);
    // Release looks at the codes handle of every entry, so none may hold leftover bytes once Adopt
    // has run.
    for (int32_t i = 0; i < count; ++i) entries[i] = ParamDescriptor{0, nullptr};
    dest->Adopt(count, handle.Detach(), entries);  // stays locked until released

    // After a failure the later entries stay cleared, and dest keeps those already read.
    for (int32_t i = 0; i < count && err == kZvErrNone; ++i) {
        err = ReadZVSKDesc(cursor, &entries[i], budget);
    }
    return err;
}

// dest must come in without a handle: its codes field is overwritten, not disposed of.
ZvErr Vlm_Parser6::ReadZVSKDesc(StreamCursor& cursor, ParamDescriptor* dest,
                                DescriptionBudget* budget) const {
    // field ";" field ";" M ";" then M codes.
    int32_t count = 0;
    if (!SkipPast(cursor, ';') || !SkipPast(cursor, ';') || !ReadNumberField(cursor, &count)) {
        return FileError(suites(), kSKContext);
    }
    // Only the block is charged here; kHandleCost for this handle was already taken per entry in
    // ReadZVSXDesc.
    if (!CountFits(cursor, count, kMinCodeText, sizeof(ParamCode)) ||
        (budget && !budget->Take(static_cast<uint64_t>(count) * sizeof(ParamCode)))) {
        return FileError(suites(), kSKContext);
    }

    ScopedMemHandle handle(suites());
    ZvErr err = handle.New(Module().plugin_id, "Velmora ZV Param Descriptor",
                           static_cast<uint32_t>(count * sizeof(ParamCode)), 1);
    if (err != kZvErrNone) return err;
    void* address = nullptr;
    err = handle.Lock(&address);
    if (err != kZvErrNone) return err;
    ParamCode* codes = static_cast<ParamCode*>(address);
    for (int32_t i = 0; i < count; ++i) codes[i] = ParamCode{kParamTypeNone, 0, 0};
    dest->count = count;
    // From here to Detach both dest and the scoped handle hold the block, so the loop leaves by
    // break, not by return.
    dest->codes = handle.get();

    for (int32_t i = 0; i < count && err == kZvErrNone; ++i) {
        // The count check assumed two characters per code; longer numbers can still use up the
        // image early.
        if (cursor.pos >= cursor.size) {
            err = FileError(suites(), kSKContext);
            break;
        }
        uint32_t skip = 0;
        const int32_t type = ParamTypeFromLetter(static_cast<char>(cursor.data[cursor.pos]), &skip);
        if (type == kParamTypeNone) {
            err = kZvErrAlreadyReported;  // a letter that names no type: no message
            break;
        }
        ++cursor.pos;
        int32_t number = 0;
        if (!ReadNumberField(cursor, &number)) {
            err = FileError(suites(), kSKContext);
            break;
        }
        codes[i] = ParamCode{type, number, skip};
    }
    // An unlock error is returned only if the loop had none.
    KeepFirst(err, handle.Unlock());
    handle.Detach();  // the destination owns it now
    return err;
}

void OwnedKeyframeDescriptor::Adopt(int32_t count, ZvMemHandle handle, ParamDescriptor* entries) {
    (void)Release();
    descriptor_ = KeyframeDescriptor{count, handle};
    entries_ = entries;
}

ZvErr OwnedKeyframeDescriptor::Release() {
    ZvErr result = kZvErrNone;
    if (entries_) {
        // The codes handles are stored inside the entries block, so they are disposed of while it
        // is still locked.
        for (int32_t i = 0; i < descriptor_.count; ++i) {
            if (entries_[i].codes)
                KeepFirst(result, suites_->memory->DisposeHandle(entries_[i].codes));
            entries_[i] = ParamDescriptor{0, nullptr};
        }
        KeepFirst(result, suites_->memory->UnlockHandle(descriptor_.entries));
        entries_ = nullptr;
    }
    if (descriptor_.entries) KeepFirst(result, suites_->memory->DisposeHandle(descriptor_.entries));
    // With the fields cleared, a second call, such as the destructor's, does nothing and returns
    // kZvErrNone.
    descriptor_ = KeyframeDescriptor{0, nullptr};
    return result;
}

}  // namespace vlm
