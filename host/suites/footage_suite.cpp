// The ZVGP Footage Suite and the placeholders of the core library: footage
// from the media manifest or, with media roots and map rules, from real files
// found and probed, added to the project as items. Every request for a file
// is recorded for the report, with where the file was looked for.
#include <cstring>
#include <utility>

#include "media/media_lookup.h"
#include "media/media_probe.h"
#include "media/probe_progress.h"
#include "state/host_state.h"
#include "text/host_text.h"
#include "text/text_rules.h"
#include "values/value_checks.h"
#include "zelvane/zelvcore1.h"

namespace zvh {
namespace {

// The bound covers the terminating zero: a scan that reaches 4096 has found no end, so the longest
// path or name accepted has 4095 bytes.
constexpr size_t kMaxPath = 4096;

// A project's path may be of another platform's form: a Mac path is named
// after its last ':'.
std::string BaseName(std::string_view path) {
    return ProjectFileName(std::string(path), Host().codepage);
}

ZvErr ZVCALL GetMainFootage(ZvItem handle, ZvFootage* out_footage) {
    HostState& h = Host();
    if (h.Enter(kFootageMain)) return kHostErrInjected;
    if (out_footage == nullptr)
        return h.Violation(kFootageMain, "null out-address for the footage");
    *out_footage = nullptr;
    Item* item = h.FindItemOrComp(kFootageMain, handle, "item");
    if (item == nullptr) return h.last_lookup_error;
    // A negative index marks an item without a footage record. AddFootageToProject sets the index
    // for the items it makes.
    if (item->footage < 0)
        return h.Violation(kFootageMain, "item is not a footage item", kHostErrWrongKind);
    *out_footage =
        EncodeHandle<ZvFootage>(HandleKind::kFootage, static_cast<uint32_t>(item->footage));
    return kZvErrNone;
}

// Resolves the path first in the manifest and then, if the finder is active, by finding and
// probing a real file. Success stores a lookup and a footage record that refers to it; the footage
// becomes an item only through AddFootageToProject.
ZvErr ZVCALL NewFootageFromFile(ZvPluginId id, const char* path, ZvBool8 is_sequence,
                                ZvCoreHandle options, ZvFootage* out_footage) {
    HostState& h = Host();
    // Cleared before anything can return, so that a placeholder made after this call cannot be
    // tied to the failure of an older request.
    h.pending_lookup = -1;
    if (h.Enter(kFootageFromFile)) {
        FileLookup lookup;
        if (path != nullptr)
            lookup.path = h.names.Add(std::string_view(path, BoundedLength(path, kMaxPath)));
        h.FailLookup(std::move(lookup), MediaProblem::kHostError,
                     "the host's call to open it was made to fail (fault rule)");
        return kHostErrInjected;
    }
    if (out_footage == nullptr)
        return h.Violation(kFootageFromFile, "null out-address for the footage");
    *out_footage = nullptr;
    if (!h.CheckPluginId(kFootageFromFile, id)) return kHostErrBadArgument;
    if (path == nullptr) return h.Violation(kFootageFromFile, "null path");
    if (is_sequence > 1) return h.Violation(kFootageFromFile, "sequence flag is not 0 or 1");
    const size_t length = BoundedLength(path, kMaxPath);
    if (length == kMaxPath)
        return h.Violation(kFootageFromFile, "path without an end within 4096 bytes");
    Footage footage;
    if (options != nullptr) {
        // The options are only read: this call takes the layer number out of the block and does
        // not release the handle.
        CoreHandle* handle = h.FindCore(kFootageFromFile, options, "options");
        if (handle == nullptr) return h.last_lookup_error;
        int32_t layer_id = 0;
        if (handle->kind == CoreHandleKind::kLayeredOptions) {
            // The block is raw bytes, and memcpy reads the number without asking for alignment.
            // The kind of handle decides the offset, so it must be tested first.
            std::memcpy(&layer_id, handle->block + kZvLayeredOptionsLayerOffset, sizeof layer_id);
        } else if (handle->kind == CoreHandleKind::kVectorOptions) {
            std::memcpy(&layer_id, handle->block + kZvVectorOptionsOffset, sizeof layer_id);
        } else {
            return h.Violation(kFootageFromFile, "options handle not made by an options maker",
                               kHostErrWrongKind);
        }
        footage.has_layer_id = true;
        footage.layer_id = layer_id;
    }
    // The manifest and the file system name files in UTF-8: the path is
    // converted from the code page first, then split and compared, so that
    // the second byte of a double-byte character is never a separator. The
    // lower-case key is made in a text kept between calls: no allocation per lookup.
    static thread_local std::string key;
    (void)CodepageToUtf8(h.codepage, std::string_view(path, length), &key);
    // Only ASCII letters are lowered: "Clips/A.MOV" becomes "clips/a.mov". The bytes of other
    // characters in UTF-8 lie above 0x7F and pass unchanged, so an accented capital still differs
    // from its small letter.
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    const auto found = h.media_by_path.find(key);
    // Kept once: the request, the footage and its item view the same bytes.
    const std::string_view given = h.names.Add(std::string_view(path, length));
    FileLookup lookup;
    lookup.path = given;
    if (found != h.media_by_path.end()) {
        // The manifest wins where it lists a path.
        const MediaEntry& media = h.media[static_cast<size_t>(found->second)];
        // All values come from the manifest entry; the file itself is neither looked for nor
        // probed on this branch.
        footage.width = media.width;
        footage.height = media.height;
        footage.pixel_aspect = media.pixel_aspect;
        footage.duration = media.duration;
        footage.flags = media.flags;
        lookup.from_manifest = true;
        lookup.file_duration = media.duration;
    } else if (!h.finder.active()) {
        h.FailLookup(std::move(lookup), MediaProblem::kNotListed,
                     "the media manifest does not list it");
        return kHostErrCannotImport;
    } else {
        // Counted and reported before the search begins, so files that turn out to be missing are
        // in the number too.
        ReportProbeProgress(++h.files_looked_for, HostTextToUtf8(BaseName(given)));
        lookup.trace = h.finder.Find(HostTextToUtf8(given), std::string(given), h.codepage);
        if (lookup.trace.problem != MediaProblem::kNone) {
            // Problem and detail are copied out first, because they live inside the lookup that is
            // moved away in the same call.
            const MediaProblem problem = lookup.trace.problem;
            const std::string detail = lookup.trace.detail;
            h.FailLookup(std::move(lookup), problem, detail);
            return kHostErrCannotImport;
        }
        ProbeOutcome probe = ProbeMediaFile(lookup.trace.file, h.probe_timeout_ms);
        if (probe.problem != MediaProblem::kNone) {
            // The trace stays in the lookup, so the report can tell a file that was found but
            // failed the probe from one that was not found.
            h.FailLookup(std::move(lookup), probe.problem, probe.detail);
            return kHostErrCannotImport;
        }
        footage.width = probe.media.width;
        footage.height = probe.media.height;
        footage.pixel_aspect = probe.media.pixel_aspect;
        footage.duration = probe.media.duration;
        footage.flags = 0;
        // For the report a still has a duration of zero, while the footage keeps the duration the
        // probe gave.
        lookup.file_duration = probe.media.still ? ZvTime{0, 1} : probe.media.duration;
        // The move comes last, since the lines above still read from probe.media.
        lookup.media = std::move(probe.media);
    }
    lookup.found = true;
    footage.path = given;
    // BaseName returns a temporary string, so the name kept in the footage must be the text that
    // names.Add returns.
    footage.name = h.names.Add(BaseName(given));
    // The index is taken before push_back: with five lookups stored, the new one is number 5.
    // Exchanging the two lines would point one past it.
    footage.lookup = static_cast<int32_t>(h.lookups.size());
    h.lookups.push_back(std::move(lookup));
    *out_footage =
        EncodeHandle<ZvFootage>(HandleKind::kFootage, static_cast<uint32_t>(h.footage.size()));
    h.footage.push_back(std::move(footage));
    return kZvErrNone;
}

ZvErr ZVCALL AddFootageToProject(ZvFootage handle, ZvItem folder_handle, ZvItem* out_item) {
    HostState& h = Host();
    if (h.Enter(kFootageAdd)) return kHostErrInjected;
    if (out_item == nullptr) return h.Violation(kFootageAdd, "null out-address for the item");
    *out_item = nullptr;
    Footage* footage = h.FindFootage(kFootageAdd, handle, "footage");
    if (footage == nullptr) return h.last_lookup_error;
    // An item number of 0 means not yet in the project. One footage record can become one item
    // only, as it holds a single item number.
    if (footage->item != 0)
        return h.Violation(kFootageAdd, "footage added to the project twice", kHostErrBadState);
    Item* folder = h.FindItem(kFootageAdd, folder_handle, "folder");
    if (folder == nullptr) return h.last_lookup_error;
    if (folder->kind != ItemKind::kFolder)
        return h.Violation(kFootageAdd, "not a folder", kHostErrWrongKind);
    // Found above, so the handle is a valid index.
    const int32_t footage_index = static_cast<int32_t>(DecodeHandle(handle, HandleKind::kFootage));
    // The folder's id is read for the call itself. NewItem may move the items as it grows them, so
    // the folder pointer must not be used afterwards.
    const int32_t id = h.NewItem(footage->placeholder ? ItemKind::kPlaceholder : ItemKind::kFootage,
                                 footage->name, folder->id);
    // NewItem grows the items alone: the footage record stays where it is.
    Footage& f = *footage;
    // From here on a second attempt to add this footage is refused.
    f.item = id;
    Item& item = h.ItemById(id);
    item.path = f.path;
    item.width = f.width;
    item.height = f.height;
    item.pixel_aspect = f.pixel_aspect;
    item.duration = f.duration;
    item.flags = f.flags;
    item.has_layer_id = f.has_layer_id;
    item.layer_id = f.layer_id;
    // This is the link back that GetMainFootage turns into a footage handle. The handle given for
    // the item uses id - 1, because ids start at 1 and handle indices at 0: item 7 has index 6.
    item.footage = footage_index;
    *out_item = EncodeHandle<ZvItem>(HandleKind::kItem, static_cast<uint32_t>(id - 1));
    return kZvErrNone;
}

const ZvFootageSuite3 kSuite = {GetMainFootage, ReservedSlot,       ReservedSlot,
                                ReservedSlot,   NewFootageFromFile, AddFootageToProject};

}  // namespace

const ZvFootageSuite3* FootageSuiteTable() { return &kSuite; }

}  // namespace zvh

using namespace zvh;

// Makes a footage record with the given size and duration and no file behind it. As with real
// footage, AddFootageToProject turns it into an item, of kind kPlaceholder.
ZVCORE_API ZvErr ZVCALL PIN_NewSeqSpecMissingPlus(int32_t width, int32_t height,
                                                  const ZvTime* duration, int32_t flags,
                                                  const char* name, ZvFootage* out_footage) {
    HostState& h = Host();
    if (h.Enter(kPlaceholder)) return kHostErrInjected;
    if (out_footage == nullptr)
        return h.Violation(kPlaceholder, "null out-address for the footage");
    *out_footage = nullptr;
    if (duration == nullptr) return h.Violation(kPlaceholder, "null duration");
    if (name == nullptr) return h.Violation(kPlaceholder, "null name");
    if (flags != 0) return h.Violation(kPlaceholder, "flags are not 0");
    if (!IsPositiveSize(width, height)) {
        return h.Violation(kPlaceholder, "size " + std::to_string(width) + " x " +
                                             std::to_string(height) + " is not positive");
    }
    // A positive size beyond the limit gets a plain error, not a violation; the same goes for a
    // negative duration below.
    if (!IsWithinLimit(width, height)) return kHostErrBadArgument;
    if (!IsValidTime(*duration))
        return h.Violation(kPlaceholder, "duration " + TimeText(*duration) + " of scale 0");
    // The sign of the value is read only after the scale has been checked. A duration of zero
    // passes.
    if (duration->value < 0) return kHostErrBadArgument;
    const size_t length = BoundedLength(name, kMaxPath);
    if (length == kMaxPath)
        return h.Violation(kPlaceholder, "name without an end within 4096 bytes");
    Footage footage;
    footage.placeholder = true;
    // The request that failed just before is the one this placeholder stands for.
    footage.lookup = h.pending_lookup;
    // The failed request is used up, so a second placeholder in a row gets -1. This happens after
    // all checks: a refused call leaves the link in place for the next attempt.
    h.pending_lookup = -1;
    footage.path = h.names.Add(std::string_view(name, length));
    footage.name = h.names.Add(BaseName(footage.path));
    footage.width = width;
    footage.height = height;
    footage.duration = *duration;
    // Read before push_back, so the handle names the record about to be stored.
    const uint32_t index = static_cast<uint32_t>(h.footage.size());
    h.footage.push_back(std::move(footage));
    *out_footage = EncodeHandle<ZvFootage>(HandleKind::kFootage, index);
    return kZvErrNone;
}
