// Loading a whole project into the importer: the settings, the file records
// and their names, the clip records and markers, the project item tree and
// the clips of the tracks. The version shows only in the slots called here.
#include <cstring>
#include <new>
#include <vector>

#include "format/file_types.h"
#include "format/four_cc.h"
#include "format/project_records.h"
#include "format/tag_index.h"
#include "format/text_scan.h"
#include "format/vlm_parser.h"
#include "model/vlm_importer.h"
#include "services/prefetch.h"
#include "zelvane/zelvcore1.h"

namespace vlm {
namespace {

constexpr uint16_t kTagPrefixAudio = ('T' << 8) | 'A';
constexpr uint16_t kTagPrefixSuper = ('T' << 8) | 'S';

ZvErr ReadCount(const Vlm_Parser& parser, StreamCursor& cursor, uint32_t tag, int16_t* count) {
    CountRec rec{};
    StructSpec spec(&rec, kCountFormat, kCountPacking);
    const ZvErr err = parser.ReadStruct(cursor, tag, spec);
    *count = rec.count;
    return err;
}

// A name section's text into a 256-byte name. The record's
// text is bounded by its field whether or not it holds a terminating zero.
template <class NameRec>
ZvErr ReadName(const Vlm_Parser& parser, StreamCursor& cursor, uint32_t tag, const char* format,
               const int32_t* packing, char (&destination)[256]) {
    NameRec rec{};
    StructSpec spec(&rec, format, packing);
    const ZvErr err = parser.ReadStruct(cursor, tag, spec);
    if (err != kZvErrNone) return err;
    char text[sizeof rec.text + 1];
    size_t n = 0;
    while (n < sizeof rec.text && rec.text[n] != '\0') ++n;
    std::memcpy(text, rec.text, n);
    text[n] = '\0';
    return U_CopyString(text, sizeof destination, destination);
}

// A name as a file entry keeps it: "" when it is empty, else a copy of its
// own length in `blocks`. Null when memory runs out.
const char* KeepText(const char (&name)[256], RecordBlocks& blocks) {
    if (name[0] == '\0') return "";
    const size_t size = std::strlen(name) + 1;
    char* kept = static_cast<char*>(blocks.New(size, 1));
    if (kept) std::memcpy(kept, name, size);
    return kept;
}

// A volume name as a file entry keeps it: as KeepText does, but the text kept
// for the file before when it is the same.
const char* KeepVolumeName(const char (&name)[256], const char* previous, RecordBlocks& blocks) {
    if (previous && name[0] != '\0' && std::strcmp(previous, name) == 0) return previous;
    return KeepText(name, blocks);
}

// A track that the file does not hold, or whose clip sections end early, ends
// where its sections end; the tracks after it are still read.
ZvErr TrackEnded(ZvErr err) { return err == kZvEndOfData ? kZvErrNone : err; }

}  // namespace

ZvErr Vlm_Importer::LoadProject(StreamCursor& cursor) {
    const Vlm_Parser parser(*suites_);
    ZvErr err = kZvErrNone;
    marker_budget_ =
        kMarkerBudgetAllowance + 2 * static_cast<uint64_t>(cursor.size > 0 ? cursor.size : 0);

    // 1. Settings.
    {
        cursor.pos = 0;
        ProjectSettingsRec project{};
        StructSpec project_spec(&project, kProjectSettingsFormat, kProjectSettingsPacking);
        err = parser.ReadStruct(cursor, FourCC("PTYP"), project_spec);
        if (err == kZvErrNone) {
            project_settings_ = project;
            cursor.pos = 0;
            VideoSettingsRec video{};
            StructSpec video_spec(&video, kVideoSettingsFormat, kVideoSettingsPacking);
            err = parser.ReadStruct(cursor, FourCC("PVID"), video_spec);
            if (err == kZvErrNone) video_settings_ = video;
        }
    }
    // 2 to 5. Files, clips, clip markers, timeline markers.
    if (err == kZvErrNone) {
        cursor.pos = 0;
        err = LoadFileRecs(cursor);
    }
    if (err == kZvEndOfData) err = kZvErrNone;
    if (err == kZvErrNone) {
        cursor.pos = 0;
        err = LoadClipRecs(cursor);
        if (err == kZvEndOfData) err = kZvErrNone;
    }
    if (err == kZvErrNone) {
        cursor.pos = 0;
        err = LoadClipMarkers(cursor);
        if (err == kZvEndOfData) err = kZvErrNone;
    }
    if (err == kZvErrNone) {
        cursor.pos = 0;
        err = LoadTimelineMarkers(cursor);
        if (err == kZvEndOfData) err = kZvErrNone;
    }
    // The track clip list gets its room once: at most one entry per track
    // section of the file (a guess; the list still grows if it must).
    if (err == kZvErrNone && cursor.tags && cursor.tags->Covers(cursor.data, cursor.size)) {
        const size_t sections = cursor.tags->CountCodes([](uint32_t code) {
            return (code >> 8) == ((uint32_t{'T'} << 16) | (uint32_t{'R'} << 8) | 'K') ||
                   (code >> 16) == kTagPrefixAudio || (code >> 16) == kTagPrefixSuper;
        });
        try {
            track_clips_.reserve(track_clips_.size() + sections);
        } catch (const std::bad_alloc&) {
            // only room not made in advance
        }
    }
    // 6. The item tree, then the tracks that follow it.
    if (err == kZvErrNone) {
        cursor.pos = 0;
        err = LoadProjectItems(cursor, &project_items_);
        // A project without an item tree (or whose tree the file cuts short)
        // still has its tracks: the searches for them start again from the
        // top, rather than dropping the audio tracks with the missing bins.
        if (err == kZvEndOfData) {
            err = kZvErrNone;
            cursor.pos = 0;
        }
        for (int32_t index = 4; index <= 6 && err == kZvErrNone; ++index) {
            err = TrackEnded(LoadTrack(cursor, kTrackKindVideo, index));
        }
    }
    // 7. The "TA" tracks in file order, numbered from 3.
    if (err == kZvErrNone) {
        cursor.pos = 0;
        int32_t n = 3;
        for (;;) {
            // Tag after tag from here to the next "TA" one, the cursor back
            // where the search that found it started.
            uint32_t tag = 0;
            if (parser.FindTagWithPrefix(cursor, kTagPrefixAudio, &tag) != kZvErrNone) break;
            err = LoadTrack(cursor, kTrackKindAudio, n);
            ++n;
            if (err != kZvErrNone) break;
        }
    }
    // 8. Tracks 1 and 3, then 0 and 2.
    if (err == kZvErrNone || err == kZvEndOfData) {
        cursor.pos = 0;
        err = TrackEnded(LoadTrack(cursor, kTrackKindVideo, 1));
        if (err == kZvErrNone) err = TrackEnded(LoadTrack(cursor, kTrackKindVideo, 3));
        if (err == kZvErrNone) {
            cursor.pos = 0;
            err = TrackEnded(LoadTrack(cursor, kTrackKindVideo, 0));
        }
        if (err == kZvErrNone) err = TrackEnded(LoadTrack(cursor, kTrackKindVideo, 2));

        // 9. The "TS" tracks in file order, numbered from 1.
        if (err == kZvErrNone) {
            cursor.pos = 0;
            int32_t n = 1;
            for (;;) {
                uint32_t tag = 0;
                if (parser.FindTagWithPrefix(cursor, kTagPrefixSuper, &tag) != kZvErrNone) break;
                err = LoadTrack(cursor, kTrackKindSuper, n);
                ++n;
                if (err != kZvErrNone) break;
            }
        }
    }
    // 10.
    if (err == kZvEndOfData) err = kZvErrNone;
    return err;
}

ZvErr Vlm_Importer::LoadFileRecs(StreamCursor& cursor) {
    const Vlm_Parser parser(*suites_);
    const char* last_volume = nullptr;
    for (;;) {
        FileRec* file = nullptr;
        ZvErr err = LoadIntoNewFileRec(cursor, &file);
        if (err != kZvErrNone) {
            ReleaseFileRec(file);
            return err;
        }
        FileEntry entry;
        char file_name[256] = {};
        uint32_t type = 0;
        err = GetFileFileType(file, &type);
        if (err == kZvErrNone) {
            if (IsFootageTypeIgnored(type)) {
                err = ReadName<NameRec32>(parser, cursor, FourCC("MNAM"), kName32Format,
                                          kName32Packing, file_name);
            } else {
                if (platform_ != kPlatformWindows) {
                    char volume[256] = {};
                    err = ReadName<NameRec256>(parser, cursor, FourCC("VNAM"), kName256Format,
                                               kName256Packing, volume);
                    if (err == kZvErrNone) {
                        entry.volume_name = KeepVolumeName(volume, last_volume, name_blocks_);
                        if (entry.volume_name) {
                            if (entry.volume_name[0] != '\0') last_volume = entry.volume_name;
                        } else {
                            err = kZvErrOutOfMemory;
                        }
                    }
                }
                if (err == kZvErrNone) {
                    err = ReadName<NameRec256>(parser, cursor, FourCC("FNAM"), kName256Format,
                                               kName256Packing, file_name);
                }
            }
        }
        if (err == kZvErrNone) {
            entry.file_name = KeepText(file_name, name_blocks_);
            if (!entry.file_name) err = kZvErrOutOfMemory;
        }
        if (err == kZvErrNone) {
            // The whole section on the stack; the entry keeps the frame.
            FileDataRec data{};
            StructSpec spec(&data, kFileDataFormat, kFileDataPacking);
            err = parser.ReadStruct(cursor, FourCC("FDAT"), spec);
            std::memcpy(entry.data.rect, data.rect, sizeof entry.data.rect);
        }
        int16_t id = 0;
        if (err == kZvErrNone) err = GetFileFileID(file, &id);
        if (err == kZvErrNone) {
            try {
                FileEntry& slot = file_map_[id];
                // The later entry replaces the earlier one, whose record
                // nothing else holds.
                ReleaseFileRec(slot.file);
                entry.file = file;
                slot = entry;
                file = nullptr;
            } catch (const std::bad_alloc&) {
                err = kZvErrOutOfMemory;
            }
        }
        if (err != kZvErrNone) {
            ReleaseFileRec(file);
            return err;
        }
    }
}

// The tree in file order, depth first: a folder's children (with their own
// count) follow the folder's record. The pending levels are kept on an
// explicit stack, so that deep nesting cannot exhaust the call stack. A
// folder joins its parent's list once all its children have been read.
ZvErr Vlm_Importer::LoadProjectItems(StreamCursor& cursor, FolderItems* list) {
    if (!list) return kZvErrBadParameter;
    const Vlm_Parser parser(*suites_);
    struct Level {
        FolderItems* items;
        int32_t remaining;
        ProjRec* owner;  // the folder being filled; null for the list given
    };

    // Releases an item with whatever children it holds.
    auto release_item = [this](ProjRec* item) {
        if (!item) return;
        FolderItems* children = nullptr;
        if (RetrieveProjectItemFolderItems(item, &children) == kZvErrNone && children) {
            DisposeProjectItems(children);
            DisposeProjectItemFolderItems(children);
        }
        (void)DisposeProjectItemStuff(item);
    };

    int16_t count = 0;
    ZvErr err = ReadCount(parser, cursor, FourCC("PJLN"), &count);
    if (err != kZvErrNone) return err;

    std::vector<Level> stack;
    try {
        stack.push_back(Level{list, count, nullptr});
        while (err == kZvErrNone) {
            Level& level = stack.back();
            if (level.remaining <= 0) {
                ProjRec* folder = level.owner;
                stack.pop_back();
                if (!folder) break;  // the given list is complete
                try {
                    stack.back().items->push_back(folder);
                } catch (const std::bad_alloc&) {
                    release_item(folder);
                    err = kZvErrOutOfMemory;
                }
                continue;
            }
            --level.remaining;
            FolderItems* items = level.items;

            ProjRec* item = nullptr;
            err = LoadIntoNewProjRec(cursor, &item);
            bool is_folder = false;
            if (err == kZvErrNone) err = ProjectItemIsFolder(item, &is_folder);
            if (err == kZvErrNone && is_folder) {
                FolderItems* children = nullptr;
                err = CreateProjectItemFolderItems(item);
                if (err == kZvErrNone) err = RetrieveProjectItemFolderItems(item, &children);
                int16_t child_count = 0;
                if (err == kZvErrNone) {
                    err = ReadCount(parser, cursor, FourCC("PJLN"), &child_count);
                }
                if (err == kZvErrNone) {
                    try {
                        stack.push_back(Level{children, child_count, item});
                        continue;
                    } catch (const std::bad_alloc&) {
                        err = kZvErrOutOfMemory;
                    }
                }
            }
            if (err == kZvErrNone) {
                try {
                    items->push_back(item);
                    continue;
                } catch (const std::bad_alloc&) {
                    err = kZvErrOutOfMemory;
                }
            }
            release_item(item);
        }
    } catch (const std::bad_alloc&) {
        err = kZvErrOutOfMemory;
    }
    // After a failure the folders still being filled are released, innermost
    // first, each with the children it already holds.
    while (!stack.empty()) {
        release_item(stack.back().owner);
        stack.pop_back();
    }
    return err;
}

namespace {

// The first value of the section whose tag ends at `end`, when it is a
// plain number on the line after the tag: a guess of a track clip's clip ID
// for fetching its records ahead (0 when there is none to guess).
int32_t GuessFirstValue(const StreamCursor& cursor, int32_t end) {
    StreamCursor c = cursor;
    c.pos = end;
    SkipLineEnd(c);
    for (int32_t k = 0; k < 8 && !c.AtEnd(); ++k, ++c.pos) {
        if (c.Peek() == '=') {
            ++c.pos;
            const bool negative = ByteIs(c, '-');
            if (negative) ++c.pos;
            int32_t value = 0;
            if (!TakePlainInteger(c, kCR, ',', &value)) return 0;
            return negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : value;
        }
    }
    return 0;
}

}  // namespace

// The track's clip sections ahead of the one being read, found in the tag
// index: the records each will look up (its clip's slot and record, its
// file's slot, entry and record) are asked for a few sections before they
// are needed, each once the step before it may have arrived. Only guesses:
// what is read and looked up, and in what order, does not change.
class Vlm_Importer::TrackLookahead {
public:
    TrackLookahead(Vlm_Importer& importer, const StreamCursor& cursor, uint32_t tag)
        : importer_(importer), cursor_(cursor), tag_(tag) {
        const TagIndex* index = cursor.tags;
        if (index && index->Covers(cursor.data, cursor.size)) index_ = index;
    }

    // Before section `i` (counted from the first after the count) is read.
    void Before(int32_t i) {
        if (!index_) return;
        if (i == 0) {
            next_ = index_->NextWithCode(TagIndex::npos, cursor_.pos, tag_);
            for (int32_t k = 0; k < kDepth && next_ != TagIndex::npos; ++k) Advance();
        } else if (next_ != TagIndex::npos) {
            Advance();
        }
        const auto id_at = [this](int32_t ahead) -> const int32_t* {
            if (ahead >= filled_) return nullptr;
            return &ids_[static_cast<size_t>((head_ + ahead) % kDepth)];
        };
        // The ring holds the clip IDs of the sections i .. i + filled_ - 1,
        // and what was found for them so far: each step below takes what the
        // one before it fetched, a few sections later.
        if (const int32_t* id = id_at(kDepth - 1))
            PrefetchLine(importer_.clip_map_.HomeAddress(*id));
        if (const int32_t* id = id_at(kDepth / 2 + 1)) {
            const auto found = importer_.clip_map_.find(*id);
            if (found != importer_.clip_map_.end() && found->second) {
                const uint8_t* clip = reinterpret_cast<const uint8_t*>(found->second);
                PrefetchRecord(clip);
                clips_[Slot(kDepth / 2 + 1)] = found->second;
            }
        }
        if (id_at(5)) {
            const size_t slot = Slot(5);
            int16_t file_id = 0;
            if (clips_[slot] && importer_.GetClipFileID(clips_[slot], &file_id) == kZvErrNone) {
                file_ids_[slot] = file_id;
                file_known_[slot] = true;
                PrefetchLine(importer_.file_map_.SlotAddress(file_id));
            }
        }
        if (id_at(3)) {
            const size_t slot = Slot(3);
            if (file_known_[slot]) PrefetchLine(importer_.file_map_.Peek(file_ids_[slot]));
        }
        if (id_at(1)) {
            const size_t slot = Slot(1);
            if (file_known_[slot]) {
                if (const FileEntry* e = importer_.file_map_.Peek(file_ids_[slot])) {
                    PrefetchLine(e->file);
                }
            }
        }
        // Section i is being read now: it leaves the ring.
        if (filled_ > 0) {
            head_ = (head_ + 1) % kDepth;
            --filled_;
        }
    }

private:
    static constexpr int32_t kDepth = 12;

    // The ring's place of the section `ahead` sections on.
    size_t Slot(int32_t ahead) const { return static_cast<size_t>((head_ + ahead) % kDepth); }

    void Advance() {
        if (filled_ >= kDepth) return;
        const TagEntry e = index_->Entry(next_);
        const size_t slot = Slot(filled_);
        ids_[slot] = GuessFirstValue(cursor_, e.end);
        clips_[slot] = nullptr;
        file_known_[slot] = false;
        ++filled_;
        next_ = index_->NextWithCode(next_, 0, tag_);
    }

    Vlm_Importer& importer_;
    const StreamCursor& cursor_;
    uint32_t tag_;
    const TagIndex* index_ = nullptr;
    size_t next_ = TagIndex::npos;
    int32_t ids_[kDepth] = {};
    const ClipRec* clips_[kDepth] = {};
    int16_t file_ids_[kDepth] = {};
    bool file_known_[kDepth] = {};
    int32_t head_ = 0;
    int32_t filled_ = 0;
};

ZvErr Vlm_Importer::LoadTrack(StreamCursor& cursor, uint32_t kind, int32_t index) {
    const Vlm_Parser parser(*suites_);
    const uint32_t tag = BuildTrackTag(kind, index);

    // A section that is not found leaves the cursor where the search began,
    // so that the next track is looked for from the same place.
    int32_t mark = cursor.pos;
    int16_t count = 0;
    ZvErr err = ReadCount(parser, cursor, tag, &count);
    if (err != kZvErrNone) {
        if (err == kZvEndOfData) cursor.pos = mark;
        return err;
    }
    const bool audio_track = IsAudioTrack(kind, index);
    TrackLookahead ahead(*this, cursor, tag);
    for (int32_t i = 0; i < count && err == kZvErrNone; ++i) {
        ahead.Before(i);
        mark = cursor.pos;
        TrackRec* track = nullptr;
        err = LoadIntoNewTrackRec(cursor, &track, kind, index);
        if (err == kZvEndOfData) cursor.pos = mark;
        ClipRec* clip = nullptr;
        if (err == kZvErrNone) err = RetrieveTrackClipRec(track, &clip);
        bool is_track = false;
        if (err == kZvErrNone) err = ProjectItemClipIsTrack(clip, &is_track);
        if (err == kZvErrNone && is_track) {
            try {
                track_clips_.push_back(TrackClipEntry{track, audio_track, clip});
                track = nullptr;
            } catch (const std::bad_alloc&) {
                err = kZvErrOutOfMemory;
            }
        }
        ReleaseTrackRec(track);
    }
    return err;
}

}  // namespace vlm
