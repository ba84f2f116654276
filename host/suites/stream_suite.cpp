// The ZVGP Stream Suite: layer streams (position, scale, markers) and effect
// parameter streams, and the values read from them.
#include "state/host_state.h"
#include "values/value_checks.h"

namespace zvh {
namespace {

// Gives a plug-in handles to a layer's or an effect parameter's streams, and reads and sets values
// through them. A stream is only a record of what it points at: position and scale live in the
// layer, so two streams of one layer see the same numbers. Records are appended here and the
// handle carries the index; DisposeStream marks a record dead and leaves it in place, so the
// indexes of the others hold. Values read are counted by the address of the caller's structure
// until DisposeStreamValue is called for it.
ZvStream NewStream(HostState& h, const Stream& stream) {
    const uint32_t index = static_cast<uint32_t>(h.streams.size());
    h.streams.push_back(stream);
    ++h.live_streams;
    return EncodeHandle<ZvStream>(HandleKind::kStream, index);
}

ZvErr ZVCALL GetLayerStream(ZvPluginId id, ZvLayer layer_handle, int32_t number,
                            ZvStream* out_stream) {
    HostState& h = Host();
    if (h.Enter(kStreamLayer)) return kHostErrInjected;
    if (out_stream == nullptr) return h.Violation(kStreamLayer, "null out-address for the stream");
    *out_stream = nullptr;
    if (!h.CheckPluginId(kStreamLayer, id)) return kHostErrBadArgument;
    int32_t layer = 0;
    // The lookup also yields the layer's index, which is what the stream keeps; the later calls
    // use it to find the layer in h.layers.
    if (h.FindLayer(kStreamLayer, layer_handle, "layer", &layer) == nullptr)
        return h.last_lookup_error;
    Stream stream;
    stream.layer = layer;
    switch (number) {
        case kZvStreamPosition:
            stream.kind = StreamKind::kPosition;
            break;
        case kZvStreamScale:
            stream.kind = StreamKind::kScale;
            break;
        case kZvStreamMarkers:
            stream.kind = StreamKind::kMarkers;
            break;
        default:
            // Returns before NewStream, so an unknown number adds no record and leaves the live
            // count as it was.
            return h.Violation(kStreamLayer, "unknown stream number " + std::to_string(number));
    }
    *out_stream = NewStream(h, stream);
    return kZvErrNone;
}

ZvErr ZVCALL GetEffectStream(ZvPluginId id, ZvEffectRef effect, int32_t param_index,
                             ZvStream* out_stream) {
    HostState& h = Host();
    if (h.Enter(kStreamEffect)) return kHostErrInjected;
    if (out_stream == nullptr) return h.Violation(kStreamEffect, "null out-address for the stream");
    *out_stream = nullptr;
    if (!h.CheckPluginId(kStreamEffect, id)) return kHostErrBadArgument;
    EffectRef* ref = h.FindEffectRef(kStreamEffect, effect, "effect");
    if (ref == nullptr) return h.last_lookup_error;
    // Two steps lead from the reference to the parameter list: the reference names an applied
    // effect, which names the installed effect that holds the parameters. With 3 parameters,
    // indexes 0 to 2 are accepted.
    const AppliedEffect& applied = h.applied[static_cast<size_t>(ref->applied)];
    const InstalledEffect& installed = h.effects[static_cast<size_t>(applied.installed)];
    if (param_index < 0 || static_cast<size_t>(param_index) >= installed.params.size()) {
        return h.Violation(kStreamEffect, "parameter " + std::to_string(param_index) +
                                              " outside the effect's " +
                                              std::to_string(installed.params.size()));
    }
    Stream stream;
    stream.kind = StreamKind::kEffectParam;
    stream.layer = applied.layer;
    stream.applied = ref->applied;
    stream.param = param_index;
    *out_stream = NewStream(h, stream);
    return kZvErrNone;
}

ZvErr ZVCALL DisposeStream(ZvStream handle) {
    HostState& h = Host();
    // A failing release still releases: the caller has no second chance.
    const bool injected = h.Enter(kStreamDispose);
    // Enter's answer is only kept, not acted on, until the stream is released. An error from the
    // lookup takes precedence over the injected one, and then nothing is released.
    Stream* stream = h.FindStream(kStreamDispose, handle, "stream");
    if (stream == nullptr) return h.last_lookup_error;
    stream->alive = false;
    --h.live_streams;
    return injected ? ZvErr{kHostErrInjected} : ZvErr{kZvErrNone};
}

ZvErr ZVCALL GetNewStreamValue(ZvPluginId id, ZvStream handle, int32_t time_mode,
                               const ZvTime* time, ZvBool8 pre_expression,
                               ZvStreamValue* out_value) {
    HostState& h = Host();
    if (h.Enter(kStreamGetValue)) return kHostErrInjected;
    if (out_value == nullptr) return h.Violation(kStreamGetValue, "null out-address for the value");
    if (time == nullptr) return h.Violation(kStreamGetValue, "null time");
    if (!h.CheckPluginId(kStreamGetValue, id)) return kHostErrBadArgument;
    if (time_mode != 0) return h.Violation(kStreamGetValue, "time mode is not 0");
    if (pre_expression > 1)
        return h.Violation(kStreamGetValue, "pre-expression flag is not 0 or 1");
    // The time has to be valid, but it does not choose the value: a layer holds one position and
    // one scale.
    if (!IsValidTime(*time))
        return h.Violation(kStreamGetValue, "time " + TimeText(*time) + " of scale 0");
    Stream* stream = h.FindStream(kStreamGetValue, handle, "stream");
    if (stream == nullptr) return h.last_lookup_error;
    // Built in a zeroed local and copied out at the end, so a refused marker stream leaves
    // out_value untouched, and components that no case fills read as 0.
    ZvStreamValue value{};
    value.stream = handle;
    const Layer& layer = h.layers[static_cast<size_t>(stream->layer)];
    switch (stream->kind) {
        case StreamKind::kPosition:
            for (int i = 0; i < 3; ++i)
                value.value.components[i] = layer.position[static_cast<size_t>(i)];
            break;
        case StreamKind::kScale:
            for (int i = 0; i < 3; ++i)
                value.value.components[i] = layer.scale[static_cast<size_t>(i)];
            break;
        case StreamKind::kMarkers:
            return h.Violation(kStreamGetValue, "a marker stream has no value to read",
                               kHostErrUnsupported);
        case StreamKind::kEffectParam:
            break;  // no value of its own: zeros
    }
    *out_value = value;
    // Counts reads per address, starting from 0 for a new one. Reading twice into the same
    // structure without a disposal between gives 2, and two disposals are then owed.
    ++h.stream_values[out_value];
    ++h.live_stream_values;
    return kZvErrNone;
}

ZvErr ZVCALL DisposeStreamValue(ZvStreamValue* value) {
    HostState& h = Host();
    // A failing release still releases: the caller has no second chance.
    const bool injected = h.Enter(kStreamDisposeValue);
    if (value == nullptr) return h.Violation(kStreamDisposeValue, "null value");
    // Found by address, not by content: a copy of the value held in another structure is refused,
    // even though its bytes are equal.
    const auto held = h.stream_values.find(value);
    if (held == h.stream_values.end()) {
        return h.Violation(kStreamDisposeValue, "value disposed twice or never given by slot 12",
                           kHostErrBadState);
    }
    // The entry goes when its count reaches 0, so one disposal too many finds nothing and is
    // reported. From 2 the count falls to 1 and the entry stays for the second disposal.
    if (--held->second == 0) h.stream_values.erase(held);
    --h.live_stream_values;
    return injected ? ZvErr{kHostErrInjected} : ZvErr{kZvErrNone};
}

ZvErr ZVCALL SetStreamValue(ZvPluginId id, ZvStream handle, const ZvStreamValue* value) {
    HostState& h = Host();
    if (h.Enter(kStreamSetValue)) return kHostErrInjected;
    if (value == nullptr) return h.Violation(kStreamSetValue, "null value");
    if (!h.CheckPluginId(kStreamSetValue, id)) return kHostErrBadArgument;
    Stream* stream = h.FindStream(kStreamSetValue, handle, "stream");
    if (stream == nullptr) return h.last_lookup_error;
    // GetNewStreamValue writes the handle into the value, so a value read from one stream cannot
    // be set on another unless the caller changes that field. A caller that builds its own value
    // must fill it in.
    if (value->stream != handle)
        return h.Violation(kStreamSetValue, "the value names another stream");
    Layer& layer = h.layers[static_cast<size_t>(stream->layer)];
    const double* c = value->value.components;
    // Position and scale use three components, so whatever the fourth holds is not checked for
    // them; an effect parameter has all four checked. Marker streams skip the check and get the
    // unsupported error from the switch below, whatever their components hold.
    const int used = stream->kind == StreamKind::kEffectParam ? 4 : 3;
    if (stream->kind != StreamKind::kMarkers && !AreFinite(c, used))
        return h.Violation(kStreamSetValue, "a component that is no finite number");
    switch (stream->kind) {
        case StreamKind::kPosition:
            layer.position = {{c[0], c[1], c[2]}};
            break;
        case StreamKind::kScale:
            layer.scale = {{c[0], c[1], c[2]}};
            break;
        case StreamKind::kMarkers:
            return h.Violation(kStreamSetValue, "a marker stream takes keyframes, not a value",
                               kHostErrUnsupported);
        case StreamKind::kEffectParam:
            break;  // only keyframes are kept
    }
    return kZvErrNone;
}

// Slots count from 0, and the messages rely on it: GetNewStreamValue is the slot 12 that
// DisposeStreamValue names.
const ZvStreamSuite4 kSuite = {ReservedSlot,      ReservedSlot,       GetLayerStream, ReservedSlot,
                               GetEffectStream,   ReservedSlot,       DisposeStream,  ReservedSlot,
                               ReservedSlot,      ReservedSlot,       ReservedSlot,   ReservedSlot,
                               GetNewStreamValue, DisposeStreamValue, SetStreamValue};

}  // namespace

const ZvStreamSuite4* StreamSuiteTable() { return &kSuite; }

}  // namespace zvh
