// A host-effect filter: its descriptor, the "ZVSD" keyframe data read by
// descriptions built from the descriptor, and the keyframes made from them.
#include <cstring>
#include <memory>

#include "effects/description_builder.h"
#include "effects/param_keyframes.h"
#include "effects/param_types.h"
#include "effects/vlm_parser6.h"
#include "effects/zvsd_description.h"
#include "format/four_cc.h"
#include "format/records6.h"
#include "model/vlm_importer6.h"
#include "services/host_handles.h"
#include "services/module_state.h"
#include "services/user_messages.h"
#include "services/verification.h"

namespace vlm {

namespace {

constexpr const char* kContext = "Vlm_Importer6::LoadZVVideoFilter";
constexpr uint64_t kMaxHandleSize = 0x7FFFFFFFu;

// Units that the data of an entry holds at the least: the entry head's nine,
// and per parameter its head's eight and the three of the shortest piece.
// Every unit takes at least one byte of the file.
constexpr int64_t kMinEntryUnits = 9;
constexpr int64_t kMinParamUnits = 8 + 3;

// The four working blocks of one filter, sized by the first entry's
// parameter count M0 and the entry count N.
struct FilterSizes {
    uint64_t format;   // (32 x M0 + 14) x N + 4
    uint64_t packing;  // (88 x M0 + 36) x N + 20
    uint64_t record;   // N x (540 + 148 x M0) + 19
    uint64_t entry;    // 540 + 148 x M0
};

FilterSizes SizesFor(uint64_t n, uint64_t m0) {
    FilterSizes s;
    s.format = (32 * m0 + 14) * n + 4;
    s.packing = (88 * m0 + 36) * n + 20;
    s.entry = kZvsdEntryHeadSize + kZvsdParamSize * m0;
    s.record = n * s.entry + kZvsdHeaderSize + kZvsdRecordSlack + kZvsdTrailingSlot;
    return s;
}

bool FitsHandle(const FilterSizes& s) {
    return s.format <= kMaxHandleSize && s.packing <= kMaxHandleSize &&
           s.record <= kMaxHandleSize && s.entry <= kMaxHandleSize;
}

// A working block: made cleared and locked at once.
ZvErr MakeLocked(ScopedMemHandle& handle, const char* name, uint64_t size, void** address) {
    ZvErr err = handle.New(Module().plugin_id, name, static_cast<uint32_t>(size), 1);
    if (err == kZvErrNone) err = handle.Lock(address);
    return err;
}

// Locks one entry's parameter codes for the length of a scope.
class LockedCodes {
public:
    LockedCodes(const SuiteSet& suites, ZvMemHandle handle) : suites_(&suites), handle_(handle) {
        void* address = nullptr;
        err_ = handle_ ? suites_->memory->LockHandle(handle_, &address) : kZvErrAlreadyReported;
        if (err_ == kZvErrNone) codes_ = static_cast<const ParamCode*>(address);
    }
    ~LockedCodes() { (void)Unlock(); }
    LockedCodes(const LockedCodes&) = delete;
    LockedCodes& operator=(const LockedCodes&) = delete;
    ZvErr error() const { return err_; }
    const ParamCode* codes() const { return codes_; }
    ZvErr Unlock() {
        if (!codes_) return kZvErrNone;
        codes_ = nullptr;
        return suites_->memory->UnlockHandle(handle_);
    }

private:
    const SuiteSet* suites_;
    ZvMemHandle handle_;
    const ParamCode* codes_ = nullptr;
    ZvErr err_;
};

int32_t Int32At(const uint8_t* p, uint64_t offset) {
    int32_t v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

}  // namespace

ZvErr BuildKeyframeDataDescription(const SuiteSet& suites,
                                   const OwnedKeyframeDescriptor& descriptor,
                                   DescriptionBuilder* builder) {
    const int32_t n = descriptor.count();
    const ParamDescriptor* entries = descriptor.entries();
    if (!builder || !entries || n <= 0) return kZvErrBadParameter;
    const int32_t m0 = entries[0].count;
    ZvErr err = kZvErrNone;
    bool fits = builder->Append(kZvsdHeaderFormat, kZvsdHeaderPacking);
    for (int32_t i = 0; i < n && err == kZvErrNone && fits; ++i) {
        fits = builder->Append(kZvsdEntryHeadFormat, kZvsdEntryHeadPacking);
        LockedCodes codes(suites, entries[i].codes);
        err = codes.error();
        for (int32_t j = 0; j < entries[i].count && err == kZvErrNone && fits; ++j) {
            fits = builder->Append(kZvsdParamHeadFormat, kZvsdParamHeadPacking) &&
                   GetParamTypeFormatAndPacking(codes.codes()[j].type, builder) == kZvErrNone;
        }
        // An entry with fewer parameters keeps its place: the next entry
        // starts after M0 slots.
        if (err == kZvErrNone && fits && entries[i].count < m0) {
            fits = builder->WidenLast(kZvsdParamSize * (m0 - entries[i].count));
        }
        KeepFirst(err, codes.Unlock());
    }
    // The record's last unit may be a slot, as wide as a pointer, standing in
    // a step of 4: the record reaches that much further so that it holds it.
    if (err == kZvErrNone && fits) fits = builder->WidenLast(kZvsdTrailingSlot);
    if (err != kZvErrNone) return err;
    if (!fits) return kZvErrAlreadyReported;
    builder->Finish();
    return kZvErrNone;
}

ZvErr Vlm_Importer6::LoadZVVideoFilter(StreamCursor& cursor, TrackRec* track,
                                       VideoFilterList* list) {
    if (!track || !list) {
        VLM_REPORT_INVALID("Velmora Import:LoadZVVideoFilter: invalid parameter.");
        return kZvErrBadParameter;
    }
    const SuiteSet& suites = *suites_;
    Vlm_Parser6 parser(suites);
    DescriptionBudget budget(cursor);

    uint32_t tag = 0;
    ZvErr err = parser.GetNextTag(cursor, tag);
    if (err == kZvErrNone) err = parser.GetNextTag(cursor, tag);
    if (err != kZvErrNone) return err;
    SkipToNextLine(cursor);

    OwnedKeyframeDescriptor descriptor(suites);
    err = parser.ReadZVSXDesc(cursor, &descriptor, &budget);
    if (err != kZvErrNone) return err;

    const int32_t n = descriptor.count();
    const ParamDescriptor* entries = descriptor.entries();
    const int32_t m0 = entries[0].count;

    // Every entry is laid out with M0 parameter slots: one that declares more
    // cannot be held. And the data must be able to hold what the descriptor
    // declares before anything is sized by it.
    int64_t min_units = 0;
    uint64_t keyframe_count = 0;  // at the most: one per parameter
    for (int32_t i = 0; i < n; ++i) {
        if (entries[i].count > m0) {
            ShowUserMessage(suites, kContext, kMsgErrorReadingProject);
            return kZvErrAlreadyReported;
        }
        min_units += kMinEntryUnits + kMinParamUnits * entries[i].count;
        keyframe_count += static_cast<uint64_t>(entries[i].count);
    }
    // The blocks, and the keyframes they give, within what the file's bytes
    // allow: refused before any of them is made.
    const FilterSizes sizes = SizesFor(static_cast<uint64_t>(n), static_cast<uint64_t>(m0));
    const uint64_t blocks = sizes.format + sizes.packing + sizes.record + sizes.entry +
                            4 * DescriptionBudget::kHandleCost;
    if (min_units > static_cast<int64_t>(cursor.size) - cursor.pos || !FitsHandle(sizes) ||
        !budget.Take(blocks) || !budget.Take(keyframe_count * sizeof(ParamKeyframe))) {
        ShowUserMessage(suites, kContext, kMsgErrorReadingProject);
        return kZvErrAlreadyReported;
    }

    ScopedMemHandle format_handle(suites), packing_handle(suites), record_handle(suites),
        entry_handle(suites);
    void* format_address = nullptr;
    void* packing_address = nullptr;
    void* record_address = nullptr;
    void* entry_address = nullptr;
    err = MakeLocked(format_handle, "Velmora format description handle", sizes.format,
                     &format_address);
    if (err == kZvErrNone) {
        err = MakeLocked(packing_handle, "Velmora packing description handle", sizes.packing,
                         &packing_address);
    }
    if (err == kZvErrNone) {
        err = MakeLocked(record_handle, "Velmora keyframe description handle", sizes.record,
                         &record_address);
    }
    if (err == kZvErrNone) {
        err = MakeLocked(entry_handle, "Velmora keyframe handle", sizes.entry, &entry_address);
    }
    if (err != kZvErrNone) return err;

    DescriptionBuilder builder(static_cast<char*>(format_address),
                               static_cast<int32_t>(sizes.format),
                               static_cast<int32_t*>(packing_address),
                               static_cast<int32_t>(sizes.packing / sizeof(int32_t)));
    err = BuildKeyframeDataDescription(suites, descriptor, &builder);
    if (err == kZvErrAlreadyReported) ShowUserMessage(suites, kContext, kMsgInternalError);
    if (err == kZvErrNone) {
        StructSpec spec(record_address, builder.format(), builder.packing());
        err = parser.ReadStruct(cursor, FourCC("ZVSD"), spec);
    }
    KeepFirst(err, format_handle.Release());
    KeepFirst(err, packing_handle.Release());
    if (err != kZvErrNone) return err;

    // The keyframes of every entry, each parameter without the skip flag at
    // the entry's time.
    const TrackKeep6* track6 = reinterpret_cast<const TrackKeep6*>(track);
    auto found = clip_map_.find(track6->clip_id);
    if (found == clip_map_.end() || !found->second) {
        ShowUserMessage(suites, kContext, kMsgInternalError);
        return kZvErrAlreadyReported;
    }
    const ClipRec6* clip = reinterpret_cast<const ClipRec6*>(found->second);
    auto keyframes = std::make_unique<ParamKeyframeList>();
    keyframes->reserve(static_cast<size_t>(keyframe_count));
    const uint8_t* record = static_cast<const uint8_t*>(record_address);
    uint8_t* working = static_cast<uint8_t*>(entry_address);
    bool readable = true;
    for (int32_t i = 0; i < n && err == kZvErrNone; ++i) {
        LockedCodes codes(suites, entries[i].codes);
        err = codes.error();
        if (err != kZvErrNone) break;
        std::memcpy(working, record + kZvsdHeaderSize + static_cast<uint64_t>(i) * sizes.entry,
                    sizes.entry);
        const int32_t time = Int32At(working, kZvsdEntryTimeOffset);
        for (int32_t j = 0; j < entries[i].count && err == kZvErrNone; ++j) {
            const ParamCode& code = codes.codes()[j];
            if (code.skip != 0) continue;
            ParamKeyframe key;
            err = GenerateParamKeyframes(
                suites, working + kZvsdEntryHeadSize + static_cast<uint64_t>(kZvsdParamSize) * j,
                clip, code.type, time, j, &key, timebase());
            if (err != kZvErrNone) break;
            readable = readable && ParamKeyframeIsFinite(key, code.type);
            keyframes->push_back(key);
        }
        KeepFirst(err, codes.Unlock());
    }
    if (err == kZvErrNone) {
        // The effect's file ID, from the last entry copied.
        list->push_back(
            VideoFilterEntry{Int32At(working, kZvsdEntryFileIdOffset), keyframes.get(), readable});
        keyframes.release();  // the entry owns it now
    }
    KeepFirst(err, descriptor.Release());
    KeepFirst(err, entry_handle.Release());
    KeepFirst(err, record_handle.Release());
    return err;
}

}  // namespace vlm
