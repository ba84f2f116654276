// Host effects on a version-6 clip layer: each host-effect filter's installed
// effect is found by its match name, applied, and given its keyframes.
#include <cstring>

#include "zelvane/zelvcore1.h"
#include "format/records6.h"
#include "model/vlm_importer6.h"
#include "services/host_handles.h"
#include "services/module_state.h"
#include "services/user_messages.h"
#include "services/verification.h"

namespace vlm {

namespace {

constexpr const char* kContext = "Vlm_Importer6::ApplyEffects";

// The file name (at most 255 bytes and its zero) from its first blank on, or
// null when it has none.
const char* FromFirstBlank(const char* name) {
    // The blank itself belongs to the result: "AB Blur" gives " Blur", so the match name built
    // from it is "XVNT Blur".
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c == ' ') return c;
    }
    return nullptr;
}

}  // namespace

// Walks the track's filters in order and searches the host's installed effects afresh for each.
// The two counters are only added to, so the caller must set them beforehand. A filter that is not
// installed or not readable is counted and passed over; any other failure is counted and ends the
// walk, and effects applied up to then stay on the layer.
ZvErr Vlm_Importer6::ApplyEffects(const TrackRec* track, ZvLayer layer, int32_t* missing,
                                  int32_t* failed) {
    if (!track || !layer || !missing || !failed) {
        VLM_REPORT_INVALID("Velmora Import:ApplyEffects: invalid parameters.");
        return kZvErrBadParameter;
    }
    // The cast holds only when track points to the start of a TrackKeep6; a bare TrackRec would be
    // read past its end.
    const VideoFilterList* filters = reinterpret_cast<const TrackKeep6*>(track)->video_filters;
    if (!filters) return kZvErrNone;
    const ZvEffectSuite1& effects = *suites_->effect;

    for (const VideoFilterEntry& filter : *filters) {
        // Keeps the low 16 bits and reads them as signed, as the map's keys are looked up: 65535
        // becomes -1.
        const int16_t file_id = static_cast<int16_t>(static_cast<uint16_t>(filter.file_id));
        auto found = file_map_.find(file_id);
        const char* tail =
            found != file_map_.end() ? FromFirstBlank(found->second.file_name) : nullptr;
        if (!tail) {
            ShowUserMessage(*suites_, kContext, kMsgInternalError);
            ++*missing;
            return kZvErrAlreadyReported;
        }
        // "XVNT" and the name from its first blank on, cut to the buffer.
        char match_name[kZvMatchNameSize] = {};
        (void)U_CopyString("XVNT", kZvMatchNameSize, match_name);
        (void)U_ConcatString(tail, kZvMatchNameSize, match_name);
        // The results of both copies are ignored, so a name that was cut still goes into the
        // search; this zero ends it in any case.
        match_name[kZvMatchNameSize - 1] = '\0';

        int32_t count = 0;
        ZvErr err = effects.GetNumInstalledEffects(&count);
        if (err != kZvErrNone) {
            ++*missing;
            return err;
        }
        ZvEffectRef installed = nullptr;
        bool matched = false;
        // The host's list is walked by handing back the previous effect, starting from null. After
        // a match, installed holds the effect found, because it is set before the names are
        // compared.
        for (int32_t i = 0; i < count && !matched; ++i) {
            ZvEffectRef next = nullptr;
            err = effects.GetNextInstalledEffect(installed, &next);
            char name[kZvMatchNameSize] = {};
            if (err == kZvErrNone) err = effects.GetEffectMatchName(next, name);
            if (err != kZvErrNone) {
                ++*missing;
                return err;
            }
            name[kZvMatchNameSize - 1] = '\0';
            installed = next;
            matched = U_stricmp(name, match_name) == 0;
        }
        if (!matched) {
            ++*missing;  // not installed: the next filter may be
            continue;
        }
        // Tested only after the search, so an unreadable filter whose effect is not installed
        // counts as missing, not as failed.
        if (!filter.readable) {
            ++*failed;  // a value the host cannot take: this effect is skipped
            continue;
        }
        err = ApplyEffect_p(track, layer, installed, filter.keyframes);
        if (err != kZvErrNone) {
            ++*failed;
            return err;
        }
    }
    return kZvErrNone;
}

// Applies the effect, then inserts its keyframes one by one; without a list the effect is applied
// and no keys are set. An error in a keyframe does not take the applied effect off the layer
// again.
ZvErr Vlm_Importer6::ApplyEffect_p(const TrackRec* track, ZvLayer layer, ZvEffectRef effect,
                                   const ParamKeyframeList* keyframes) {
    if (!track || !layer) {
        VLM_REPORT_INVALID("Velmora Import:ApplyEffect_p: invalid parameters.");
        return kZvErrBadParameter;
    }
    const ZvPluginId id = Module().plugin_id;
    ScopedEffectRef applied(*suites_);
    ZvErr err = suites_->effect->ApplyEffect(id, layer, effect, applied.out());
    if (err == kZvErrNone && keyframes) {
        for (const ParamKeyframe& key : *keyframes) {
            int32_t type = 0;
            err = suites_->effect->GetParamType(id, applied.get(), key.host_param_index, &type,
                                                nullptr);
            // Leaves the loop instead of returning, so that the effect reference is still released
            // below and a failure of that release is considered too.
            if (err != kZvErrNone) break;
            if (type != key.host_param_type) continue;  // not the parameter the file means

            // Each keyframe opens and releases its own stream, even when neighbouring keys address
            // the same parameter.
            ScopedStream stream(*suites_);
            err = suites_->stream->GetEffectStream(id, applied.get(), key.host_param_index,
                                                   stream.out());
            int32_t key_index = 0;
            const ZvTime time{key.time_value, key.time_scale};
            if (err == kZvErrNone) {
                err = suites_->keyframe->InsertKeyframe(stream.get(), 0, &time, &key_index);
            }
            if (err == kZvErrNone) {
                ZvStreamValue value{};
                value.stream = stream.get();
                // The size is that of the destination, so key.value must hold at least as many
                // bytes. The type check above keeps a value from reaching a parameter of another
                // type.
                std::memcpy(value.value.raw, key.value, sizeof value.value.raw);
                err = suites_->keyframe->SetKeyframeValue(stream.get(), key_index, &value);
            }
            KeepFirst(err, stream.Release());
            if (err != kZvErrNone) break;
        }
    }
    KeepFirst(err, applied.Release());
    return err;
}

}  // namespace vlm
