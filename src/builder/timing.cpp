// Layer times from clip times, the latest end over all clip layers, and the
// composition's duration from it.
#include "zelvane/zelvcore1.h"
#include "services/host_time.h"
#include "model/vlm_importer.h"
#include "services/user_messages.h"
#include "services/verification.h"

namespace vlm {

namespace {

ZvErr SendLayerTime(ZvLayer layer, int16_t mode, const ZvTime& time) {
    ZvLayerTimeData data{};
    data.layer = layer;
    data.mode = mode;
    data.value = time.value;
    data.scale = time.scale;
    ZvLayerTimeCommand command{&data, 16};
    return BEE_DoCommand(kZvCmdSetLayerTime, &command);
}

}  // namespace

ZvErr Vlm_Importer::SetLayerTime(int32_t which, ZvLayer layer, const ZvTime* time) {
    if (layer == nullptr || time == nullptr || which < 0 || which > 2) {
        VLM_REPORT_INVALID("Velmora Import:SetLayerTime: invalid parameters.");
        return kZvErrBadParameter;
    }
    if (time->scale == 0) {
        ShowUserMessage(*suites_, "Vlm_Importer::SetLayerTime", kMsgErrorReadingProject);
        return kZvErrAlreadyReported;
    }
    if (which != 0) return SendLayerTime(layer, static_cast<int16_t>(which), *time);

    // Moving the in point moves the layer in the host; the start time is set
    // back by the difference, and the source is shown at the layer's time.
    ZvTime before{};
    ZvTime after{};
    ZvTime shift{};
    ZvTime comp_time{};
    ZvItem source = nullptr;
    ZvErr err = BEE_GetLayerTime(layer, 0, &before, 0);
    if (err == kZvErrNone) err = SendLayerTime(layer, 0, *time);
    if (err == kZvErrNone) err = BEE_GetLayerTime(layer, 0, &after, 0);
    if (err == kZvErrNone) err = T_SubTime(&before, &after, &shift);
    if (err == kZvErrNone) err = SendLayerTime(layer, 2, shift);
    if (err == kZvErrNone) err = BEE_LayerToCompTime(layer, &before, &comp_time);
    if (err == kZvErrNone) err = BEE_GetLayerSource(layer, &source);
    if (err == kZvErrNone) err = BEE_CmdSeekItemToTime(source, &comp_time);
    return err;
}

ZvErr Vlm_Importer::SetClipLayerTimes(const ClipRec* clip, const TrackRec* track, ZvLayer layer,
                                      ZvItem footage_item, int32_t footage_type,
                                      ZvTime* out_in_point, ZvTime* out_out_point,
                                      ZvTime* out_end_time) {
    if (clip == nullptr || track == nullptr || layer == nullptr || out_in_point == nullptr ||
        out_out_point == nullptr || out_end_time == nullptr) {
        VLM_REPORT_INVALID("Velmora Import:SetClipLayerTimes: invalid parameters.");
        return kZvErrBadParameter;
    }
    ZvTime source_in{};
    ZvTime source_out{};
    ZvTime start{};
    ZvTime end{};
    ZvErr err = GetTimesFromClipAndTrack(clip, track, &source_in, &source_out, &start, &end,
                                         footage_type == kFootageStartsLate);
    if (err != kZvErrNone) return err;
    // Clip scales and the timebase come from the file; a zero or negative one
    // would reach the host as a time that divides by zero.
    if (!IsFileScale(source_in.scale) || !IsFileScale(source_out.scale) ||
        !IsFileScale(start.scale) || !IsFileScale(end.scale)) {
        ShowUserMessage(*suites_, "Vlm_Importer::SetClipLayerTimes", kMsgErrorReadingProject);
        return kZvErrAlreadyReported;
    }

    ZvTime in_point{};
    ZvTime out_point{};
    ZvTime start_time{};
    ZvTime end_time{};
    if (footage_item != nullptr) {
        ZvTime duration{0, 600};
        int32_t flags = 0;
        err = suites_->item->GetItemDuration(footage_item, &duration);
        // A footage without a known length lasts as long as the clip.
        if (err == kZvErrNone && (duration.value == 0 || duration.scale == 0)) {
            err = T_SubTime(&end, &start, &duration);
        }
        if (err == kZvErrNone) err = suites_->item->GetItemFlags(footage_item, &flags);
        if (err == kZvErrNone && (flags & 1) != 0) {
            int32_t order = 0;
            err = T_CompareTime(&duration, &source_out, &order);
            // Footage that may grow lasts at least to the clip's out point. The
            // host offers no call that lengthens an item, so the item keeps its
            // own duration and the layer's end follows the out point.
            if (err == kZvErrNone && order < 0) duration = source_out;
        }
        if (err == kZvErrNone) err = T_SubTime(&start, &source_in, &start_time);
        if (err == kZvErrNone) err = T_AddTime(&start_time, &duration, &end_time);
        in_point = source_in;
        out_point = source_out;
    } else {
        ZvTime length{};
        err = T_SubTime(&source_out, &source_in, &length);
        in_point = start;
        if (err == kZvErrNone) err = T_AddTime(&in_point, &length, &out_point);
        start_time = ZvTime{0, start.scale};
        end_time = end;
    }
    if (err == kZvErrNone) err = SetLayerTime(0, layer, &in_point);
    if (err == kZvErrNone) err = SetLayerTime(1, layer, &out_point);
    if (err == kZvErrNone) err = SetLayerTime(2, layer, &start_time);
    if (err != kZvErrNone) return err;
    *out_in_point = in_point;
    *out_out_point = out_point;
    *out_end_time = end_time;
    return kZvErrNone;
}

ZvErr Vlm_Importer::UpdateLatestClipEnd(ZvLayer layer, int32_t footage_type,
                                        const ZvTime* out_point, const ZvTime* end_time) {
    if (layer == nullptr || out_point == nullptr || end_time == nullptr) {
        VLM_REPORT_INVALID("Velmora Import:UpdateLatestClipEnd: invalid parameters.");
        return kZvErrBadParameter;
    }
    ZvTime end = *end_time;
    // A solid whose out point lies beyond its place on the timeline ends at
    // its out point. No host call gives a further time of the solid to add
    // to it, so the end is the out point itself.
    if (footage_type == kFootageSolid && out_point->scale != 0 && end.scale != 0 &&
        TimeIsEarlier(end, *out_point)) {
        end = *out_point;
    }
    int32_t order = 0;
    ZvErr err = T_CompareTime(&latest_clip_end_, &end, &order);
    if (err == kZvErrNone && order < 0) latest_clip_end_ = end;
    return err;
}

ZvErr Vlm_Importer::SetCompDurationToLatestClipEnd() {
    if (latest_clip_end_.value == 0) return kZvErrNone;
    ZvCompRef ref = walk_comp_ref_;
    ZvErr err = kZvErrNone;
    if (ref == nullptr) err = suites_->comp->GetCompReference(composition_, &ref);
    ZvCompSettings settings{};
    if (err == kZvErrNone) err = BEE_GetCompSettings(composition_, &settings);
    if (err != kZvErrNone) return err;
    settings.duration = latest_clip_end_;
    ZvCompSettingsCommand command{ref, &settings};
    return BEE_DoCommand(kZvCmdSetCompSettings, &command);
}

}  // namespace vlm
