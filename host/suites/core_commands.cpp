// Host commands (BEE_DoCommand) and the layer and composition queries of the
// core library.
#include "state/host_state.h"
#include "values/time_math.h"
#include "values/value_checks.h"
#include "zelvane/zelvcore1.h"

using namespace zvh;

namespace {

// The sizes that the plug-in states for the data blocks, whatever the width
// of a pointer.
constexpr int32_t kLayerTimeDataSize = 16;
// SetTimeStretch compares the stated size with this before it reads a field of the block, so a
// block of another size is refused unread.
constexpr int32_t kTimeStretchDataSize = 28;

// All checks come before the first assignment, so a refused command leaves the composition and its
// item as they were. Malformed input is recorded through Violation, while a frame over the limit
// or a negative duration just returns kHostErrBadArgument.
ZvErr SetCompSettings(HostState& h, const ZvCompSettingsCommand* cmd) {
    if (cmd->settings == nullptr) return h.Violation(kDoCommand, "command 15: null settings block");
    Composition* comp = h.FindCompRef(kDoCommand, cmd->comp, "command 15 composition");
    if (comp == nullptr) return h.last_lookup_error;
    const ZvCompSettings& s = *cmd->settings;
    if (!IsPositiveSize(s.width, s.height))
        return h.Violation(kDoCommand, "command 15: frame size not positive");
    if (!IsWithinLimit(s.width, s.height)) return kHostErrBadArgument;
    if (!IsValidRatio(s.pixel_aspect) || !IsValidRatio(s.frame_rate)) {
        return h.Violation(kDoCommand,
                           "command 15: pixel aspect or frame rate not a positive ratio");
    }
    if (!IsValidTime(s.duration)) {
        return h.Violation(kDoCommand,
                           "command 15: duration " + TimeText(s.duration) + " of scale 0");
    }
    // A negative length such as -1 at scale 24 is well formed as a time but not as a duration, so
    // it gets an error code without a violation. A duration of 0 passes.
    if (s.duration.value < 0) return kHostErrBadArgument;
    if (!IsValidColor(s.background))
        return h.Violation(kDoCommand, "command 15: background outside 0 to 1");
    comp->width = s.width;
    comp->height = s.height;
    comp->pixel_aspect = s.pixel_aspect;
    comp->frame_rate = s.frame_rate;
    comp->duration = s.duration;
    comp->background = s.background;
    // The item holds its own copy of the size, pixel aspect and duration. Both records have to
    // change together, or the same composition would have two sizes; frame rate and background are
    // stored in the composition alone.
    Item& item = h.ItemById(comp->item);
    item.width = s.width;
    item.height = s.height;
    item.pixel_aspect = s.pixel_aspect;
    item.duration = s.duration;
    return kZvErrNone;
}

// One command sets one of the three layer times, picked by the mode. The other two keep their
// values, and the new time is not compared with them.
ZvErr SetLayerTime(HostState& h, const ZvLayerTimeCommand* cmd) {
    if (cmd->data == nullptr) return h.Violation(kDoCommand, "command 27: null data block");
    // The size is tested before data is read, since a block of another size need not hold the
    // fields used below. This command carries the size itself, where command 34 carries a pointer
    // to it.
    if (cmd->size != kLayerTimeDataSize) {
        return h.Violation(kDoCommand,
                           "command 27: data size " + std::to_string(cmd->size) + " is not 16");
    }
    const ZvLayerTimeData& data = *cmd->data;
    Layer* layer = h.FindLayer(kDoCommand, data.layer, "command 27 layer");
    if (layer == nullptr) return h.last_lookup_error;
    // The pair is kept as sent, without reducing it: an in point set as 48 at scale 24 comes back
    // from BEE_GetLayerTime as 48 at scale 24, not as 2 at scale 1.
    const ZvTime time{data.value, data.scale};
    if (!IsValidTime(time))
        return h.Violation(kDoCommand, "command 27: time " + TimeText(time) + " of scale 0");
    switch (data.mode) {
        case 0:
            layer->in_point = time;
            break;
        case 1:
            layer->out_point = time;
            break;
        case 2:
            layer->start_time = time;
            break;
        // An unknown mode is reported after the layer and the time have passed their checks, and
        // nothing has been stored by then.
        default:
            return h.Violation(
                kDoCommand, "command 27: mode " + std::to_string(data.mode) + " is not 0, 1 or 2");
    }
    return kZvErrNone;
}

ZvErr SetTimeStretch(HostState& h, const ZvTimeStretchCommand* cmd) {
    if (cmd->data == nullptr || cmd->size == nullptr)
        return h.Violation(kDoCommand, "command 34: null data or size");
    if (*cmd->size != kTimeStretchDataSize) {
        return h.Violation(kDoCommand,
                           "command 34: data size " + std::to_string(*cmd->size) + " is not 28");
    }
    const ZvTimeStretchData& data = *cmd->data;
    Layer* layer = h.FindLayer(kDoCommand, data.layer, "command 34 layer");
    if (layer == nullptr) return h.last_lookup_error;
    // A denominator of 0 has no value, and a numerator of 0 would put all layer times on the start
    // time in BEE_LayerToCompTime. Negative terms pass this test.
    if (data.stretch_num == 0 || data.stretch_den == 0) {
        return h.Violation(kDoCommand, "command 34: stretch " + std::to_string(data.stretch_num) +
                                           "/" + std::to_string(data.stretch_den) +
                                           " is not a ratio");
    }
    if (data.time_scale == 0) return h.Violation(kDoCommand, "command 34: instant of scale 0");
    // The instant stays where it was in the composition: the start time moves
    // by instant x (old stretch - new stretch).
    const ZvRatio stretch{data.stretch_num, data.stretch_den};
    const ZvTime instant{data.time_value, data.time_scale};
    ZvTime start{0, 1};
    // With a start of 10, an instant of 4 and a stretch going from 1 to 2, the new start is 10 + 4
    // x (1 - 2) = 6. The instant lies at 14 before (10 + 4 x 1) and after (6 + 4 x 2). The result
    // goes into a local, so a failure leaves the layer's start and stretch still matching.
    if (!KeepInstantStart(layer->start_time, instant, layer->stretch, stretch, &start))
        return kHostErrTimeRange;
    layer->start_time = start;
    // The old stretch is an input of KeepInstantStart, so it may be replaced only after that call.
    layer->stretch = stretch;
    return kZvErrNone;
}

}  // namespace

// The command number alone decides which struct the untyped block is cast to, so each case has to
// pair its constant with the struct that its handler takes. An injected failure ends the call
// before the block is looked at.
ZVCORE_API ZvErr ZVCALL BEE_DoCommand(int32_t command, void* command_block) {
    HostState& h = Host();
    if (h.Enter(kDoCommand)) return kHostErrInjected;
    if (command_block == nullptr) return h.Violation(kDoCommand, "null command block");
    switch (command) {
        case kZvCmdSetCompSettings:
            return SetCompSettings(h, static_cast<const ZvCompSettingsCommand*>(command_block));
        case kZvCmdSetLayerTime:
            return SetLayerTime(h, static_cast<const ZvLayerTimeCommand*>(command_block));
        case kZvCmdSetTimeStretch:
            return SetTimeStretch(h, static_cast<const ZvTimeStretchCommand*>(command_block));
        default:
            return h.Violation(kDoCommand, "unknown command " + std::to_string(command),
                               kHostErrUnsupported);
    }
}

// Reads back the six fields that SetCompSettings stores. The caller's block is written on success
// alone.
ZVCORE_API ZvErr ZVCALL BEE_GetCompSettings(ZvComp handle, ZvCompSettings* out_settings) {
    HostState& h = Host();
    if (h.Enter(kGetCompSettings)) return kHostErrInjected;
    if (out_settings == nullptr)
        return h.Violation(kGetCompSettings, "null out-address for the settings");
    Composition* comp = h.FindComp(kGetCompSettings, handle, "composition");
    if (comp == nullptr) return h.last_lookup_error;
    // Cleared first, so a member that is not assigned below would reach the caller as zero and not
    // as leftover stack contents.
    ZvCompSettings s{};
    s.width = comp->width;
    s.height = comp->height;
    s.pixel_aspect = comp->pixel_aspect;
    s.frame_rate = comp->frame_rate;
    s.duration = comp->duration;
    s.background = comp->background;
    *out_settings = s;
    return kZvErrNone;
}

// Selector 0 gives the layer's in point.
ZVCORE_API ZvErr ZVCALL BEE_GetLayerTime(ZvLayer handle, int32_t selector, ZvTime* out_time,
                                         int32_t reserved) {
    HostState& h = Host();
    if (h.Enter(kGetLayerTime)) return kHostErrInjected;
    if (out_time == nullptr) return h.Violation(kGetLayerTime, "null out-address for the time");
    Layer* layer = h.FindLayer(kGetLayerTime, handle, "layer");
    if (layer == nullptr) return h.last_lookup_error;
    if (selector != 0 || reserved != 0)
        return h.Violation(kGetLayerTime, "selector or fourth argument is not 0");
    *out_time = layer->in_point;
    return kZvErrNone;
}

// Composition time = start time + layer time x time stretch, exactly.
ZVCORE_API ZvErr ZVCALL BEE_LayerToCompTime(ZvLayer handle, const ZvTime* layer_time,
                                            ZvTime* out_comp_time) {
    HostState& h = Host();
    if (h.Enter(kLayerToCompTime)) return kHostErrInjected;
    if (layer_time == nullptr || out_comp_time == nullptr) {
        return h.Violation(kLayerToCompTime, "null time or out-address");
    }
    Layer* layer = h.FindLayer(kLayerToCompTime, handle, "layer");
    if (layer == nullptr) return h.last_lookup_error;
    if (!IsValidTime(*layer_time)) {
        return h.Violation(kLayerToCompTime, "time " + TimeText(*layer_time) + " of scale 0");
    }
    ZvTime stretched{0, 1};
    // With a start of 5, a stretch of 2/1 and a layer time of 3, this step gives 6 and the sum
    // below gives 11.
    if (!ScaleTime(*layer_time, layer->stretch.num, layer->stretch.den, &stretched))
        return kHostErrTimeRange;
    ZvTime result{0, 1};
    // The sum also goes into a local. The out-address is written after the last use of layer_time,
    // so both pointers may name the same variable.
    const int32_t err = AddTimes(layer->start_time, stretched, 1, &result);
    if (err != 0) return err;
    *out_comp_time = result;
    return kZvErrNone;
}

// The stored source counts from 1 and the index in a handle from 0, so source 3 is encoded as
// index 2. The out value is set to null before the lookup, so a bad layer handle leaves null
// there.
ZVCORE_API ZvErr ZVCALL BEE_GetLayerSource(ZvLayer handle, ZvItem* out_source) {
    HostState& h = Host();
    if (h.Enter(kGetLayerSource)) return kHostErrInjected;
    if (out_source == nullptr)
        return h.Violation(kGetLayerSource, "null out-address for the source");
    *out_source = nullptr;
    Layer* layer = h.FindLayer(kGetLayerSource, handle, "layer");
    if (layer == nullptr) return h.last_lookup_error;
    *out_source = EncodeHandle<ZvItem>(HandleKind::kItem, static_cast<uint32_t>(layer->source - 1));
    return kZvErrNone;
}

// Checks its arguments and stores nothing: the item found is merely tested for null, and a valid
// time is accepted without being kept.
ZVCORE_API ZvErr ZVCALL BEE_CmdSeekItemToTime(ZvItem item, const ZvTime* time) {
    HostState& h = Host();
    if (h.Enter(kSeekItem)) return kHostErrInjected;
    if (time == nullptr) return h.Violation(kSeekItem, "null time");
    if (h.FindItemOrComp(kSeekItem, item, "item") == nullptr) return h.last_lookup_error;
    if (!IsValidTime(*time))
        return h.Violation(kSeekItem, "time " + TimeText(*time) + " of scale 0");
    return kZvErrNone;
}
