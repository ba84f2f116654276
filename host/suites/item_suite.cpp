// The ZVGP Item Suite. Every slot takes an item; a composition handle stands
// for its own item.
#include "state/host_state.h"

namespace zvh {
namespace {

// The common lookup of the slots that accept either kind of handle. On null the caller returns
// h.last_lookup_error, which has to be read before another lookup can replace it.
Item* FindAny(HostState& h, CallId call, ZvItem handle) {
    return h.FindItemOrComp(call, handle, "item");
}

// Checks the handle and the two arguments and changes nothing in the composition: success means
// only that the call was made in the expected form.
ZvErr ZVCALL FinishImport(ZvComp comp, int32_t a, int32_t b) {
    HostState& h = Host();
    if (h.Enter(kItemFinish)) return kHostErrInjected;
    // The cast changes the type for the compiler and not the handle's value, so the lookup can
    // still tell a composition handle from an item handle.
    Item* item = FindAny(h, kItemFinish, reinterpret_cast<ZvItem>(comp));
    if (item == nullptr) return h.last_lookup_error;
    // Still needed after the lookup, because an item handle passed here may belong to a folder, a
    // solid or footage.
    if (item->kind != ItemKind::kComposition) {
        return h.Violation(kItemFinish, "item is not a composition", kHostErrWrongKind);
    }
    if (a != 1 || b != 0) return h.Violation(kItemFinish, "arguments are not 1 and 0");
    return kZvErrNone;
}

ZvErr ZVCALL GetItemType(ZvItem handle, int16_t* out_type) {
    HostState& h = Host();
    if (h.Enter(kItemType)) return kHostErrInjected;
    if (out_type == nullptr) return h.Violation(kItemType, "null out-address for the type");
    Item* item = FindAny(h, kItemType, handle);
    if (item == nullptr) return h.last_lookup_error;
    // Five kinds become four type codes. There is no default branch, so a kind added later needs a
    // case here, or the caller's variable stays unwritten while the call reports success.
    switch (item->kind) {
        case ItemKind::kFolder:
            *out_type = kZvItemTypeFolder;
            break;
        case ItemKind::kComposition:
            *out_type = kZvItemTypeComp;
            break;
        case ItemKind::kSolid:
            *out_type = kZvItemTypeSolid;
            break;
        // A placeholder is reported as footage, so the caller cannot tell the two apart by type.
        case ItemKind::kFootage:
        case ItemKind::kPlaceholder:
            *out_type = kZvItemTypeFootage;
            break;
    }
    return kZvErrNone;
}

ZvErr ZVCALL GetItemFlags(ZvItem handle, int32_t* out_flags) {
    HostState& h = Host();
    if (h.Enter(kItemFlags)) return kHostErrInjected;
    if (out_flags == nullptr) return h.Violation(kItemFlags, "null out-address for the flags");
    // No kind is refused here, unlike in the slots for duration, size and pixel aspect: folders
    // and solids have flags as well.
    Item* item = FindAny(h, kItemFlags, handle);
    if (item == nullptr) return h.last_lookup_error;
    *out_flags = item->flags;
    return kZvErrNone;
}

ZvErr ZVCALL GetItemDuration(ZvItem handle, ZvTime* out_duration) {
    HostState& h = Host();
    if (h.Enter(kItemDuration)) return kHostErrInjected;
    if (out_duration == nullptr)
        return h.Violation(kItemDuration, "null out-address for the duration");
    Item* item = FindAny(h, kItemDuration, handle);
    if (item == nullptr) return h.last_lookup_error;
    // Checked before the output is written, so a refused call leaves the caller's time as it was.
    // Compositions, footage and placeholders pass.
    if (item->kind == ItemKind::kFolder || item->kind == ItemKind::kSolid) {
        return h.Violation(kItemDuration, "a folder or solid has no duration", kHostErrWrongKind);
    }
    *out_duration = item->duration;
    return kZvErrNone;
}

ZvErr ZVCALL GetItemDimensions(ZvItem handle, int32_t* out_width, int32_t* out_height) {
    HostState& h = Host();
    if (h.Enter(kItemDimensions)) return kHostErrInjected;
    // Both addresses are tested before either is written, so the caller does not get a width
    // without a height.
    if (out_width == nullptr || out_height == nullptr) {
        return h.Violation(kItemDimensions, "null out-address for the width or height");
    }
    Item* item = FindAny(h, kItemDimensions, handle);
    if (item == nullptr) return h.last_lookup_error;
    // Only folders are refused: a solid has a frame size although it has no duration.
    if (item->kind == ItemKind::kFolder) {
        return h.Violation(kItemDimensions, "a folder has no frame size", kHostErrWrongKind);
    }
    *out_width = item->width;
    *out_height = item->height;
    return kZvErrNone;
}

ZvErr ZVCALL GetItemPixelAspect(ZvItem handle, ZvRatio* out_ratio) {
    HostState& h = Host();
    if (h.Enter(kItemPixelAspect)) return kHostErrInjected;
    if (out_ratio == nullptr)
        return h.Violation(kItemPixelAspect, "null out-address for the ratio");
    Item* item = FindAny(h, kItemPixelAspect, handle);
    if (item == nullptr) return h.last_lookup_error;
    // The rule is that of GetItemDimensions: what has a frame size also has a pixel aspect, solids
    // included.
    if (item->kind == ItemKind::kFolder) {
        return h.Violation(kItemPixelAspect, "a folder has no pixel aspect", kHostErrWrongKind);
    }
    *out_ratio = item->pixel_aspect;
    return kZvErrNone;
}

// Once the output address has passed, the output is null until the folder exists, so a refusal for
// a bad name or parent does not leave an old handle there.
ZvErr ZVCALL CreateFolder(const char* name, ZvItem parent_folder, ZvItem* out_folder) {
    HostState& h = Host();
    if (h.Enter(kItemFolder)) return kHostErrInjected;
    if (out_folder == nullptr) return h.Violation(kItemFolder, "null out-address for the folder");
    *out_folder = nullptr;
    if (name == nullptr) return h.Violation(kItemFolder, "null name");
    // The parent must be named by an item handle, so this lookup does not go through FindAny. The
    // kind is tested next, as other items are found in the same way.
    Item* parent = h.FindItem(kItemFolder, parent_folder, "parent folder");
    if (parent == nullptr) return h.last_lookup_error;
    if (parent->kind != ItemKind::kFolder) {
        return h.Violation(kItemFolder, "parent is not a folder", kHostErrWrongKind);
    }
    // The parent's id is read before NewItem grows the items; the parent pointer must not be used
    // after it. The handle below holds id - 1, so the item with id 1 has index 0.
    const int32_t id = h.NewItem(ItemKind::kFolder, name, parent->id);
    *out_folder = EncodeHandle<ZvItem>(HandleKind::kItem, static_cast<uint32_t>(id - 1));
    return kZvErrNone;
}

// A slot is known by its position alone, so a new function must take the place of the right
// ReservedSlot and must not shift the others.
const ZvItemSuite3 kSuite = {ReservedSlot, ReservedSlot,      ReservedSlot,       FinishImport,
                             GetItemType,  ReservedSlot,      ReservedSlot,       ReservedSlot,
                             GetItemFlags, ReservedSlot,      ReservedSlot,       GetItemDuration,
                             ReservedSlot, GetItemDimensions, GetItemPixelAspect, ReservedSlot,
                             ReservedSlot, CreateFolder};

}  // namespace

const ZvItemSuite3* ItemSuiteTable() { return &kSuite; }

}  // namespace zvh
