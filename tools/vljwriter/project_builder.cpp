/*
 * Collects a project as plain specs and turns them into the sectioned text of a version-5 or
 * version-6 project file. The Add methods and Track store specs and hand back references for the
 * caller to fill in; Build later reads them without changing them. For each spec a record method
 * picks the format string of the version and sets fields by number, and Build joins the sections
 * in a fixed order: header, settings, files, clip marker lists, timeline, bins, tracks, clips and
 * the raw tail. Specs keep the order in which they were added, except that tracks are grouped by
 * kind.
 */
#include "project_builder.h"

#include <algorithm>

namespace vljw {

namespace {

// Packs up to four characters into one number, the first in the highest byte, with zero bytes for
// missing ones; characters past the fourth are dropped. "AVI " gives 0x41564920, written as
// 1096173856.
int64_t CodeNumber(const std::string& code) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) {
        v = (v << 8) | (i < code.size() ? static_cast<uint8_t>(code[i]) : 0u);
    }
    // Going through int32_t keeps the result in the signed 32-bit range: a first byte of 0x80 or
    // above gives a negative number, not one above 2147483647.
    return static_cast<int32_t>(v);
}

// The match is exact and case-sensitive, so SPFx and SPFX need an entry each. Build writes MNAM
// for these types and FNAM for the others.
bool IsModuleType(const std::string& type) {
    static const char* const kModules[] = {"SPFx", "SPFX", "AFlt", "VFlt", "eFKT", "K4FM"};
    return std::any_of(std::begin(kModules), std::end(kModules),
                       [&](const char* m) { return type == m; });
}

MList TextList(const std::string& text) {
    MList list;
    // An empty text becomes a list with no strings, written as "0"; pushing it would give a list
    // of one empty string, written as "1,0,".
    if (!text.empty()) list.strings.push_back(text);
    return list;
}

}  // namespace

std::string TrackTagName(const std::string& kind, int32_t index) {
    // A kind other than TRKS and TRKA falls through to TRK: TRAK with index 3 gives TRK3, TRKS
    // with index 2 gives TS2.
    const std::string prefix = kind == "TRKS" ? "TS" : kind == "TRKA" ? "TA" : "TRK";
    return prefix + std::to_string(index);
}

// Anything but 6 is taken as version 5. version_ picks the record formats, while header_version_
// is only the number put in HEAD, so changing that one later leaves the formats alone.
ProjectBuilder::ProjectBuilder(int file_version, std::string platform)
    : version_(file_version == 6 ? 6 : 5),
      header_version_(file_version == 6 ? 7 : 5),
      platform_(std::move(platform)) {}

ProjectBuilder& ProjectBuilder::Settings(int32_t timebase, int32_t width, int32_t height,
                                         int32_t frame_rate) {
    timebase_ = timebase;
    width_ = width;
    height_ = height;
    frame_rate_ = frame_rate;
    return *this;
}

// The specs live in a deque, where appending leaves earlier elements in place, so the returned
// reference stays valid while more files are added. The other Add methods and Track rely on the
// same.
FileSpec& ProjectBuilder::AddFile(int32_t id, const std::string& type, int32_t kind) {
    files_.emplace_back();
    files_.back().id = id;
    files_.back().type = type;
    files_.back().kind = kind;
    return files_.back();
}

ClipSpec& ProjectBuilder::AddClip(int32_t clip_id, int32_t file_id) {
    clips_.emplace_back();
    clips_.back().clip_id = clip_id;
    clips_.back().file_id = file_id;
    return clips_.back();
}

ClipMarkerListSpec& ProjectBuilder::AddClipMarkers(int32_t clip_id, std::vector<int32_t> times) {
    clip_markers_.emplace_back();
    clip_markers_.back().clip_id = clip_id;
    clip_markers_.back().times = std::move(times);
    return clip_markers_.back();
}

TimelineMarkerSpec& ProjectBuilder::AddTimelineMarker(int32_t time) {
    extra_timeline_.emplace_back();
    extra_timeline_.back().time = time;
    return extra_timeline_.back();
}

BinItemSpec& ProjectBuilder::AddBinItem(int32_t clip_id, const std::string& name) {
    bins_.emplace_back();
    bins_.back().clip_id = clip_id;
    bins_.back().name = name;
    return bins_.back();
}

BinItemSpec& ProjectBuilder::AddFolder(const std::string& name) {
    // A clip_id of 0 together with a mark of at least 1 is what makes WriteBins descend into the
    // children.
    BinItemSpec& folder = AddBinItem(0, name);
    folder.folder_mark = 1;
    return folder;
}

TrackSpec& ProjectBuilder::Track(const std::string& kind, int32_t index) {
    // Searching first keeps one entry per kind and index, so repeated calls add clips to the same
    // track.
    for (TrackSpec& t : tracks_) {
        if (t.kind == kind && t.index == index) return t;
    }
    tracks_.emplace_back();
    tracks_.back().kind = kind;
    tracks_.back().index = index;
    return tracks_.back();
}

// Field numbers count the units of the format string from 1: in kFile5, B[16] is field 2 and Z is
// field 9. Field 9 and the last L of kFile6 are left at their defaults.
Record ProjectBuilder::FileRecord(const FileSpec& f) const {
    Record r(version_ == 6 ? formats::kFile6 : formats::kFile5);
    IntList data(f.type_data.begin(), f.type_data.end());
    r.Set(1, int64_t{f.id}).Set(2, data).Set(3, CodeNumber(f.type));
    r.Set(4, f.char4).Set(5, f.char5).Set(6, int64_t{f.sequence ? 1 : 0});
    r.Set(7, int64_t{f.colour_limit}).Set(8, int64_t{f.kind}).Set(10, f.title);
    return r;
}

Record ProjectBuilder::ClipRecord(const ClipSpec& c) const {
    const bool v6 = version_ == 6;
    Record r(v6 ? formats::kClip6 : formats::kClip5);
    const int64_t range = c.source_range ? 1 : 0;
    r.Set(2, range).Set(3, range).Set(6, int64_t{c.clip_id}).Set(7, int64_t{c.file_id});
    r.Set(10, int64_t{c.direction}).Set(13, c.rate);
    // Field 14 is L[12], and writing it throws unless the list has exactly twelve numbers: two
    // points plus ten markers.
    IntList points{c.in_point, c.out_point};
    points.insert(points.end(), c.markers.begin(), c.markers.end());
    r.Set(14, points);
    // From field 15 on, the version-6 format has nine L units in a row where version 5 has seven,
    // so the fields set below move up by two: duration goes from 17 to 19, the title from 25 to
    // 27.
    const size_t shift = v6 ? 2 : 0;
    r.Set(17 + shift, int64_t{c.duration}).Set(18 + shift, int64_t{c.scale});
    r.Set(19 + shift, int64_t{c.out_adjust}).Set(20 + shift, int64_t{c.layer_test});
    r.Set(21 + shift, int64_t{c.footage_test}).Set(22 + shift, int64_t{c.aspect_lock});
    r.Set(25 + shift, c.title).Set(27 + shift, int64_t{c.extra_marker_count});
    return r;
}

Record ProjectBuilder::TrackClipRecord(const TrackClipSpec& t) const {
    Record r(version_ == 6 ? formats::kTrackClip6 : formats::kTrackClip5);
    r.Set(1, int64_t{t.clip_id}).Set(3, int64_t{t.start}).Set(4, int64_t{t.end});
    return r;
}

Record ProjectBuilder::ProjItemRecord(const BinItemSpec& b) const {
    Record r(version_ == 6 ? formats::kProjItem6 : formats::kProjItem5);
    r.Set(2, int64_t{b.clip_id}).Set(3, int64_t{b.folder_mark});
    r.Set(6, MList{b.strings});
    // Without a name the field keeps its default, an absent text written as an empty value; the
    // name "clip" is written as "5,clip".
    if (!b.name.empty()) r.Set(12, HText{true, b.name});
    return r;
}

// A template because the top level is a deque and a folder's children are a vector. Items go out
// depth first: a folder holding one clip gives PJLN 1, PRJL for the folder, PJLN 1, PRJL for the
// clip.
template <typename List>
void ProjectBuilder::WriteBins(std::string& out, const List& items) const {
    out += WriteSection("PJLN", formats::kCount, {int64_t(items.size())}, options_);
    for (const BinItemSpec& item : items) {
        out += ProjItemRecord(item).Section("PRJL", options_);
        // An empty folder still gets a PJLN section with 0. Children of an item that is not a
        // folder are left out.
        if (item.clip_id == 0 && item.folder_mark >= 1) WriteBins(out, item.children);
    }
}

void ProjectBuilder::WriteTrack(std::string& out, const TrackSpec& track) const {
    const std::string tag = TrackTagName(track.kind, track.index);
    // An override replaces only the number; the clips are still written in full, so the two can be
    // made to disagree.
    const int64_t count =
        track.count_override >= 0 ? track.count_override : static_cast<int64_t>(track.clips.size());
    out += WriteSection(tag, formats::kCount, {count}, options_);
    for (const TrackClipSpec& clip : track.clips) {
        out += TrackClipRecord(clip).Section(tag, options_);
        out += clip.extra_sections;
    }
}

std::string ProjectBuilder::Build() const {
    const std::string eol = Eol();
    std::string out;
    Record head(formats::kHeader);
    head.Set(1, Code{"PROJ"}).Set(2, int64_t{header_version_}).Set(4, Code{platform_});
    out += head.Section("HEAD", options_);

    Record settings(formats::kProjectSettings);
    settings.Set(5, int64_t{timebase_});
    out += settings.Section("PTYP", options_);
    Record video(formats::kVideoSettings);
    video.Set(3, int64_t{width_}).Set(4, int64_t{height_}).Set(6, int64_t{frame_rate_});
    out += video.Section("PVID", options_);

    for (const FileSpec& f : files_) {
        out += FileRecord(f).Section("FILE", options_);
        if (IsModuleType(f.type)) {
            out += WriteSection("MNAM", formats::kName32, {f.module_name}, options_);
        } else {
            if (platform_ != "PWIN") {
                out += WriteSection("VNAM", formats::kName256, {f.volume_name}, options_);
            }
            out += WriteSection("FNAM", formats::kName256, {f.file_name}, options_);
        }
        if (f.write_fdat) {
            Record data(formats::kFileData);
            data.Set(1, f.frame);
            out += data.Section("FDAT", options_);
        }
    }

    for (const ClipMarkerListSpec& m : clip_markers_) {
        out += WriteSection("CLPD", formats::kClipId, {int64_t{m.clip_id}}, options_);
        const int64_t count =
            m.count_override >= 0 ? m.count_override : static_cast<int64_t>(m.times.size());
        out += WriteSection("MRKC", formats::kCount, {count}, options_);
        if (m.write_clpm) {
            // These times are bare lines without a key and '=', so they bypass Record. The tag
            // goes out even for an empty list.
            out += "[CLPM]" + eol;
            for (int32_t t : m.times) out += std::to_string(t) + eol;
        }
    }

    // A time of -1 means unset. One set marker is enough to bring in the whole block, with all ten
    // numbered markers.
    const bool any_numbered = std::any_of(numbered_.begin(), numbered_.end(),
                                          [](const TimelineMarkerSpec& m) { return m.time != -1; });
    if (write_timeline_ || any_numbered || !extra_timeline_.empty()) {
        const bool v6 = version_ == 6;
        Record timeline(v6 ? formats::kTimeline6 : formats::kTimeline5);
        if (v6) {
            GroupList groups;
            // numbered_ has ten elements to match N[10]; another number of groups would throw when
            // the record is written.
            for (const TimelineMarkerSpec& m : numbered_) {
                Group g;
                g.first = m.time;
                g.second = m.second;
                for (int k = 0; k < 4; ++k) g.lists[k] = TextList(m.texts[k]);
                groups.push_back(g);
            }
            timeline.Set(4, groups);
        } else {
            IntList times;
            for (const TimelineMarkerSpec& m : numbered_) times.push_back(m.time);
            timeline.Set(4, times);
        }
        out += timeline.Section("PFC0", options_);
        out += WriteSection("MRKT", formats::kCount, {int64_t(extra_timeline_.size())}, options_);
        out += "[TMLM]" + eol;
        for (const TimelineMarkerSpec& m : extra_timeline_) {
            if (v6) {
                // Text is used instead of Section because the entries follow one another under the
                // single TMLM tag.
                Record entry(formats::kTimelineEntry6);
                entry.Set(1, int64_t{m.time}).Set(2, int64_t{m.second});
                for (size_t k = 0; k < 4; ++k) entry.Set(3 + k, TextList(m.texts[k]));
                out += entry.Text(options_);
            } else {
                out += std::to_string(m.time) + eol;
            }
        }
    }

    WriteBins(out, bins_);

    // Video tracks 0 to 6 first (each filter search of a video track ends at
    // the next one), then the "TS" tracks, then the "TA" tracks, then the
    // clips, so that every filter search of a version-6 track finds its end.
    std::vector<const TrackSpec*> order;
    // Owns the empty tracks made below while order points at them. It has to outlive the
    // WriteTrack loop, and it is a deque because a growing vector could move its elements and
    // leave those pointers dangling.
    std::deque<TrackSpec> standard;
    if (standard_tracks_) {
        // With only track 1 described, TRK0 and TRK2 to TRK6 still go out, each with a count of 0.
        for (int32_t i = 0; i <= 6; ++i) {
            const TrackSpec* given = nullptr;
            for (const TrackSpec& t : tracks_) {
                if (t.kind == "TRAK" && t.index == i) given = &t;
            }
            if (given == nullptr) {
                standard.emplace_back();
                standard.back().kind = "TRAK";
                standard.back().index = i;
                given = &standard.back();
            }
            order.push_back(given);
        }
    }
    // A track of a kind outside this list is not written. Within a kind, tracks follow their order
    // of first use, not their index.
    for (const char* kind : {"TRAK", "TRKS", "TRKA"}) {
        for (const TrackSpec& t : tracks_) {
            if (t.kind != kind) continue;
            // These are already in order from the loop above; a TRAK track with index 7 passes and
            // lands after TRK6.
            if (standard_tracks_ && t.kind == "TRAK" && t.index >= 0 && t.index <= 6) continue;
            order.push_back(&t);
        }
    }
    for (const TrackSpec* t : order) WriteTrack(out, *t);

    for (const ClipSpec& c : clips_) out += ClipRecord(c).Section("CLIP", options_);
    // Nothing is added around the raw text, so it has to bring its own tag lines and line ends.
    out += tail_;
    return out;
}

}  // namespace vljw
