// One layer per clip on the timeline's tracks: a layer of the clip's footage
// item, or a solid for generated media and plug-in files. Each layer gets the
// clip's times, speed, fit and markers, and in version 6 its effects.
#include <cstring>
#include <vector>

#include "builder/solids.h"
#include "format/file_types.h"
#include "model/vlm_importer.h"
#include "services/prefetch.h"
#include "services/user_messages.h"
#include "zelvane/zelvcore1.h"

namespace vlm {

namespace {

constexpr const char* kContext = "Vlm_Importer::ConvertTrackClipsToLayers";
constexpr int32_t kLayerFlagVideo = 1;
constexpr int32_t kLayerFlagAudio = 2;
constexpr int32_t kLayerFlagGenerated = 0x40;

constexpr size_t kPrefetchAhead = 4;

// A failure of the steps that find the clip, its file and its item: the
// user learns of it once, with this step's name.
ZvErr Internal(const SuiteSet& suites, ZvErr err) {
    ShowUserMessage(suites, kContext, kMsgInternalError);
    return err;
}

}  // namespace

ZvErr Vlm_Importer::ConvertTrackClipsToLayers() {
    int32_t missing_effects = 0;
    int32_t failed_effects = 0;
    latest_clip_end_ = ZvTime{0, 600};
    walk_comp_ref_ = nullptr;
    std::vector<VlmMarker> markers;  // one clip's at a time

    // One clip; returns the first error, the walk ends with it.
    auto walk_clip = [&](const TrackClipEntry& track_clip) -> ZvErr {
        // Clip, file and path. The clip is the one the track's loading found
        // (the clip map has not changed since).
        const ClipRec* clip = track_clip.clip;
        ZvErr err = kZvErrNone;
        if (clip == nullptr) {
            ClipRec* found_clip = nullptr;
            err = RetrieveTrackClipRec(track_clip.track, &found_clip);
            clip = found_clip;
        }
        int16_t file_id = 0;
        if (err == kZvErrNone) err = GetClipFileID(clip, &file_id);
        if (err != kZvErrNone) return Internal(*suites_, err);
        // Each is written before it is read (as a text, up to its zero).
        char path[kPathSize];
        char title[kPathSize];
        char name[kPathSize];
        path[0] = title[0] = name[0] = '\0';
        auto found = file_map_.find(file_id);
        if (found == file_map_.end()) return Internal(*suites_, kZvErrAlreadyReported);
        FileEntry& entry = found->second;
        err = RetrieveFileFilepath(&entry, path, kPathSize);

        // Title: the clip's, else the file's, else the file's name.
        bool has_title = false;
        if (err == kZvErrNone) err = GetClipTitle(clip, title, kPathSize, &has_title);
        if (err == kZvErrNone && !has_title) {
            err = GetFileTitle(entry.file, title, kPathSize, &has_title);
            if (err == kZvErrNone && !has_title) {
                err = U_CopyString(entry.file_name, kPathSize, title);
            }
        }
        if (err == kZvErrNone) err = CleanAndTruncItemname(title, name, kPathSize);

        uint32_t file_type = 0;
        int32_t footage_type = kFootageOther;
        if (err == kZvErrNone) err = GetFileFileType(entry.file, &file_type);
        if (err == kZvErrNone) {
            err = GetClipFootageType(entry.file, clip, &footage_type, track_clip.audio_track);
        }
        if (err != kZvErrNone) return Internal(*suites_, err);

        // A file of a kind that is neither footage nor generated has no item
        // to make a layer of: the clip is passed over.
        if (footage_type == kFootageOther) return kZvErrNone;

        ZvLayer layer = nullptr;
        ZvItem item = nullptr;
        if (footage_type != kFootageSolid) {
            // The footage table's key: the path as MakeFootageKey copies it
            // and the layer ID. A failed copy ends the walk: an empty key
            // would find no item and make a second one for the file.
            char key_path[kPathSize];
            key_path[0] = '\0';
            err = U_CopyString(path, kPathSize, key_path);
            if (err != kZvErrNone) return Internal(*suites_, err);
            int32_t layer_id = -2;
            if (file_type == kTypeLayeredImage) {
                err = GetLayerIDFromRTFile(entry.file, &layer_id);
            } else if (IsVectorStillFileType(file_type)) {
                layer_id = -1;
            }
            if (err != kZvErrNone) return Internal(*suites_, err);
            const FootageTable::value_type* node = entry.footage_node;
            if (node != nullptr && node->first.layer_id == layer_id &&
                std::strncmp(node->first.path, key_path, kPathSize) == 0) {
                item = node->second;  // the table's answer for this key
            } else {
                const FootageTableKey key{key_path, layer_id};
                auto known = footage_table_.find(key);
                if (known != footage_table_.end()) {
                    item = known->second;
                } else {
                    err = AddFootageItemToPWp(master_folder_, clip, &item);
                    if (err == kZvErrNone && item == nullptr) err = kZvErrAlreadyReported;
                    if (err != kZvErrNone) return Internal(*suites_, err);
                    known = footage_table_.find(key);
                }
                entry.footage_node = known != footage_table_.end() ? &*known : nullptr;
            }
            ZvBool8 valid = 0;
            err = suites_->layer->IsAddLayerValid(item, walk_comp_ref_, &valid);
            if (err == kZvErrNone && !valid) err = kZvErrAlreadyReported;
            if (err != kZvErrNone) return Internal(*suites_, err);

            err = suites_->layer->AddLayer(item, walk_comp_ref_, &layer);
            if (err == kZvErrNone && footage_type == kFootageAudioLike) {
                err = suites_->layer->SetLayerFlag(layer, kLayerFlagVideo, 0);
            } else if (err == kZvErrNone && footage_type == kFootageVideoLike) {
                err = suites_->layer->SetLayerFlag(layer, kLayerFlagAudio, 0);
            }
        } else {
            int32_t width = video_settings_.frame_width;
            int32_t height = video_settings_.frame_height;
            ZvColor background{};
            uint8_t matte[4] = {};
            err = suites_->comp->GetBackgroundColor(walk_comp_ref_, &background);
            if (err == kZvErrNone) {
                ColorToMatte(background, matte);
                err = UpdateSolidColorForColorMattes(entry.file, matte);
            }
            if (err == kZvErrNone)
                err = UpdateSolidDimensionsForColorMattes(&entry, &width, &height);
            if (err == kZvErrNone) {
                const ZvColor color = MatteToColor(matte);
                err = suites_->comp->CreateSolidLayer(name, width, height, &color, composition_,
                                                      &layer);
            }
            if (err == kZvErrNone && file_type != kTypeColorMatte && file_type != kTypeBlack) {
                err = suites_->layer->SetLayerFlag(layer, kLayerFlagGenerated, 1);
                if (err == kZvErrNone)
                    err = suites_->layer->SetLayerFlag(layer, kLayerFlagVideo, 0);
            }
        }

        ZvTime in_point{};
        ZvTime out_point{};
        ZvTime end_time{};
        if (err == kZvErrNone) {
            err = SetClipLayerTimes(clip, track_clip.track, layer, item, footage_type, &in_point,
                                    &out_point, &end_time);
        }
        if (err == kZvErrNone)
            err = HandleTimeAndDimensionStretch(clip, layer, &in_point, &out_point);
        if (err == kZvErrNone)
            err = UpdateLatestClipEnd(layer, footage_type, &out_point, &end_time);
        if (err == kZvErrNone) {
            markers.clear();  // keeps its room from the clips before
            err = ConvertNativeClipMarkersToVlmMarkers(clip, &markers,
                                                       footage_type == kFootageStartsLate);
            if (err == kZvErrNone) err = AddMarkersToLayer(layer, markers);
        }
        if (err == kZvErrNone) {
            // An effect that cannot be applied is counted, not an error.
            (void)ApplyEffects(track_clip.track, layer, &missing_effects, &failed_effects);
        }
        return err;
    };

    // The records of the clips ahead are scattered over memory: each step of
    // the chain (track and clip, the file's slot, its entry, its record and
    // its footage table entry and that entry's path) is asked for a few turns
    // before it is needed, once the step before it has arrived, which hides
    // most of the waits. A clip's file ID is read once, three steps ahead,
    // and kept in a ring for the three steps after it (kNoFile: the clip is
    // not known yet).
    constexpr size_t kRing = 4 * kPrefetchAhead;
    constexpr int32_t kNoFile = -0x10000;
    int32_t ahead_ids[kRing];
    const size_t count = track_clips_.size();
    const auto read_id_ahead = [&](size_t at) {
        int16_t id = 0;
        const ClipRec* clip = track_clips_[at].clip;
        ahead_ids[at % kRing] =
            clip != nullptr && GetClipFileID(clip, &id) == kZvErrNone ? id : kNoFile;
    };
    for (size_t at = kPrefetchAhead / 2; at < 3 * kPrefetchAhead && at < count; ++at) {
        read_id_ahead(at);
    }

    // The clip records in the walk's order, let go as the walk passes them,
    // and each track clip's own record (its filters) once its layer has all.
    ArrangeClipsForWalk();
    const bool releasing = walk_clips_.active();

    ZvErr err = suites_->comp->GetCompReference(composition_, &walk_comp_ref_);
    for (size_t i = 0; err == kZvErrNone && i < count; ++i) {
        if (i + 4 * kPrefetchAhead < count) {
            const TrackClipEntry& ahead = track_clips_[i + 4 * kPrefetchAhead];
            PrefetchRecord(ahead.track);
            PrefetchRecord(ahead.clip);
        }
        if (i + 3 * kPrefetchAhead < count) {
            read_id_ahead(i + 3 * kPrefetchAhead);
            const int32_t id = ahead_ids[(i + 3 * kPrefetchAhead) % kRing];
            if (id != kNoFile) PrefetchLine(file_map_.SlotAddress(static_cast<int16_t>(id)));
        }
        if (i + 2 * kPrefetchAhead < count) {
            const int32_t id = ahead_ids[(i + 2 * kPrefetchAhead) % kRing];
            if (id != kNoFile) {
                if (const FileEntry* e = file_map_.Peek(static_cast<int16_t>(id))) {
                    PrefetchLine(e);
                    PrefetchLine(&e->footage_node);
                }
            }
        }
        if (i + kPrefetchAhead < count) {
            const int32_t id = ahead_ids[(i + kPrefetchAhead) % kRing];
            if (id != kNoFile) {
                if (const FileEntry* e = file_map_.Peek(static_cast<int16_t>(id))) {
                    if (e->file != nullptr) {
                        PrefetchLine(e->file);
                        PrefetchLine(reinterpret_cast<const char*>(e->file) + 64);
                    }
                    PrefetchLine(e->file_name);
                    // The footage table's key and item; its path below.
                    PrefetchLine(e->footage_node);
                }
            }
        }
        if (i + kPrefetchAhead / 2 < count) {
            const int32_t id = ahead_ids[(i + kPrefetchAhead / 2) % kRing];
            if (id != kNoFile) {
                const FileEntry* e = file_map_.Peek(static_cast<int16_t>(id));
                if (e != nullptr && e->footage_node != nullptr) {
                    // The path's first lines (paths are mostly shorter than
                    // 120 bytes).
                    PrefetchLine(e->footage_node->first.path);
                    PrefetchLine(e->footage_node->first.path + 64);
                }
            }
        }
        // What the records ahead point to, one step further each time.
        for (int depth = 0; depth < 4; ++depth) {
            static constexpr size_t kLinkAhead[4] = {3 * kPrefetchAhead, 2 * kPrefetchAhead,
                                                     kPrefetchAhead, kPrefetchAhead / 2};
            if (i + kLinkAhead[depth] < count) {
                const TrackClipEntry& ahead = track_clips_[i + kLinkAhead[depth]];
                PrefetchClipLinks(ahead.track, ahead.clip, depth);
            }
        }
        err = walk_clip(track_clips_[i]);
        if (releasing) {
            ReleaseTrackRec(track_clips_[i].track);
            walk_clips_.ReleaseThrough(i);
        }
    }
    if (releasing) {
        // What the walk let go is not read again; a clip not reached stays
        // with its block until the importer goes.
        for (TrackClipEntry& entry : track_clips_) entry.clip = nullptr;
    }

    if (missing_effects != 0) ShowUserMessage(*suites_, nullptr, kMsgEffectsMissing);
    if (failed_effects != 0) ShowUserMessage(*suites_, nullptr, kMsgEffectInfoError);
    if (err == kZvErrNone) err = SetCompDurationToLatestClipEnd();
    return err;
}

}  // namespace vlm
