// The ZVGP Layer Suite.
#include "state/host_state.h"

namespace zvh {
namespace {

// Lets a plug-in ask about layers, set single flag bits on them and add new ones, through a table
// of function pointers. The entry points call Enter first, resolve handles with the host state's
// Find functions, and read or change layer data only once the checks have passed. IsAddLayerValid
// and AddLayer share CanBeLayer, so the answer and the act agree. Item ids count from 1 and handle
// indexes from 0: id 1 is encoded as index 0.
ZvItem ItemHandle(int32_t id) {
    return EncodeHandle<ZvItem>(HandleKind::kItem, static_cast<uint32_t>(id - 1));
}

// comp.item is the id of the item that stands for the composition, so the second test keeps a
// composition from being put straight into itself. A composition other than the target passes.
bool CanBeLayer(const Item& item, const Composition& comp) {
    if (item.kind == ItemKind::kFolder) return false;
    return !(item.kind == ItemKind::kComposition && item.id == comp.item);
}

ZvErr ZVCALL GetLayerSourceItem(ZvLayer handle, ZvItem* out_item) {
    HostState& h = Host();
    // An injected failure returns before out_item is looked at, so the caller's variable keeps
    // what it held; a failed lookup further down leaves it null.
    if (h.Enter(kLayerSource)) return kHostErrInjected;
    if (out_item == nullptr) return h.Violation(kLayerSource, "null out-address for the item");
    *out_item = nullptr;
    Layer* layer = h.FindLayer(kLayerSource, handle, "layer");
    if (layer == nullptr) return h.last_lookup_error;
    *out_item = ItemHandle(layer->source);
    return kZvErrNone;
}

ZvErr ZVCALL GetLayerComp(ZvLayer handle, ZvCompRef* out_ref) {
    HostState& h = Host();
    if (h.Enter(kLayerComp)) return kHostErrInjected;
    if (out_ref == nullptr) return h.Violation(kLayerComp, "null out-address for the reference");
    *out_ref = nullptr;
    Layer* layer = h.FindLayer(kLayerComp, handle, "layer");
    if (layer == nullptr) return h.last_lookup_error;
    *out_ref = EncodeHandle<ZvCompRef>(HandleKind::kCompRef, static_cast<uint32_t>(layer->comp));
    return kZvErrNone;
}

ZvErr ZVCALL SetLayerFlag(ZvLayer handle, int32_t flag, ZvBool8 on) {
    HostState& h = Host();
    if (h.Enter(kLayerFlag)) return kHostErrInjected;
    Layer* layer = h.FindLayer(kLayerFlag, handle, "layer");
    if (layer == nullptr) return h.last_lookup_error;
    // A single bit shares nothing with the number one below it: 8 & 7 is 0 and passes, 6 & 5 is 4
    // and fails. Zero and negatives are turned away first, which also keeps flag - 1 from
    // overflowing.
    if (flag <= 0 || (flag & (flag - 1)) != 0) {
        return h.Violation(kLayerFlag,
                           "flag " + std::to_string(flag) + " is not a single flag bit");
    }
    if (on > 1) return h.Violation(kLayerFlag, "on is not 0 or 1");
    if (on != 0) {
        layer->flags |= flag;
    } else {
        layer->flags &= ~flag;
    }
    return kZvErrNone;
}

// The layer's current time is its in point.
ZvErr ZVCALL GetLayerTime(ZvLayer handle, int32_t selector, ZvTime* out_time) {
    HostState& h = Host();
    if (h.Enter(kLayerTime)) return kHostErrInjected;
    if (out_time == nullptr) return h.Violation(kLayerTime, "null out-address for the time");
    Layer* layer = h.FindLayer(kLayerTime, handle, "layer");
    if (layer == nullptr) return h.last_lookup_error;
    // Tested after the lookup, so a bad handle is reported before a bad selector. out_time is
    // written only on success.
    if (selector != 0)
        return h.Violation(kLayerTime, "selector " + std::to_string(selector) + " is not 0");
    *out_time = layer->in_point;
    return kZvErrNone;
}

ZvErr ZVCALL IsAddLayerValid(ZvItem item_handle, ZvCompRef ref, ZvBool8* out_valid) {
    HostState& h = Host();
    if (h.Enter(kLayerValid)) return kHostErrInjected;
    if (out_valid == nullptr) return h.Violation(kLayerValid, "null out-address for the answer");
    *out_valid = 0;
    Item* item = h.FindItem(kLayerValid, item_handle, "item");
    if (item == nullptr) return h.last_lookup_error;
    Composition* comp = h.FindCompRef(kLayerValid, ref, "reference");
    if (comp == nullptr) return h.last_lookup_error;
    *out_valid = CanBeLayer(*item, *comp) ? 1 : 0;
    return kZvErrNone;
}

ZvErr ZVCALL AddLayer(ZvItem item_handle, ZvCompRef ref, ZvLayer* out_layer) {
    HostState& h = Host();
    if (h.Enter(kLayerAdd)) return kHostErrInjected;
    if (out_layer == nullptr) return h.Violation(kLayerAdd, "null out-address for the layer");
    *out_layer = nullptr;
    Item* item = h.FindItem(kLayerAdd, item_handle, "item");
    if (item == nullptr) return h.last_lookup_error;
    Composition* comp = h.FindCompRef(kLayerAdd, ref, "reference");
    if (comp == nullptr) return h.last_lookup_error;
    if (!CanBeLayer(*item, *comp)) {
        return h.Violation(kLayerAdd, "item cannot become a layer of the composition",
                           kHostErrWrongKind);
    }
    // comp must point into h.comps, for its distance from the start is the index: the fourth
    // composition gives 3.
    const int32_t comp_index = static_cast<int32_t>(comp - h.comps.data());
    const int32_t layer = h.NewLayer(comp_index, item->id, item->name);
    *out_layer = EncodeHandle<ZvLayer>(HandleKind::kLayer, static_cast<uint32_t>(layer));
    return kZvErrNone;
}

// A function's position is its slot number, counted from 0: GetLayerSourceItem is 4, AddLayer 24.
// Moving an entry would make callers reach another function.
const ZvLayerSuite5 kSuite = {
    ReservedSlot, ReservedSlot, ReservedSlot, ReservedSlot,    GetLayerSourceItem,
    GetLayerComp, ReservedSlot, ReservedSlot, ReservedSlot,    ReservedSlot,
    SetLayerFlag, ReservedSlot, ReservedSlot, GetLayerTime,    ReservedSlot,
    ReservedSlot, ReservedSlot, ReservedSlot, ReservedSlot,    ReservedSlot,
    ReservedSlot, ReservedSlot, ReservedSlot, IsAddLayerValid, AddLayer};

}  // namespace

const ZvLayerSuite5* LayerSuiteTable() { return &kSuite; }

}  // namespace zvh
