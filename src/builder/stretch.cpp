// A clip's speed and direction as a layer time stretch, and the layer's
// picture fitted to the composition.
#include <cmath>
#include <cstdint>
#include <limits>

#include "builder/fit_math.h"
#include "model/vlm_importer.h"
#include "services/host_handles.h"
#include "services/host_time.h"
#include "services/user_messages.h"
#include "services/verification.h"
#include "zelvane/zelvcore1.h"

namespace vlm {

namespace {

constexpr const char* kStretchContext = "Vlm_Importer::HandleTimeAndDimensionStretch";
constexpr uint32_t kStretchDenominator = 1000000;

ZvErr SendTimeStretch(ZvLayer layer, int32_t numerator, const ZvTime& about) {
    ZvTimeStretchData data{};
    data.layer = layer;
    data.stretch_num = numerator;
    data.stretch_den = kStretchDenominator;
    data.time_value = about.value;
    data.time_scale = about.scale;
    int32_t size = 28;
    ZvTimeStretchCommand command{&data, &size};
    return BEE_DoCommand(kZvCmdSetTimeStretch, &command);
}

// The instant halfway between a and b, exactly: the sum at twice its scale,
// or half the sum at its scale when the doubled scale does not fit.
bool HalfOf(const ZvTime& sum, ZvTime* out) {
    if (sum.scale == 0) return false;
    if (sum.scale <= std::numeric_limits<uint32_t>::max() / 2) {
        *out = ZvTime{sum.value, sum.scale * 2};
        return true;
    }
    if (sum.value % 2 != 0) return false;
    *out = ZvTime{sum.value / 2, sum.scale};
    return true;
}

}  // namespace

ZvErr Vlm_Importer::HandleTimeAndDimensionStretch(const ClipRec* clip, ZvLayer layer,
                                                  const ZvTime* in_point, const ZvTime* out_point) {
    if (clip == nullptr || layer == nullptr || in_point == nullptr || out_point == nullptr) {
        VLM_REPORT_INVALID("Velmora Import:HandleTimeAndDimensionStretch: invalid parameters.");
        return kZvErrBadParameter;
    }
    float rate = 100.0f;
    uint8_t direction = 0;
    uint8_t lock_aspect = 0;
    ZvErr err = GetClipRateDirectionLockaspect(clip, &rate, &direction, &lock_aspect);
    if (err != kZvErrNone) return err;
    if (rate == 0.0f) {
        VLM_REPORT_INVALID(
            "Velmora Import:HandleTimeAndDimensionsStretch: time stretch can't be zero!");
        return kZvErrBadParameter;
    }
    // Normal speed needs no stretch; backwards it still needs the reversal.
    int32_t numerator = static_cast<int32_t>(kStretchDenominator);
    if (rate != 100.0f) {
        // A negative or non-finite rate is not a speed; a rate whose stretch
        // leaves the host's 32-bit numerator, or rounds to no stretch at all,
        // cannot be given to the host.
        const double stretch = (100.0 / static_cast<double>(rate)) * 1000000.0;
        if (!std::isfinite(stretch) || !(rate > 0.0f) || stretch >= 2147483647.5 || stretch < 0.5) {
            ShowUserMessage(*suites_, kStretchContext, kMsgErrorReadingProject);
            return kZvErrAlreadyReported;
        }
        numerator = M_RoundDouble(stretch);
        err = SendTimeStretch(layer, numerator, *in_point);
        if (err != kZvErrNone) return err;
    }
    if (direction != 0) {
        // Played backwards about the middle of the layer, so that it keeps
        // its place between in and out point.
        ZvTime sum{};
        ZvTime middle{};
        err = T_AddTime(in_point, out_point, &sum);
        if (err != kZvErrNone) return err;
        if (!HalfOf(sum, &middle)) {
            ShowUserMessage(*suites_, kStretchContext, kMsgErrorReadingProject);
            return kZvErrAlreadyReported;
        }
        err = SendTimeStretch(layer, -numerator, middle);
        if (err != kZvErrNone) return err;
    }

    ZvItem source = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    err = suites_->layer->GetLayerSourceItem(layer, &source);
    if (err == kZvErrNone) err = suites_->item->GetItemDimensions(source, &width, &height);
    if (err != kZvErrNone) return err;
    if (width == 0 || height == 0) return kZvErrNone;  // no picture: sound
    return StretchLayerToFitComp(layer, lock_aspect);
}

ZvErr Vlm_Importer::StretchLayerToFitComp(ZvLayer layer, uint8_t lock_aspect) {
    if (layer == nullptr) {
        VLM_REPORT_INVALID("Velmora Import:StretchLayerToFitComp: invalid parameter.");
        return kZvErrBadParameter;
    }
    FitInput fit;
    fit.lock_aspect = (lock_aspect != 0);
    ZvCompRef comp_ref = nullptr;
    ZvItem comp_item = nullptr;
    ZvItem source = nullptr;
    ZvErr err = suites_->layer->GetLayerComp(layer, &comp_ref);
    if (err == kZvErrNone) err = suites_->comp->GetItemFromComp(comp_ref, &comp_item);
    if (err == kZvErrNone) {
        err = suites_->item->GetItemDimensions(comp_item, &fit.comp_width, &fit.comp_height);
    }
    if (err == kZvErrNone) err = suites_->item->GetItemPixelAspect(comp_item, &fit.comp_aspect);
    if (err == kZvErrNone) err = suites_->layer->GetLayerSourceItem(layer, &source);
    if (err == kZvErrNone) {
        err = suites_->item->GetItemDimensions(source, &fit.source_width, &fit.source_height);
    }
    if (err == kZvErrNone) err = suites_->item->GetItemPixelAspect(source, &fit.source_aspect);
    int16_t source_type = 0;
    if (err == kZvErrNone) err = suites_->item->GetItemType(source, &source_type);
    if (err == kZvErrNone && source_type == kZvItemTypeFootage) {
        // Where a layer of a layered image document lies in its document is
        // kept by the host with the footage, and no host call gives it: such
        // a layer is fitted like any other footage (placement all zero). The
        // footage is still asked for, and its failure ends the fit.
        ZvFootage footage = nullptr;
        err = suites_->footage->GetMainFootage(source, &footage);
    }
    if (err != kZvErrNone) return err;

    const FitResult r = ComputeFit(fit);
    if (!r.scale) return kZvErrNone;

    ScopedStream scale_stream(*suites_);
    ZvTime at{};
    err = suites_->stream->GetLayerStream(PluginId(), layer, kZvStreamScale, scale_stream.out());
    if (err == kZvErrNone) err = suites_->layer->GetLayerTime(layer, 0, &at);
    if (err == kZvErrNone) {
        ScopedStreamValue current(*suites_);
        err = current.Get(PluginId(), scale_stream.get(), &at);
        if (err == kZvErrNone) {
            ZvStreamValue scaled = current.value();
            scaled.stream = scale_stream.get();
            scaled.value.components[0] *= r.sx;
            scaled.value.components[1] *= r.sy;
            err = current.Release();
            if (err == kZvErrNone) {
                err = suites_->stream->SetStreamValue(PluginId(), scale_stream.get(), &scaled);
            }
        }
    }
    KeepFirst(err, scale_stream.Release());
    return err;
}

}  // namespace vlm
