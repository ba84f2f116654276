// The ZVGP Keyframe Suite: layer markers and effect parameter keyframes.
// Markers keep every keyframe, also two at the same time (a later one goes
// after the earlier); a parameter keyframe at a time that already has one is
// that keyframe.
#include <array>
#include <cstring>
#include <string_view>
#include <utility>

#include "state/host_state.h"
#include "values/time_math.h"
#include "values/value_checks.h"

namespace zvh {
namespace {

// The text fields of a marker block: offset and width.
constexpr size_t kMarkerBlockSize = 1344;
// Each field begins where the one before ends: 0 + 64 = 64, 64 + 1024 = 1088, 1088 + 128 = 1216,
// and 1216 + 128 = 1344, the block size. One size check therefore covers all four.
constexpr size_t kMarkerFields[4][2] = {{0, 64}, {64, 1024}, {1088, 128}, {1216, 128}};

// The index returned is the position in time order at this moment. A later insert at an earlier
// time shifts it, so the value should be set before further keyframes are inserted.
ZvErr ZVCALL InsertKeyframe(ZvStream handle, int32_t time_mode, const ZvTime* time,
                            int32_t* out_key_index) {
    HostState& h = Host();
    if (h.Enter(kKeyframeInsert)) return kHostErrInjected;
    if (out_key_index == nullptr)
        return h.Violation(kKeyframeInsert, "null out-address for the key index");
    if (time == nullptr) return h.Violation(kKeyframeInsert, "null time");
    if (time_mode != 0) return h.Violation(kKeyframeInsert, "time mode is not 0");
    if (!IsValidTime(*time))
        return h.Violation(kKeyframeInsert, "time " + TimeText(*time) + " of scale 0");
    Stream* stream = h.FindStream(kKeyframeInsert, handle, "stream");
    if (stream == nullptr) return h.last_lookup_error;
    const ZvTime at = *time;
    if (stream->kind == StreamKind::kMarkers) {
        // The new marker has only its time; the texts come with SetKeyframeValue. With markers at
        // 1 s and 2 s, another at 1 s gets index 1 and moves the last to 2.
        Marker marker;
        marker.time = at;
        *out_key_index = static_cast<int32_t>(
            h.layers[static_cast<size_t>(stream->layer)].markers.InsertAfterEqual(
                std::move(marker)));
        return kZvErrNone;
    }
    if (stream->kind == StreamKind::kEffectParam) {
        // FindOrInsert looks for the time first: asking twice for the same time gives the same
        // index and no second key.
        ParamKey key;
        key.time = at;
        *out_key_index = static_cast<int32_t>(
            h.applied[static_cast<size_t>(stream->applied)].keys[stream->param].FindOrInsert(key));
        return kZvErrNone;
    }
    return h.Violation(kKeyframeInsert, "position and scale streams take no keyframes here",
                       kHostErrUnsupported);
}

ZvErr ZVCALL SetKeyframeValue(ZvStream handle, int32_t key_index, const ZvStreamValue* value) {
    HostState& h = Host();
    if (h.Enter(kKeyframeSetValue)) return kHostErrInjected;
    if (value == nullptr) return h.Violation(kKeyframeSetValue, "null value");
    Stream* stream = h.FindStream(kKeyframeSetValue, handle, "stream");
    if (stream == nullptr) return h.last_lookup_error;
    // The value carries a stream handle of its own, which must be the very handle passed, so a
    // value filled in for another stream is refused.
    if (value->stream != handle)
        return h.Violation(kKeyframeSetValue, "the value names another stream");
    if (stream->kind == StreamKind::kMarkers) {
        TimeOrdered<Marker>& markers = h.layers[static_cast<size_t>(stream->layer)].markers;
        // The sign goes first, as a negative index would turn into a large size_t. An empty list
        // refuses index 0 too.
        if (key_index < 0 || static_cast<size_t>(key_index) >= markers.size()) {
            return h.Violation(kKeyframeSetValue,
                               "key index " + std::to_string(key_index) + " out of range");
        }
        CoreHandle* marker = h.FindCore(kKeyframeSetValue, value->value.marker, "marker handle");
        if (marker == nullptr) return h.last_lookup_error;
        // A larger block is accepted, but only its first 1344 bytes are read.
        if (marker->size < kMarkerBlockSize) {
            return h.Violation(
                kKeyframeSetValue,
                "marker handle of " + std::to_string(marker->size) + " bytes, below 1344");
        }
        Marker& m = markers[static_cast<size_t>(key_index)];
        const char* block = reinterpret_cast<const char*>(marker->block);
        std::array<std::string_view, 4> texts;
        for (size_t i = 0; i < 4; ++i) {
            const char* field = block + kMarkerFields[i][0];
            // The search is bounded by the field's width, as a full field has no terminating zero:
            // 64 characters in the first field give length 64 and do not run on into the second.
            const void* end = std::memchr(field, '\0', kMarkerFields[i][1]);
            const size_t length = end == nullptr
                                      ? kMarkerFields[i][1]
                                      : static_cast<size_t>(static_cast<const char*>(end) - field);
            texts[i] = std::string_view(field, length);
        }
        // The views point into the caller's marker block and hold only as long as that block does;
        // h.names is passed along for the texts.
        m.texts.Set(texts, h.names);
        return kZvErrNone;
    }
    if (stream->kind == StreamKind::kEffectParam) {
        TimeOrdered<ParamKey>& keys =
            h.applied[static_cast<size_t>(stream->applied)].keys[stream->param];
        if (key_index < 0 || static_cast<size_t>(key_index) >= keys.size()) {
            return h.Violation(kKeyframeSetValue,
                               "key index " + std::to_string(key_index) + " out of range");
        }
        // All four components are checked, even for a parameter that uses fewer, so the caller
        // must fill the rest with finite numbers. One NaN refuses the call and leaves the key
        // unchanged.
        if (!AreFinite(value->value.components, 4))
            return h.Violation(kKeyframeSetValue, "a component that is no finite number");
        ParamKey& key = keys[static_cast<size_t>(key_index)];
        for (size_t i = 0; i < 4; ++i) key.value[i] = value->value.components[i];
        return kZvErrNone;
    }
    return h.Violation(kKeyframeSetValue, "position and scale streams take no keyframes here",
                       kHostErrUnsupported);
}

const ZvKeyframeSuite1 kSuite = {ReservedSlot, ReservedSlot, InsertKeyframe,
                                 ReservedSlot, ReservedSlot, SetKeyframeValue};

}  // namespace

const ZvKeyframeSuite1* KeyframeSuiteTable() { return &kSuite; }

}  // namespace zvh
