// The ZVGP Effect Suite: the installed effects of the catalog, applied effects
// and their references.
#include "state/host_state.h"

namespace zvh {
namespace {

// The handle carries the effect's position in h.effects under a kind of its own. A reference from
// ApplyEffect is encoded as kAppliedEffect with a position in h.effect_refs, so index 0 of both
// gives two different handles.
ZvEffectRef InstalledHandle(int32_t index) {
    return EncodeHandle<ZvEffectRef>(HandleKind::kInstalledEffect, static_cast<uint32_t>(index));
}

// A parameter index that the effect does not have is answered with
// kHostErrNotFound: a project may name parameters that the installed version
// of an effect lacks, which is no fault of the caller.
ZvErr ZVCALL GetParamType(ZvPluginId id, ZvEffectRef effect, int32_t param_index, int32_t* out_type,
                          void* reserved) {
    HostState& h = Host();
    if (h.Enter(kEffectParamType)) return kHostErrInjected;
    if (out_type == nullptr) return h.Violation(kEffectParamType, "null out-address for the type");
    if (reserved != nullptr) return h.Violation(kEffectParamType, "fifth argument is not null");
    if (!h.CheckPluginId(kEffectParamType, id)) return kHostErrBadArgument;
    EffectRef* ref = h.FindEffectRef(kEffectParamType, effect, "effect");
    if (ref == nullptr) return h.last_lookup_error;
    // The way to the parameter list has two steps: the reference names a record in h.applied, and
    // that record names the catalog entry in h.effects, which holds the types. Several references
    // may therefore share one list.
    const AppliedEffect& applied = h.applied[static_cast<size_t>(ref->applied)];
    const std::vector<int32_t>& params = h.effects[static_cast<size_t>(applied.installed)].params;
    // The sign is tested before the cast, because -1 as size_t would be a huge number. With three
    // parameters, 0 to 2 are answered, while 3 and -1 give kHostErrNotFound.
    if (param_index < 0 || static_cast<size_t>(param_index) >= params.size())
        return kHostErrNotFound;
    *out_type = params[static_cast<size_t>(param_index)];
    return kZvErrNone;
}

// Gives back the reference, not the effect: the record in h.applied and its entry in the layer's
// list stay, so the effect remains on the layer.
ZvErr ZVCALL DisposeEffect(ZvEffectRef effect) {
    HostState& h = Host();
    // A failing release still releases: the caller has no second chance.
    const bool injected = h.Enter(kEffectDispose);
    EffectRef* ref = h.FindEffectRef(kEffectDispose, effect, "effect");
    if (ref == nullptr) return h.last_lookup_error;
    // The record is marked and not erased, because a handle is a position in h.effect_refs:
    // erasing one would shift the later ones under handles already given out.
    ref->alive = false;
    --h.live_effect_refs;
    return injected ? ZvErr{kHostErrInjected} : ZvErr{kZvErrNone};
}

// The arguments and both handles are checked before the first push_back, so a refused call leaves
// neither an effect without a layer nor a layer naming a missing effect.
ZvErr ZVCALL ApplyEffect(ZvPluginId id, ZvLayer layer_handle, ZvEffectRef installed,
                         ZvEffectRef* out_applied) {
    HostState& h = Host();
    if (h.Enter(kEffectApply)) return kHostErrInjected;
    if (out_applied == nullptr)
        return h.Violation(kEffectApply, "null out-address for the applied effect");
    *out_applied = nullptr;
    if (!h.CheckPluginId(kEffectApply, id)) return kHostErrBadArgument;
    int32_t layer = 0;
    if (h.FindLayer(kEffectApply, layer_handle, "layer", &layer) == nullptr)
        return h.last_lookup_error;
    const int32_t effect = h.FindInstalledEffect(kEffectApply, installed, "installed effect");
    if (effect < 0) return h.last_lookup_error;
    AppliedEffect applied;
    applied.installed = effect;
    applied.layer = layer;
    // Taken before push_back, the size is the position the new record will get: with four effects
    // applied, the next is 4. The layer's list and the reference both store this number.
    const int32_t applied_index = static_cast<int32_t>(h.applied.size());
    h.applied.push_back(applied);
    h.layers[static_cast<size_t>(layer)].effects.push_back(applied_index);
    // True tells that the search led to an applied effect; GetNumInstalledEffects passes false
    // when a new count ends the search before.
    h.EndEffectSearch(true);
    EffectRef ref;
    ref.applied = applied_index;
    *out_applied = EncodeHandle<ZvEffectRef>(HandleKind::kAppliedEffect,
                                             static_cast<uint32_t>(h.effect_refs.size()));
    h.effect_refs.push_back(ref);
    ++h.live_effect_refs;
    return kZvErrNone;
}

ZvErr ZVCALL GetNumInstalledEffects(int32_t* out_count) {
    HostState& h = Host();
    if (h.Enter(kEffectCount)) return kHostErrInjected;
    if (out_count == nullptr) return h.Violation(kEffectCount, "null out-address for the count");
    *out_count = static_cast<int32_t>(h.effects.size());
    // A count begins the plug-in's search for an effect: the previous search,
    // if it applied nothing, was for an effect that is not installed.
    h.EndEffectSearch(false);
    // The old search must be ended before these lines, since they overwrite its record with an
    // empty one.
    h.effect_search_open = true;
    h.effect_search = EffectSearch{};
    // The search is booked on the layer made last: with three layers that is index 2, and with
    // none it is -1.
    h.effect_search.layer = static_cast<int32_t>(h.layers.size()) - 1;
    return kZvErrNone;
}

// After the last installed effect the answer is null.
ZvErr ZVCALL GetNextInstalledEffect(ZvEffectRef previous, ZvEffectRef* out_next) {
    HostState& h = Host();
    if (h.Enter(kEffectNext)) return kHostErrInjected;
    if (out_next == nullptr) return h.Violation(kEffectNext, "null out-address for the effect");
    *out_next = nullptr;
    // A null previous handle starts the walk at index 0; otherwise the walk goes on one past the
    // effect given.
    int32_t next = 0;
    if (previous != nullptr) {
        const int32_t index = h.FindInstalledEffect(kEffectNext, previous, "previous effect");
        if (index < 0) return h.last_lookup_error;
        next = index + 1;
    }
    if (static_cast<size_t>(next) < h.effects.size()) *out_next = InstalledHandle(next);
    return kZvErrNone;
}

ZvErr ZVCALL GetEffectMatchName(ZvEffectRef installed, char* out_name) {
    HostState& h = Host();
    if (h.Enter(kEffectMatchName)) return kHostErrInjected;
    if (out_name == nullptr) return h.Violation(kEffectMatchName, "null name buffer");
    const int32_t index = h.FindInstalledEffect(kEffectMatchName, installed, "effect");
    if (index < 0) return h.last_lookup_error;
    const std::string& name = h.effects[static_cast<size_t>(index)].match_name;
    // At most kZvMatchNameSize - 1 characters are copied, which leaves room for the terminating
    // zero that std::string::copy does not write. A longer name is cut.
    const size_t count = name.size() < kZvMatchNameSize - 1 ? name.size() : kZvMatchNameSize - 1;
    name.copy(out_name, count);
    out_name[count] = '\0';
    if (h.effect_search_open) h.match_name_out = out_name;
    return kZvErrNone;
}

// The position in the table is the slot the plug-in calls, so the entries must keep the order of
// ZvEffectSuite1.
const ZvEffectSuite1 kSuite = {
    ReservedSlot,           ReservedSlot, ReservedSlot,      GetParamType,
    ReservedSlot,           ReservedSlot, ReservedSlot,      ReservedSlot,
    DisposeEffect,          ApplyEffect,  ReservedSlot,      GetNumInstalledEffects,
    GetNextInstalledEffect, ReservedSlot, GetEffectMatchName};

}  // namespace

const ZvEffectSuite1* EffectSuiteTable() { return &kSuite; }

}  // namespace zvh
