// The ZVGP Comp Suite: compositions, their references and solid layers.
#include "state/host_state.h"
#include "values/value_checks.h"

namespace zvh {
namespace {

// Answers calls about compositions: it turns handles into references and items, reads the
// background, and makes compositions and solid layers. A handle carries a position in one of the
// host's tables; a lookup turns it into a pointer to the entry, or gives null and leaves the error
// to return in last_lookup_error. Each function enters the call first, where a failure may be
// injected, then checks the out-address and after it the other arguments. The two that create
// finish every check before adding to a table, so a refused call leaves nothing half made.
ZvErr ZVCALL GetCompReference(ZvComp handle, ZvCompRef* out_ref) {
    HostState& h = Host();
    if (h.Enter(kCompRef)) return kHostErrInjected;
    if (out_ref == nullptr) return h.Violation(kCompRef, "null out-address for the reference");
    *out_ref = nullptr;
    Composition* comp = h.FindComp(kCompRef, handle, "composition");
    if (comp == nullptr) return h.last_lookup_error;
    *out_ref =
        EncodeHandle<ZvCompRef>(HandleKind::kCompRef, static_cast<uint32_t>(comp - h.comps.data()));
    return kZvErrNone;
}

// The item handle carries the composition's item id less one, so item 5 is encoded as 4.
ZvErr ZVCALL GetItemFromComp(ZvCompRef ref, ZvItem* out_item) {
    HostState& h = Host();
    if (h.Enter(kCompItem)) return kHostErrInjected;
    if (out_item == nullptr) return h.Violation(kCompItem, "null out-address for the item");
    *out_item = nullptr;
    Composition* comp = h.FindCompRef(kCompItem, ref, "reference");
    if (comp == nullptr) return h.last_lookup_error;
    *out_item = EncodeHandle<ZvItem>(HandleKind::kItem, static_cast<uint32_t>(comp->item - 1));
    return kZvErrNone;
}

// The colour is copied out. It has no null to be cleared to, so a failed call leaves the caller's
// value untouched, unlike the functions that give back a handle.
ZvErr ZVCALL GetBackgroundColor(ZvCompRef ref, ZvColor* out_color) {
    HostState& h = Host();
    if (h.Enter(kCompBackground)) return kHostErrInjected;
    if (out_color == nullptr)
        return h.Violation(kCompBackground, "null out-address for the colour");
    Composition* comp = h.FindCompRef(kCompBackground, ref, "reference");
    if (comp == nullptr) return h.last_lookup_error;
    *out_color = comp->background;
    return kZvErrNone;
}

// Adds a solid item, which holds the size and colour, and then a layer in the composition made
// from that item.
ZvErr ZVCALL CreateSolidLayer(const char* name, int32_t width, int32_t height, const ZvColor* color,
                              ZvComp handle, ZvLayer* out_layer) {
    HostState& h = Host();
    if (h.Enter(kCompSolid)) return kHostErrInjected;
    if (out_layer == nullptr) return h.Violation(kCompSolid, "null out-address for the layer");
    *out_layer = nullptr;
    if (name == nullptr) return h.Violation(kCompSolid, "null name");
    if (color == nullptr) return h.Violation(kCompSolid, "null colour");
    if (!IsPositiveSize(width, height)) {
        return h.Violation(kCompSolid, "size " + std::to_string(width) + " x " +
                                           std::to_string(height) + " is not positive");
    }
    // A size over the limit gets an error code alone, whereas a zero or negative one goes through
    // Violation with a message.
    if (!IsWithinLimit(width, height)) return kHostErrBadArgument;
    if (!IsValidColor(*color)) return h.Violation(kCompSolid, "colour component outside 0 to 1");
    Composition* comp = h.FindComp(kCompSolid, handle, "composition");
    if (comp == nullptr) return h.last_lookup_error;
    // The distance from the start of the table is the composition's index: the fourth entry gives
    // 3.
    const int32_t comp_index = static_cast<int32_t>(comp - h.comps.data());
    // The solid's item goes into the composition's own folder.
    const int32_t parent = h.ItemById(comp->item).parent;
    const int32_t id = h.NewItem(ItemKind::kSolid, name, parent);
    Item& item = h.ItemById(id);
    item.width = width;
    item.height = height;
    item.color = *color;
    item.pixel_aspect = comp->pixel_aspect;  // a solid made in a composition has its pixel aspect
    // The layer is given the item's name, which already lies in the host's arena, and not the
    // caller's string.
    const int32_t layer = h.NewLayer(comp_index, id, item.name);
    *out_layer = EncodeHandle<ZvLayer>(HandleKind::kLayer, static_cast<uint32_t>(layer));
    return kZvErrNone;
}

// A composition is kept as two entries that point at each other: its item field holds the item id,
// and the item's comp field holds the index in comps. Size, pixel aspect and duration are written
// to both, so a change to one must be made to the other.
ZvErr ZVCALL CreateComp(ZvItem parent_folder, const char* name, int32_t width, int32_t height,
                        const ZvRatio* pixel_aspect, const ZvTime* duration,
                        const ZvRatio* frame_rate, ZvComp* out_comp) {
    HostState& h = Host();
    if (h.Enter(kCompCreate)) return kHostErrInjected;
    if (out_comp == nullptr)
        return h.Violation(kCompCreate, "null out-address for the composition");
    *out_comp = nullptr;
    if (name == nullptr) return h.Violation(kCompCreate, "null name");
    if (pixel_aspect == nullptr || duration == nullptr || frame_rate == nullptr) {
        return h.Violation(kCompCreate, "null pixel aspect, duration or frame rate");
    }
    if (!IsPositiveSize(width, height)) {
        return h.Violation(kCompCreate, "size " + std::to_string(width) + " x " +
                                            std::to_string(height) + " is not positive");
    }
    if (!IsWithinLimit(width, height)) return kHostErrBadArgument;
    if (!IsValidRatio(*pixel_aspect))
        return h.Violation(kCompCreate, "pixel aspect not a positive ratio");
    if (!IsValidRatio(*frame_rate))
        return h.Violation(kCompCreate, "frame rate not a positive ratio");
    if (!IsValidTime(*duration))
        return h.Violation(kCompCreate, "duration " + TimeText(*duration) + " of scale 0");
    // The scale is known to be valid by now, so the sign of the value alone decides: -1 is
    // refused, 0 is accepted.
    if (duration->value < 0) return kHostErrBadArgument;
    Item* folder = h.FindItem(kCompCreate, parent_folder, "parent folder");
    if (folder == nullptr) return h.last_lookup_error;
    if (folder->kind != ItemKind::kFolder) {
        return h.Violation(kCompCreate, "parent is not a folder", kHostErrWrongKind);
    }
    // The id is copied out before NewItem adds to the items, so the folder pointer is not needed
    // after the table may have changed.
    const int32_t parent = folder->id;
    const int32_t id = h.NewItem(ItemKind::kComposition, name, parent);
    Composition comp;
    comp.item = id;
    comp.width = width;
    comp.height = height;
    comp.pixel_aspect = *pixel_aspect;
    comp.frame_rate = *frame_rate;
    comp.duration = *duration;
    comp.background = h.background;
    // The size before the append is the new entry's index: with two compositions present, the
    // third gets 2.
    const int32_t index = static_cast<int32_t>(h.comps.size());
    h.comps.push_back(comp);
    Item& item = h.ItemById(id);
    item.width = width;
    item.height = height;
    item.pixel_aspect = *pixel_aspect;
    item.duration = *duration;
    item.comp = index;
    *out_comp = EncodeHandle<ZvComp>(HandleKind::kComp, static_cast<uint32_t>(index));
    return kZvErrNone;
}

// The entries are matched to the suite's members by position alone, so ReservedSlot has to hold
// each place between the implemented functions; dropping one would shift those after it.
const ZvCompSuite4 kSuite = {GetCompReference, GetItemFromComp, ReservedSlot, GetBackgroundColor,
                             ReservedSlot,     ReservedSlot,    ReservedSlot, ReservedSlot,
                             ReservedSlot,     ReservedSlot,    ReservedSlot, CreateSolidLayer,
                             CreateComp};

}  // namespace

const ZvCompSuite4* CompSuiteTable() { return &kSuite; }

}  // namespace zvh
