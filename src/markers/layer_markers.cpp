// Markers on layers: a clip's markers on its layer, and the timeline's
// markers on a solid of their own.
#include <cstring>

#include "zelvane/zelvcore1.h"
#include "services/host_time.h"
#include "model/vlm_importer.h"
#include "services/host_handles.h"
#include "services/user_messages.h"
#include "services/verification.h"

namespace vlm {

namespace {

// Turns lists of markers into keyframes on a layer's marker stream. A list is checked as a whole
// first, for its time scales and then against a byte budget shared by all calls on the importer;
// only then is the stream opened and one keyframe added per marker. The timeline's list goes the
// same way, after a solid of the composition's size and background colour has been made to carry
// it.
constexpr int32_t kLayerFlagVideo = 1;
constexpr int32_t kLayerFlagGenerated = 0x40;

}  // namespace

ZvErr Vlm_Importer::AddMarkersToLayer(ZvLayer layer, const std::vector<VlmMarker>& markers) {
    if (layer == nullptr) {
        VLM_REPORT_INVALID("Velmora Import:AddMarkersToLayer: invalid parameter.");
        return kZvErrBadParameter;
    }
    // An empty list succeeds without opening the stream or using any budget; a null layer is an
    // error even then.
    if (markers.empty()) return kZvErrNone;
    // Marker times are counted in the timebase or a clip's time scale, both
    // from the file: none may reach the host without a scale.
    for (const VlmMarker& marker : markers) {
        if (!IsFileScale(marker.time_scale)) {
            ShowUserMessage(*suites_, "Vlm_Importer::AddMarkersToLayer", kMsgErrorReadingProject);
            return kZvErrAlreadyReported;
        }
    }
    // More markers than the file can account for: refused before the host
    // is handed any of them.
    const uint64_t bytes = static_cast<uint64_t>(markers.size()) * kMarkerBlockSize;
    if (bytes > marker_budget_) {
        ShowUserMessage(*suites_, "Vlm_Importer::AddMarkersToLayer", kMsgErrorReadingProject);
        return kZvErrAlreadyReported;
    }
    // Charged before the host work and not given back if that fails, so later calls have that much
    // less left.
    marker_budget_ -= bytes;

    ScopedStream stream(*suites_);
    ZvErr err = suites_->stream->GetLayerStream(PluginId(), layer, kZvStreamMarkers, stream.out());
    if (err != kZvErrNone) return err;
    for (size_t i = 0; i < markers.size() && err == kZvErrNone; ++i) {
        const VlmMarker& marker = markers[i];
        ScopedCoreHandle handle;
        handle.reset(U_AllocateHandle(kZvHandleOwnerId, "ZVGP marker", kMarkerBlockSize));
        // A handle can come back without a block, so both are tested before the copy. Leaving by
        // break lets the stream release below still run.
        if (handle.get() == nullptr || handle.get()->block == nullptr) {
            err = kZvErrOutOfMemory;
            break;
        }
        std::memcpy(handle.get()->block, marker.block, kMarkerBlockSize);
        const ZvTime time{marker.time_value, marker.time_scale};
        int32_t key_index = 0;
        // Inserting gives only a keyframe at this time and its index; the marker itself is
        // attached through that index in a second call. If either fails the loop ends, and
        // keyframes from earlier passes stay on the layer.
        err = suites_->keyframe->InsertKeyframe(stream.get(), 0, &time, &key_index);
        if (err == kZvErrNone) {
            ZvStreamValue value{};
            value.stream = stream.get();
            value.value.marker = handle.get();
            err = suites_->keyframe->SetKeyframeValue(stream.get(), key_index, &value);
        }
        KeepFirst(err, handle.Release());
    }
    KeepFirst(err, stream.Release());
    return err;
}

ZvErr Vlm_Importer::AddTimelineMarkersToComp() {
    if (timeline_markers_.empty()) return kZvErrNone;
    ZvCompRef ref = nullptr;
    ZvColor background{};
    ZvErr err = suites_->comp->GetCompReference(composition_, &ref);
    if (err == kZvErrNone) err = suites_->comp->GetBackgroundColor(ref, &background);
    // Nothing has been created up to here; a failure after the solid is made leaves it in the
    // composition.
    if (err != kZvErrNone) return err;
    const char* name = suites_->string->GetString(Module().string_table, kMsgTimelineMarkers, 0);
    // The built-in table supplies the layer name when the host gives no string.
    if (name == nullptr) name = UserMessageTable()[kMsgTimelineMarkers];
    ZvLayer layer = nullptr;
    err = suites_->comp->CreateSolidLayer(name, video_settings_.frame_width,
                                          video_settings_.frame_height, &background, composition_,
                                          &layer);
    if (err == kZvErrNone) err = suites_->layer->SetLayerFlag(layer, kLayerFlagGenerated, 1);
    if (err == kZvErrNone) err = suites_->layer->SetLayerFlag(layer, kLayerFlagVideo, 0);
    if (err != kZvErrNone) return err;
    return AddMarkersToLayer(layer, timeline_markers_);
}

}  // namespace vlm
