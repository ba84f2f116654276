// The slot logic that both file versions share, written once over a record
// layout. A version differs in its record layouts, its descriptions and the
// places of the fields; the computations, messages and checks are the same.
//
// How a version plugs in
// ----------------------
// 1. Define its records as plain structures (one field per unit of the format
//    description, see format/records5.h) whose members carry these names:
//      File : file_id (int16_t), type_data (uint8_t[16]), file_type (uint32_t),
//             cleared_a, cleared_b (char[1]), sequence (uint8_t),
//             colour_limit, kind (int32_t), title (char[32])
//      Proj : clip_id (int32_t), folder_mark (int16_t), strings, name
//             (ZvMemHandle), folder_items (FolderItems*)
//      Track: clip_id, start, end (int32_t)
//      Clip : range_a, range_b, clip_id (int32_t), file_id, direction, marker_count
//             (int16_t), rate (float), points (int32_t[12]), duration, time_scale,
//             out_adjust, layer_test, footage_test (int32_t), aspect_lock (uint8_t),
//             title (char[32]), marker_list (ClipMarkerList*); ClipRead the whole
//             record read (the same type, or one that KeepClip(whole, &clip) reduces
//             to Clip)
//    The fields may stand anywhere in the layout; only the names matter here.
//    Proj is the head an item keeps; ProjRead the whole record a section is
//    read into, whose first fields are the head's at the same offsets
//    (VLM_CHECK_HEAD in format/packing.h). Track is what a track clip keeps
//    of TrackRead, the whole record read (the same type, or one that
//    KeepTrack(whole, &track) reduces to Track).
// 2. Define a traits type that names them and their descriptions:
//      struct Records6 {
//          using File = FileRec6; using Proj = ProjHead6; using ProjRead = ProjRec6;
//          using Track = TrackKeep6; using TrackRead = TrackRec6;
//          using Clip = ClipKeep6; using ClipRead = ClipRec6;
//          static const char* FileFormat();  static const int32_t* FilePacking();
//          static const char* ProjFormat();  static const int32_t* ProjPacking();
//          static const char* TrackFormat(); static const int32_t* TrackPacking();
//          static const char* ClipFormat();  static const int32_t* ClipPacking();
//          static constexpr const char* kCtxRetrieveProjectItemClipRec =
//              "Vlm_Importer6::RetrieveProjectItemClipRec";
//          static constexpr const char* kCtxProjectItemClipIsTrack = "...";
//          static constexpr const char* kCtxRetrieveTrackClipRec = "...";
//          static void FreeTrack(Track* track);  // frees what the record owns, then it
//      };
// 3. In the version's class (deriving from Vlm_Importer), implement each slot
//    that the versions share as a call of ImporterSlots<Records6>::Slot(*this,
//    ...), the two Release hooks as ReleaseFile / ReleaseTrack, and the
//    destructor as DisposeRecords(*this) (the base part runs after it). Slots
//    whose behaviour differs (version 6: 4, 5, 10, 16, 29, 32) are written in
//    the version's own class; they may still call the shared pieces here
//    (LoadTrackRecord, UpdateSolidColorForColorMattes, ...).
//
// Records are made zero-filled from the importer's blocks of their kind
// (model/record_blocks.h) and handed out through the opaque
// FileRec/ProjRec/TrackRec/ClipRec pointers; only this header and the version
// cast them back. Releasing a record releases what it owns; its bytes stay in
// the block until the importer goes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

#include "format/description_cursor.h"
#include "format/file_types.h"
#include "format/four_cc.h"
#include "format/tag_index.h"
#include "format/vlm_parser.h"
#include "model/vlm_importer.h"
#include "services/prefetch.h"
#include "services/suite_set.h"
#include "services/user_messages.h"
#include "services/verification.h"
#include "zelvane/zelvcore1.h"

namespace vlm {

// A text field of a record as a NUL-terminated text, whether or not the field
// itself holds a terminating zero.
template <size_t N>
struct BoundedText {
    char text[N + 1];
    explicit BoundedText(const char (&field)[N]) {
        size_t n = 0;
        while (n < N && field[n] != '\0') ++n;
        std::memcpy(text, field, n);
        text[n] = '\0';
    }
};

// A double truncated toward zero to a signed 32-bit value; values beyond the
// range are clamped (and NaN gives 0) instead of being undefined.
inline int32_t TruncateToInt32(double value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Two's-complement addition, as the 32-bit sums of the editor's times wrap.
inline int32_t WrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline ZvErr ReportInvalid(const char* message) {
    VLM_REPORT_INVALID(message);
    return kZvErrBadParameter;
}

template <class R>
struct ImporterSlots {
    using File = typename R::File;
    using Proj = typename R::Proj;
    using Track = typename R::Track;
    using Clip = typename R::Clip;

    // ---- Casts between the opaque records and the version's layouts. ----
    static File* AsFile(FileRec* r) { return reinterpret_cast<File*>(r); }
    static const File* AsFile(const FileRec* r) { return reinterpret_cast<const File*>(r); }
    static Proj* AsProj(ProjRec* r) { return reinterpret_cast<Proj*>(r); }
    static const Proj* AsProj(const ProjRec* r) { return reinterpret_cast<const Proj*>(r); }
    static Track* AsTrack(TrackRec* r) { return reinterpret_cast<Track*>(r); }
    static const Track* AsTrack(const TrackRec* r) { return reinterpret_cast<const Track*>(r); }
    static Clip* AsClip(ClipRec* r) { return reinterpret_cast<Clip*>(r); }
    static const Clip* AsClip(const ClipRec* r) { return reinterpret_cast<const Clip*>(r); }

    // ---- Release. ----
    static void ReleaseFile(FileRec* /*file*/) {}
    static void ReleaseTrack(TrackRec* track) {
        if (track) R::FreeTrack(AsTrack(track));
    }
    static void ReleaseClip(ClipRec* clip) {
        if (!clip) return;
        delete AsClip(clip)->marker_list;
        AsClip(clip)->marker_list = nullptr;
    }

    // Destruction of the version's records, before the base part: the file
    // records, the track clip records, the clip records with their marker
    // lists, then the project item tree.
    static void DisposeRecords(Vlm_Importer& self) {
        for (auto& entry : self.file_map_) {
            ReleaseFile(entry.second.file);
            entry.second.file = nullptr;
        }
        for (TrackClipEntry& entry : self.track_clips_) {
            ReleaseTrack(entry.track);
            entry.track = nullptr;
        }
        for (auto& entry : self.clip_map_) {
            ReleaseClip(entry.second);
            entry.second = nullptr;
        }
        self.walk_clips_.ReleaseAll();
        self.DisposeProjectItems(&self.project_items_);
    }

    // Before the layer walk: the clip records that the track clips read,
    // copied in the order of the walk into blocks that go as the walk is
    // past them (model/walk_blocks.h); each track clip then reads its copy.
    // The footage step is done, and after it the clips are only read through
    // the track clips: the clip map and the records in load order go (with
    // the marker lists of the clips that no track clip reads). Each track
    // clip's record is the one the clip map gave it when it was loaded (the
    // map does not change after loading). Where memory for the copies is
    // lacking, nothing changes.
    static void ArrangeClipsForWalk(Vlm_Importer& self) {
        std::vector<TrackClipEntry>& entries = self.track_clips_;
        ClipMap& map = self.clip_map_;
        if (entries.empty() || map.empty() || self.walk_clips_.active()) return;
        // The records of the clips ahead, asked for before they are read
        // (they lie in load order, the walk goes by tracks).
        constexpr size_t kAhead = 8;
        WalkBlocks& walk = self.walk_clips_;
        if (!walk.Reserve(map.size(), sizeof(Clip), alignof(Clip), &ReleaseWalkClip)) return;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (i + kAhead < entries.size()) PrefetchRecord(entries[i + kAhead].clip);
            // The importer's own record, read only through the entry.
            ClipRec* first = const_cast<ClipRec*>(entries[i].clip);
            if (!first) continue;
            // A record in load order that is copied keeps, until its block
            // goes at the end, the mark of a copied record in its marker list
            // (the copy owns the list) and the copy's address in its title:
            // the later track clips of the same clip find the copy there.
            Clip* old = AsClip(first);
            ClipRec* copy = nullptr;
            if (old->marker_list == CopiedMark()) {
                std::memcpy(static_cast<void*>(&copy), old->title, sizeof copy);
            } else {
                static_assert(sizeof old->title >= sizeof copy, "room for the copy's address");
                copy = static_cast<ClipRec*>(walk.Add());
                std::memcpy(static_cast<void*>(copy), old, sizeof(Clip));
                old->marker_list = CopiedMark();
                std::memcpy(old->title, static_cast<const void*>(&copy), sizeof copy);
            }
            walk.Use(copy, i);
            entries[i].clip = copy;
        }
        // The clips that no track clip reads go with their marker lists.
        for (auto& slot : map) {
            if (slot.second && AsClip(slot.second)->marker_list != CopiedMark()) {
                ReleaseClip(slot.second);
            }
        }
        map.clear();
        self.clip_blocks_.Clear();
        walk.Seal();
    }

    // The marker list of a record whose copy the layer walk reads: an
    // address that no list has, never read through.
    static ClipMarkerList* CopiedMark() {
        static char mark;
        return reinterpret_cast<ClipMarkerList*>(&mark);
    }

    static void ReleaseWalkClip(void* record) { ReleaseClip(static_cast<ClipRec*>(record)); }

    // ---- Slot 1. ----
    static ZvErr LoadClipRecs(Vlm_Importer& self, StreamCursor& cursor) {
        const Vlm_Parser parser(self.suites());
        using ClipRead = typename R::ClipRead;
        ClipMap& map = self.clip_map_;
        // The map gets its room once: one slot per clip section of the file.
        if (cursor.tags && cursor.tags->Covers(cursor.data, cursor.size)) {
            const uint32_t clip_tag = FourCC("CLIP");
            try {
                map.reserve(cursor.tags->CountCodes(
                    [clip_tag](uint32_t code) { return code == clip_tag; }));
            } catch (const std::bad_alloc&) {
                // only room not made in advance
            }
        }
        // A record joins the map a few records after it is read, its slot
        // asked for in the meantime: the slots of consecutive IDs lie far
        // apart. They join in the order they were read, and all of them
        // before the table would have to grow, so what the map holds at every
        // way out, and where an allocation can fail, is as if each had joined
        // as soon as it was read.
        constexpr size_t kLag = 8;
        Clip* pending[kLag];
        size_t head = 0;
        size_t waiting = 0;
        const auto join = [&map](Clip* clip) -> bool {
            try {
                ClipRec*& slot = map[clip->clip_id];
                // A later record with the same clip ID takes the place of the
                // earlier one, which nothing else refers to yet.
                ReleaseClip(slot);
                slot = reinterpret_cast<ClipRec*>(clip);
                return true;
            } catch (const std::bad_alloc&) {
                ReleaseClip(reinterpret_cast<ClipRec*>(clip));
                return false;
            }
        };
        // The waiting records that can no longer join (they hold nothing).
        const auto drop_all = [&]() {
            for (; waiting > 0; --waiting, head = (head + 1) % kLag) {
                ReleaseClip(reinterpret_cast<ClipRec*>(pending[head]));
            }
        };
        // The record that has waited longest joins; where it cannot, the
        // others are dropped with it.
        const auto join_oldest = [&]() -> bool {
            Clip* oldest = pending[head];
            head = (head + 1) % kLag;
            --waiting;
            if (join(oldest)) return true;
            drop_all();
            return false;
        };
        const auto join_all = [&]() -> ZvErr {
            while (waiting > 0) {
                if (!join_oldest()) return kZvErrOutOfMemory;
            }
            return kZvErrNone;
        };
        for (;;) {
            if (!map.ReadyFor(waiting + 1)) {
                const ZvErr joined = join_all();
                if (joined != kZvErrNone) return joined;
            }
            Clip* clip = self.clip_blocks_.template New<Clip>();
            if (!clip) {
                const ZvErr joined = join_all();
                return joined != kZvErrNone ? joined : kZvErrOutOfMemory;
            }
            ZvErr err = kZvErrNone;
            if constexpr (std::is_same<Clip, ClipRead>::value) {
                StructSpec spec(clip, R::ClipFormat(), R::ClipPacking());
                err = parser.ReadStruct(cursor, FourCC("CLIP"), spec);
            } else {
                // The whole record on the stack; the clip keeps what the
                // import reads of it.
                ClipRead whole{};
                StructSpec spec(&whole, R::ClipFormat(), R::ClipPacking());
                err = parser.ReadStruct(cursor, FourCC("CLIP"), spec);
                if (err == kZvErrNone) KeepClip(whole, clip);
            }
            if (err != kZvErrNone) {
                ReleaseClip(reinterpret_cast<ClipRec*>(clip));
                const ZvErr joined = join_all();
                return joined != kZvErrNone ? joined : err;
            }
            clip->marker_list = nullptr;
            PrefetchLine(map.HomeAddress(clip->clip_id));
            pending[(head + waiting) % kLag] = clip;
            if (++waiting == kLag && !join_oldest()) return kZvErrOutOfMemory;
        }
    }

    // ---- Slot 2. ----
    static ZvErr AddMoreMarkersToClip(ClipRec* clip, int16_t count, ClipMarkerList* list) {
        if (!clip) {
            return ReportInvalid("Velmora Import:AddMoreMarkersToClip: invalid parameter.");
        }
        Clip* c = AsClip(clip);
        // The clip owns its list: one that is replaced is released.
        if (c->marker_list && c->marker_list != list) delete c->marker_list;
        c->marker_count = count;
        c->marker_list = list;
        return kZvErrNone;
    }

    // ---- Slot 3. ----
    static ZvErr ConvertNativeClipMarkersToVlmMarkers(const Vlm_Importer& self, const ClipRec* clip,
                                                      std::vector<VlmMarker>* markers,
                                                      bool relative) {
        if (!clip || !markers) {
            return ReportInvalid(
                "Velmora Import:ConvertNativeClipMarkersToVlmMarkers: invalid parameter.");
        }
        const Clip* c = AsClip(clip);
        const double factor = static_cast<double>(c->rate) / 100.0;
        const int64_t in_point = c->points[0];
        // 0 when there is no scale: the markers' layer then refuses them.
        const uint32_t clip_scale = ClipTimeScale(c->time_scale, c->duration, self.timebase());
        const uint32_t relative_scale =
            ClipTimeScale(self.timebase(), c->duration, self.timebase());
        try {
            for (int k = 0; k < 10; ++k) {
                const int32_t v = c->points[k + 2];
                if (v == -1) continue;
                markers->emplace_back();
                VlmMarker& m = markers->back();
                WriteDecimal(m.text(1), kMarkerText1Size, k);
                int64_t t = v;
                if (relative) {
                    t -= in_point;
                    m.time_scale = relative_scale;
                } else {
                    m.time_scale = clip_scale;
                }
                m.time_value = TruncateToInt32(static_cast<double>(t) * factor);
            }
            if (c->marker_list) {
                const ClipMarkerList& list = *c->marker_list;
                // Times that the file did not hold (its list ended with the
                // file) are 0; the list keeps only the times that were read.
                for (int32_t i = 0; i < c->marker_count; ++i) {
                    int64_t t = static_cast<size_t>(i) < list.size() ? list[i] : 0;
                    if (relative) t -= in_point;
                    markers->emplace_back();
                    VlmMarker& m = markers->back();
                    m.time_value = TruncateToInt32(static_cast<double>(t) * factor);
                    m.time_scale = clip_scale;
                }
            }
        } catch (const std::bad_alloc&) {
            return kZvErrOutOfMemory;
        }
        return kZvErrNone;
    }

    // The layer walk's hint for a clip's extra marker times: the list, then
    // its times.
    static void PrefetchClipLinks(const ClipRec* clip, int depth) {
        if (!clip) return;
        const ClipMarkerList* list = AsClip(clip)->marker_list;
        if (!list) return;
        if (depth == 0) PrefetchLine(list);
        if (depth == 1) PrefetchLine(list->data());
    }

    // ---- Slots 6 to 8. ----
    static ZvErr RetrieveProjectItemFolderItems(const ProjRec* item, FolderItems** out_list) {
        if (!item || !out_list) {
            return ReportInvalid(
                "Velmora Import:RetrieveProjectItemFolderItems: invalid parameters.");
        }
        *out_list = AsProj(item)->folder_items;
        return kZvErrNone;
    }

    static ZvErr DisposeProjectItemStuff(const Vlm_Importer& self, ProjRec* item) {
        if (!item)
            return ReportInvalid("Velmora Import:DisposeProjectItemStuff: invalid parameter.");
        Proj* p = AsProj(item);
        if (p->strings) (void)self.suites().memory->DisposeHandle(p->strings);
        if (p->name) (void)self.suites().memory->DisposeHandle(p->name);
        p->strings = nullptr;
        p->name = nullptr;
        return kZvErrNone;
    }

    static void DisposeProjectItemFolderItems(FolderItems* list) { delete list; }

    // ---- Slots 9, 13, 16: a new record from the next section. ----
    template <class Rec>
    static ZvErr LoadIntoNew(RecordBlocks& blocks, const Vlm_Importer& self, StreamCursor& cursor,
                             uint32_t tag, const char* format, const int32_t* packing, Rec** out) {
        Rec* rec = blocks.template New<Rec>();
        *out = rec;
        if (!rec) return kZvErrOutOfMemory;
        StructSpec spec(rec, format, packing);
        return Vlm_Parser(self.suites()).ReadStruct(cursor, tag, spec);
    }

    static ZvErr LoadIntoNewFileRec(const Vlm_Importer& self, StreamCursor& cursor,
                                    FileRec** out_file) {
        if (!out_file)
            return ReportInvalid("Velmora Import:LoadIntoNewFileRec: invalid parameter.");
        File* file = nullptr;
        const ZvErr err = LoadIntoNew(self.file_blocks_, self, cursor, FourCC("FILE"),
                                      R::FileFormat(), R::FilePacking(), &file);
        *out_file = reinterpret_cast<FileRec*>(file);
        if (err == kZvErrNone) {
            std::memset(file->cleared_a, 0, sizeof file->cleared_a);
            std::memset(file->cleared_b, 0, sizeof file->cleared_b);
        }
        return err;
    }

    // The section is read into a whole record on the stack; the item keeps
    // its head (the fields the import uses, at the same offsets), whatever
    // the read left there, also when the read fails.
    static ZvErr LoadIntoNewProjRec(const Vlm_Importer& self, StreamCursor& cursor,
                                    ProjRec** out_item) {
        if (!out_item)
            return ReportInvalid("Velmora Import:LoadIntoNewProjRec: invalid parameter.");
        Proj* item = self.item_blocks_.template New<Proj>();
        *out_item = reinterpret_cast<ProjRec*>(item);
        if (!item) return kZvErrOutOfMemory;
        typename R::ProjRead whole{};
        StructSpec spec(&whole, R::ProjFormat(), R::ProjPacking());
        const ZvErr err = Vlm_Parser(self.suites()).ReadStruct(cursor, FourCC("PRJL"), spec);
        static_assert(sizeof(Proj) <= sizeof whole, "the head is part of the record");
        std::memcpy(item, &whole, sizeof(Proj));
        return err;
    }

    // The record read of slot 16; version 6 reads the clip's filters after it.
    // A version whose kept track record is not the whole one (R::Track is
    // not R::TrackRead) reads the section into a whole record on the stack
    // and keeps what KeepTrack takes of it, whatever the read left there,
    // also when it fails.
    static ZvErr LoadIntoNewTrackRec(const Vlm_Importer& self, StreamCursor& cursor,
                                     TrackRec** out_track, uint32_t kind, int32_t index) {
        if (!out_track) {
            return ReportInvalid("Velmora Import:LoadIntoNewTrackRec: invalid parameter.");
        }
        using TrackRead = typename R::TrackRead;
        Track* track = nullptr;
        ZvErr err = kZvErrNone;
        if constexpr (std::is_same<Track, TrackRead>::value) {
            err = LoadIntoNew(self.track_blocks_, self, cursor, BuildTrackTag(kind, index),
                              R::TrackFormat(), R::TrackPacking(), &track);
        } else {
            track = self.track_blocks_.template New<Track>();
            if (!track) {
                *out_track = nullptr;
                return kZvErrOutOfMemory;
            }
            TrackRead whole{};
            StructSpec spec(&whole, R::TrackFormat(), R::TrackPacking());
            err = Vlm_Parser(self.suites()).ReadStruct(cursor, BuildTrackTag(kind, index), spec);
            KeepTrack(whole, track);
        }
        *out_track = reinterpret_cast<TrackRec*>(track);
        return err;
    }

    // ---- Slots 11, 12, 22, 23. ----
    static ZvErr GetFileFileType(const FileRec* file, uint32_t* out_type) {
        if (!file || !out_type) {
            return ReportInvalid("Velmora Import:GetFileFileType: invalid parameter.");
        }
        *out_type = AsFile(file)->file_type;
        return kZvErrNone;
    }

    static ZvErr GetFileFileID(const FileRec* file, int16_t* out_id) {
        if (!file || !out_id)
            return ReportInvalid("Velmora Import:GetFileFileID: invalid parameter.");
        *out_id = AsFile(file)->file_id;
        return kZvErrNone;
    }

    static ZvErr FileIsSequence(const FileRec* file, bool* out_is_sequence) {
        if (!file || !out_is_sequence) {
            return ReportInvalid("Velmora Import:FileIsSequence: invalid parameter.");
        }
        *out_is_sequence = AsFile(file)->sequence != 0;
        return kZvErrNone;
    }

    // Bytes 9 to 12 of the type data, the first of them most significant.
    static ZvErr GetLayerIDFromRTFile(const FileRec* file, int32_t* out_layer_id) {
        if (!file || !out_layer_id) {
            return ReportInvalid("Velmora Import:GetLayerIDFromRTFile: invalid parameters.");
        }
        const uint8_t* b = AsFile(file)->type_data + 8;
        const uint32_t id = (static_cast<uint32_t>(b[0]) << 24) |
                            (static_cast<uint32_t>(b[1]) << 16) |
                            (static_cast<uint32_t>(b[2]) << 8) | static_cast<uint32_t>(b[3]);
        *out_layer_id = static_cast<int32_t>(id);
        return kZvErrNone;
    }

    // ---- Slots 14, 15. ----
    static ZvErr CreateProjectItemFolderItems(ProjRec* item) {
        if (!item) {
            return ReportInvalid("Velmora Import:CreateProjectItemFolderItems: invalid parameter.");
        }
        Proj* p = AsProj(item);
        if (p->folder_items) return kZvErrNone;  // it has its list already
        p->folder_items = new (std::nothrow) FolderItems();
        return p->folder_items ? kZvErrNone : kZvErrOutOfMemory;
    }

    static ZvErr ProjectItemIsFolder(const ProjRec* item, bool* out_is_folder) {
        if (!item || !out_is_folder) {
            return ReportInvalid("Velmora Import:ProjectItemIsFolder: invalid parameter.");
        }
        const Proj* p = AsProj(item);
        *out_is_folder = p->clip_id == 0 && p->folder_mark >= 1;
        return kZvErrNone;
    }

    // ---- Slots 17, 21: clip lookups. ----
    static ZvErr FindClip(const Vlm_Importer& self, int32_t clip_id, const char* context,
                          ClipRec** out_clip) {
        *out_clip = nullptr;
        const auto it = self.clip_map_.find(clip_id);
        if (it == self.clip_map_.end() || !it->second) {
            ShowUserMessage(self.suites(), context, kMsgInternalError);
            return kZvErrAlreadyReported;
        }
        *out_clip = it->second;
        return kZvErrNone;
    }

    static ZvErr RetrieveProjectItemClipRec(const Vlm_Importer& self, const ProjRec* item,
                                            ClipRec** out_clip) {
        if (!item || !out_clip) {
            return ReportInvalid("Velmora Import:RetrieveProjectItemClipRec: invalid parametesr.");
        }
        return FindClip(self, AsProj(item)->clip_id, R::kCtxRetrieveProjectItemClipRec, out_clip);
    }

    static ZvErr RetrieveTrackClipRec(const Vlm_Importer& self, const TrackRec* track,
                                      ClipRec** out_clip) {
        if (!track || !out_clip) {
            return ReportInvalid("Velmora Import:RetrieveTrackClipRec: invalid parameter.");
        }
        return FindClip(self, AsTrack(track)->clip_id, R::kCtxRetrieveTrackClipRec, out_clip);
    }

    // ---- Slot 18. ----
    static ZvErr ProjectItemClipIsTrack(const Vlm_Importer& self, const ClipRec* clip,
                                        bool* out_is_track) {
        if (!clip || !out_is_track) {
            return ReportInvalid("Velmora Import:ProjectItemFileIsTrack: invalid parameter.");
        }
        const Clip* c = AsClip(clip);
        const auto it = self.file_map_.find(c->file_id);
        if (it == self.file_map_.end() || !it->second.file) {
            ShowUserMessage(self.suites(), R::kCtxProjectItemClipIsTrack, kMsgInternalError);
            return kZvErrAlreadyReported;
        }
        const int32_t kind = AsFile(it->second.file)->kind;
        *out_is_track = kind == 1 || kind == 2 || kind == 4 || (kind == 3 && c->layer_test == 0);
        return kZvErrNone;
    }

    // ---- Slots 19, 20. ----
    static ZvErr RetrieveProjectItemStartAndEnd(const TrackRec* track, int32_t* out_start,
                                                int32_t* out_end) {
        if (!track || !out_start || !out_end) {
            return ReportInvalid(
                "Velmora Import:RetrieveProjectItemStartAndEnd: invalid parameter.");
        }
        *out_start = AsTrack(track)->start;
        *out_end = AsTrack(track)->end;
        return kZvErrNone;
    }

    static ZvErr RetrieveProjectItemName(Vlm_Importer& self, const ProjRec* item, char* buffer,
                                         int32_t size) {
        if (!item || !buffer || size <= 0) {
            return ReportInvalid("Velmora Import:RetrieveProjectItemName: invalid parameters.");
        }
        const Proj* p = AsProj(item);
        if (p->name) {
            (void)self.TextHandleToSingleString(p->name, static_cast<uint32_t>(size), buffer);
        } else {
            buffer[0] = '\0';
        }
        return kZvErrNone;
    }

    // ---- Slots 24, 26: titles. ----
    template <size_t N>
    static ZvErr CopyTitle(const char (&title)[N], char* buffer, int32_t size,
                           bool* out_has_title) {
        buffer[0] = '\0';
        const BoundedText<N> text(title);
        if (text.text[0] != '\0') {
            const ZvErr err = U_CopyString(text.text, size, buffer);
            if (err != kZvErrNone) {
                *out_has_title = false;
                return err;
            }
        }
        *out_has_title = buffer[0] != '\0';
        return kZvErrNone;
    }

    static ZvErr GetClipTitle(const ClipRec* clip, char* buffer, int32_t size,
                              bool* out_has_title) {
        if (!clip || !buffer || !out_has_title || size <= 0) {
            if (out_has_title) *out_has_title = false;
            return ReportInvalid("Velmora Import:GetClipTitle: invalid parameters.");
        }
        return CopyTitle(AsClip(clip)->title, buffer, size, out_has_title);
    }

    static ZvErr GetFileTitle(const FileRec* file, char* buffer, int32_t size,
                              bool* out_has_title) {
        if (!file || !buffer || !out_has_title || size <= 0) {
            if (out_has_title) *out_has_title = false;
            return ReportInvalid("Velmora Import:GetFileTitle: invalid parameters.");
        }
        return CopyTitle(AsFile(file)->title, buffer, size, out_has_title);
    }

    // ---- Slots 25, 27. ----
    static ZvErr GetClipRateDirectionLockaspect(const ClipRec* clip, float* out_rate,
                                                uint8_t* out_direction, uint8_t* out_lock_aspect) {
        if (!clip || !out_rate || !out_direction || !out_lock_aspect) {
            return ReportInvalid(
                "Velmora Import:GetClipRateDirectionLockaspect: invalid parameters.");
        }
        const Clip* c = AsClip(clip);
        *out_rate = c->rate;
        *out_direction = static_cast<uint8_t>(static_cast<uint16_t>(c->direction) & 0xFFu);
        *out_lock_aspect = c->aspect_lock;
        return kZvErrNone;
    }

    static ZvErr GetClipFileID(const ClipRec* clip, int16_t* out_file_id) {
        if (!clip || !out_file_id) {
            return ReportInvalid("Velmora Import:GetClipFileID: invalid parameter.");
        }
        *out_file_id = AsClip(clip)->file_id;
        return kZvErrNone;
    }

    // ---- Slot 28. ----
    // The scale of a clip's own times: its time scale, or the project
    // timebase when the clip's footage has no duration; 0 when neither is
    // positive.
    static uint32_t ClipScale(const Vlm_Importer& self, const Clip* c) {
        const int32_t named = c->duration == -1 ? self.timebase() : c->time_scale;
        return ClipTimeScale(named, c->duration, self.timebase());
    }

    // An in point of 116 minutes or more. A scale of 0 gives no time at all,
    // so such a clip does not start late.
    static bool ClipStartsLate(const Vlm_Importer& self, const Clip* c) {
        const uint32_t scale = ClipScale(self, c);
        if (c->points[0] == -1 || scale == 0) return false;
        const uint32_t minutes = static_cast<uint32_t>(c->points[0]) / scale / 60u;
        return minutes >= 116u;
    }

    static ZvErr GetClipFootageType(Vlm_Importer& self, const FileRec* file, const ClipRec* clip,
                                    int32_t* out_footage_type, bool audio_track) {
        if (!file || !clip || !out_footage_type) {
            return ReportInvalid("Velmora Import:GetClipFootageType: invalid parameters.");
        }
        uint32_t type = 0;
        const ZvErr err = self.GetFileFileType(file, &type);
        if (err != kZvErrNone) return err;
        const Clip* c = AsClip(clip);
        int32_t footage_type = kFootageOther;
        if (IsFootageTypeIgnored(type) || IsSyntheticFileType(type)) {
            footage_type = kFootageSolid;
        } else {
            switch (AsFile(file)->kind) {
                case 1:
                    footage_type = ClipStartsLate(self, c) ? kFootageStartsLate : kFootageVideoLike;
                    break;
                case 2:
                    footage_type = kFootageAudioLike;
                    break;
                case 3:
                    footage_type = c->footage_test != 0
                                       ? kFootageKind3Plain
                                       : (audio_track ? kFootageAudioLike : kFootageVideoLike);
                    break;
                default:
                    footage_type = kFootageOther;
                    break;
            }
        }
        *out_footage_type = footage_type;
        return kZvErrNone;
    }

    // ---- Slot 29. ----
    static ZvErr UpdateSolidColorForColorMattes(Vlm_Importer& self, const FileRec* file,
                                                uint8_t argb[4]) {
        if (!file || !argb) {
            return ReportInvalid(
                "Velmora Import:UpdateSolidColorForColorMattes: invalid parameter.");
        }
        uint32_t type = 0;
        const ZvErr err = self.GetFileFileType(file, &type);
        if (err != kZvErrNone) return err;
        const File* f = AsFile(file);
        if (type == kTypeColorMatte && f->colour_limit <= 16) {
            argb[0] = f->type_data[3] != 0 ? f->type_data[3] : 255;
            argb[1] = f->type_data[0];
            argb[2] = f->type_data[1];
            argb[3] = f->type_data[2];
        }
        return kZvErrNone;
    }

    // ---- Slot 30. ----
    static ZvErr GetTimesFromClipAndTrack(const Vlm_Importer& self, const ClipRec* clip,
                                          const TrackRec* track, ZvTime* source_in,
                                          ZvTime* source_out, ZvTime* timeline_start,
                                          ZvTime* timeline_end, bool whole_track) {
        if (!clip || !track || !source_in || !source_out || !timeline_start || !timeline_end) {
            return ReportInvalid("Velmora Import:GetTimesFromClipAndTrack: invalid parameters.");
        }
        const Clip* c = AsClip(clip);
        const Track* t = AsTrack(track);
        const uint32_t timebase = static_cast<uint32_t>(self.timebase());
        *timeline_start = ZvTime{t->start, timebase};
        *timeline_end = ZvTime{t->end, timebase};

        const uint32_t clip_scale = ClipScale(self, c);
        const bool no_range = (c->range_a == 0 && c->range_b == 0) || whole_track;
        const double factor = static_cast<double>(c->rate) / 100.0;

        const double in_base = no_range ? 0.0 : static_cast<double>(c->points[0]);
        *source_in = ZvTime{TruncateToInt32(factor * in_base), clip_scale};

        const double out_base = no_range
                                    ? static_cast<double>(t->end) - static_cast<double>(t->start)
                                    : static_cast<double>(c->points[1]);
        *source_out =
            ZvTime{WrappingAdd(TruncateToInt32(factor * out_base), c->out_adjust), clip_scale};
        return kZvErrNone;
    }

    // ---- Slot 31. ----
    static ZvErr GetFootageDuration(const Vlm_Importer& self, const ClipRec* clip,
                                    ZvTime* out_duration) {
        if (!clip || !out_duration) {
            return ReportInvalid("Velmora Import:GetFootageDuration: invalid parameter.");
        }
        const Clip* c = AsClip(clip);
        *out_duration =
            ZvTime{c->duration, ClipTimeScale(c->time_scale, c->duration, self.timebase())};
        return kZvErrNone;
    }
};

}  // namespace vlm
