// Whole project files of version 5 (header version 5 or 6) and version 6
// (header version 7), built from a few lines of description:
//
//     vljw::ProjectBuilder p(5);
//     p.Settings(600, 720, 480, 30);
//     auto& f = p.AddFile(1, "AVI ", 1);  f.file_name = "C:\\clip.avi";
//     auto& c = p.AddClip(10, 1);          c.in_point = 0; c.out_point = 300;
//     p.AddBinItem(10, "clip");
//     p.Track("TRAK", 1).clips.push_back({10, 0, 300});
//     std::string text = p.Build();
//
// Sections are written in an order that the loader reads back whole:
// header, settings, files with their names and data, clips, clip marker
// lists, timeline markers, the bin tree, the tracks.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "record_writer.h"

namespace vljw {

// The record descriptions the builder writes.
namespace formats {
constexpr const char* kHeader = "TLLT";
constexpr const char* kProjectSettings = "LLYLLLLLLLCLL";
constexpr const char* kVideoSettings = "LYLLLLLLLCLLLL[256]";
constexpr const char* kFileData = "RL6S4C5LC6LC[32]C[32]C[256]";
constexpr const char* kName256 = "C[256]";
constexpr const char* kName32 = "C[32]";
constexpr const char* kCount = "S";
constexpr const char* kClipId = "L";
constexpr const char* kFile5 = "SB[16]LC[1]C[1]CLIZC[32]";
constexpr const char* kFile6 = "SB[16]LC[1]C[1]CLIZC[32]L";
constexpr const char* kProjItem5 = "LLS3MCCPWOHRC[256]C[256]C[256]C[256]R[16]S[16]S2L[3]";
constexpr const char* kProjItem6 = "LLS3MCCPWOHRC[256]C[256]C[256]C[256]R[16]S[16]S2LSCC[256]";
constexpr const char* kTrackClip5 = "LSL2WWL2S5P[4]C8C3S3LP3WWOOLWLS2C3W";
constexpr const char* kTrackClip6 = "LSL2WWL2S5P[4]C8C3S3LP3WWOOLWLS2C3WSC3L2";
constexpr const char* kClip5 = "LLLL2LSS5FL[12]L5L2CC[14]LC[32]LSWWL";
constexpr const char* kClip6 = "LLLL2LSS5FL[12]L5L4CC[14]LC[32]LSWWL";
constexpr const char* kTimeline5 = "L3L[10]L7S5C6S7C4IS6B[6]B[8]";
constexpr const char* kTimeline6 = "L3N[10]L7S5C6S7C4IS6B[6]B[8]";
constexpr const char* kTimelineEntry6 = "LLMMMM";
}  // namespace formats

struct FileSpec {
    int32_t id = 0;              // field 1 (16-bit)
    std::string type = "AVI ";   // field 3, a four-character code
    int32_t kind = 1;            // field 8
    std::string volume_name;     // VNAM (not written for "PWIN" projects)
    std::string file_name;       // FNAM
    std::string module_name;     // MNAM, written instead of the names for plug-in module types
    Rect frame{0, 0, 720, 480};  // FDAT field 1
    std::string title;           // field 10
    std::array<uint8_t, 16> type_data{};  // field 2
    bool sequence = false;                // field 6
    int32_t colour_limit = 0;             // field 7
    std::string char4, char5;             // fields 4 and 5 (one character each)
    bool write_fdat = true;
};

struct ClipSpec {
    int32_t clip_id = 0;                    // field 6
    int32_t file_id = 0;                    // field 7
    double rate = 100.0;                    // field 13, percent
    int32_t direction = 0;                  // low byte of field 10
    int32_t in_point = -1, out_point = -1;  // field 14, elements 1 and 2
    std::array<int32_t, 10> markers{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};  // elements 3 to 12
    bool source_range = false;       // fields 2 and 3 not 0
    int32_t duration = -1;           // v5 field 17, v6 field 19
    int32_t scale = 30;              // v5 18, v6 20
    int32_t out_adjust = 0;          // v5 19, v6 21
    int32_t layer_test = 0;          // v5 20, v6 22
    int32_t footage_test = 0;        // v5 21, v6 23
    int32_t aspect_lock = 0;         // v5 22, v6 24
    std::string title;               // v5 25, v6 27
    int32_t extra_marker_count = 0;  // v5 27, v6 29
};

struct ClipMarkerListSpec {
    int32_t clip_id = 0;
    std::vector<int32_t> times;
    int32_t count_override = -1;  // when >= 0, the MRKC count written instead of times.size()
    bool write_clpm = true;
};

// A timeline marker of version 6 (four texts) or version 5 (time only).
struct TimelineMarkerSpec {
    int32_t time = -1;
    int32_t second = 0;
    std::array<std::string, 4> texts;
};

struct BinItemSpec {
    int32_t clip_id = 0;                // 0 for a folder
    int32_t folder_mark = 0;            // 1 or more with clip_id 0: a folder
    std::string name;                   // field 12; empty: no handle
    std::vector<std::string> strings;   // field 6
    std::vector<BinItemSpec> children;  // a folder's items
};

struct TrackClipSpec {
    int32_t clip_id = 0;
    int32_t start = 0;
    int32_t end = 0;
    // Text written right after this clip's section: the place of a version-6
    // clip's video filter sections ("[RBPT]", "[VFID]", "[ZVSK]", "[ZVSD]").
    std::string extra_sections;
};

struct TrackSpec {
    std::string kind = "TRAK";  // "TRAK", "TRKA" or "TRKS"
    int32_t index = 0;
    std::vector<TrackClipSpec> clips;
    int32_t count_override = -1;  // when >= 0, the clip count written
};

// The tag name of a track: "TRK", "TA" or "TS" and the index.
std::string TrackTagName(const std::string& kind, int32_t index);

class ProjectBuilder {
public:
    // file_version 5 writes header version 5 (or 6 via SetHeaderVersion), 6 writes 7.
    explicit ProjectBuilder(int file_version, std::string platform = "PWIN");

    ProjectBuilder& SetHeaderVersion(int32_t version) {
        header_version_ = version;
        return *this;
    }
    ProjectBuilder& Settings(int32_t timebase, int32_t width, int32_t height, int32_t frame_rate);
    ProjectBuilder& SetOptions(const WriteOptions& options) {
        options_ = options;
        return *this;
    }
    // Without the standard tracks only the tracks asked for are written.
    ProjectBuilder& StandardTracks(bool on) {
        standard_tracks_ = on;
        return *this;
    }

    FileSpec& AddFile(int32_t id, const std::string& type, int32_t kind);
    ClipSpec& AddClip(int32_t clip_id, int32_t file_id);
    ClipMarkerListSpec& AddClipMarkers(int32_t clip_id, std::vector<int32_t> times);
    // The ten numbered timeline markers (written when any is set, or when
    // WriteTimeline(true)) and the extra ones.
    std::array<TimelineMarkerSpec, 10>& NumberedTimelineMarkers() { return numbered_; }
    TimelineMarkerSpec& AddTimelineMarker(int32_t time);
    ProjectBuilder& WriteTimeline(bool on) {
        write_timeline_ = on;
        return *this;
    }
    BinItemSpec& AddBinItem(int32_t clip_id, const std::string& name);
    BinItemSpec& AddFolder(const std::string& name);
    // The track of that kind and index, made on first use, in order of use.
    TrackSpec& Track(const std::string& kind, int32_t index);
    // Raw text written at the very end (hostile fixtures, extra sections).
    ProjectBuilder& AppendRaw(const std::string& text) {
        tail_ += text;
        return *this;
    }

    std::string Build() const;

    // The single records, for tests that need one section.
    Record FileRecord(const FileSpec& f) const;
    Record ClipRecord(const ClipSpec& c) const;
    Record TrackClipRecord(const TrackClipSpec& t) const;
    Record ProjItemRecord(const BinItemSpec& b) const;

    int file_version() const { return version_; }

private:
    template <typename List>
    void WriteBins(std::string& out, const List& items) const;
    void WriteTrack(std::string& out, const TrackSpec& track) const;
    std::string Eol() const { return LineEndText(options_.line_end); }

    int version_;
    int32_t header_version_;
    std::string platform_;
    int32_t timebase_ = 600, width_ = 720, height_ = 480, frame_rate_ = 30;
    WriteOptions options_;
    bool standard_tracks_ = true;
    bool write_timeline_ = false;
    std::deque<FileSpec> files_;
    std::deque<ClipSpec> clips_;
    std::deque<ClipMarkerListSpec> clip_markers_;
    std::array<TimelineMarkerSpec, 10> numbered_;
    std::deque<TimelineMarkerSpec> extra_timeline_;
    std::deque<BinItemSpec> bins_;
    std::deque<TrackSpec> tracks_;
    std::string tail_;
};

}  // namespace vljw
