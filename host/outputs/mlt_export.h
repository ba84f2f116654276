// The MLT export's writer, shared by its three parts: the document with its
// profile and tracks (host_mlt.cpp), the producers (host_mlt_producers.cpp),
// and the entries with the transitions that stack and mix them
// (host_mlt_entries.cpp). Only the export includes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "outputs/host_mlt.h"
#include "outputs/mlt_timing.h"

namespace zvh {
namespace mlt {

// The groups of tracks, bottom to top in the file: only the first is drawn.
enum Group { kVideo = 0, kHidden = 1, kMuted = 2, kSound = 3, kGroups = 4 };

// XML pieces: numbers as the C locale writes them, escaped texts.
void Int(std::string& out, int64_t value);
// The shortest fixed text that reads back as the value; with `point`, never
// without a decimal point.
void Decimal(std::string& out, double value, bool point);
// Pixels to a thousandth: enough for any frame size, and short.
void Pixels(std::string& out, double value);
void Escaped(std::string& out, std::string_view utf8);
// A plug-in text (in the host's code page) as escaped UTF-8.
void Text(std::string& out, std::string_view text);
void Property(std::string& out, const char* name, std::string_view utf8);
void TextProperty(std::string& out, const char* name, std::string_view text);
void IntProperty(std::string& out, const char* name, int64_t value);
double AspectOf(const ZvRatio& r, double otherwise);
// "#rrggbb" (opaque) or "0xrrggbbaa" (alpha last).
std::string ColourText(const ZvColor& c, bool alpha);

// A layer as an entry: where it lies, what it shows first, its box.
struct Placed {
    int32_t layer = 0;
    Group group = kVideo;
    int32_t item = 0;
    double speed = 1.0;  // of its producer: 1, or the timewarp's
    int64_t begin = 0;   // output frame
    int64_t count = 0;
    int64_t in = 0;                // the producer's frame at begin
    int64_t length = -1;           // of a file's producer as melt counts it; -1: a colour or still
    bool boxed = false;            // drawn into its box, not fitted by melt
    bool muted = false;            // footage whose sound is off
    bool sounds = false;           // footage whose sound is on
    double box[4] = {0, 0, 0, 0};  // x, y, width, height in output pixels
    int32_t track = 0;             // within its group
    size_t producer = 0;
    size_t text_from = 0;  // its properties in entry_texts_
    size_t text_size = 0;
};

// A producer of an item for one track: melt drops frames of a producer that
// entries of two tracks share, and fails on it outright when its file cannot
// be opened. Its id is "i<item>" (a timewarp's "i<item>w<n>", n counting the
// item's speeds), a dot and the track's playlist id.
struct Producer {
    int32_t item = 0;
    double speed = 1.0;   // 1 for a producer that is not warped
    int32_t warp = 0;     // n of the id; 0: not warped
    size_t track = 0;     // index into Exporter::tracks_
    int64_t length = -1;  // written where an entry asks for more than melt counts
};

struct Track {
    std::string id;  // the playlist's
    Group group = kVideo;
    int32_t index = 0;  // within the group
    const char* hide = nullptr;
    bool sounds = false;  // an entry on it is heard
    bool boxed = false;   // an entry on it is drawn into its box
    size_t first = 0;     // its entries: order_[first, end)
    size_t end = 0;
};

class Exporter {
public:
    Exporter(HostState& s, const Composition& comp);
    std::string Write(const std::string& file_name);

private:
    static bool IsStill(const Item& item) { return item.width > 0 && item.duration.value == 0; }
    // host_mlt_producers.cpp
    int64_t ProducerLength(const Item& item, const ZvRatio& stretch) const;
    double SourceRate(const Item& item) const;
    void AssignProducers();
    void WriteProducers(std::string& xml) const;
    void WriteProducer(std::string& xml, const Item& item, const Producer& p) const;
    void ProducerId(std::string& out, size_t index) const;
    // host_mlt_entries.cpp
    void PlaceLayer(int32_t index);
    bool PlaceSource(const Layer& layer, const Item& item, int32_t index, Placed* p);
    void EntryProperties(std::string& out, const Layer& layer) const;
    void WriteEntry(std::string& out, const Placed& p, bool mute) const;
    void WriteTransitions(std::string& out) const;
    // host_mlt.cpp
    void WriteProfile(std::string& out, const std::string& comp_name) const;
    void PackTracks();
    void WritePlaylists(std::string& out);

    void Note(std::vector<ExportNote>& list, int32_t layer, std::string what) {
        list.push_back(ExportNote{layer, std::move(what)});
    }

    HostState& s_;
    const Composition& comp_;
    ExportRecord& record_;
    double fps_ = 0;
    int64_t frames_ = 0;
    double comp_aspect_ = 1;
    std::string missing_colour_;
    std::string entry_texts_;  // every entry's properties, in stacking order
    std::vector<Placed> placed_;
    std::vector<size_t> order_;  // placed_ by track, each track's entries in time order
    std::vector<Track> tracks_;  // above the background's, bottom up
    std::vector<Producer> producers_;
};

}  // namespace mlt
}  // namespace zvh
