// The MLT export's writer, shared by its three parts: the document with its
// profile and tracks (host_mlt.cpp), the producers (host_mlt_producers.cpp),
// and the entries with the transitions that stack and mix them
// (host_mlt_entries.cpp). Only the export includes it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "outputs/host_mlt.h"
#include "outputs/mlt_timing.h"
#include "outputs/text_buffer.h"

namespace zvh {
namespace mlt {

// The groups of tracks, bottom to top in the file: only the first is drawn.
enum Group {
    kVideo = kVideoTracks,
    kHidden = kHiddenTracks,
    kMuted = kMutedTracks,
    kSound = kSoundTracks,
    kGroups = kTrackGroups
};

// The export's text, written through a cursor into room sized beforehand
// (grown by doubling, rarely): no length check and call per piece as a
// std::string append makes, and room that is neither cleared nor copied,
// made ready a chunk at a time ahead of the cursor. Take() gives the text
// its length.
class XmlOut {
public:
    explicit XmlOut(size_t room) { Reserve(room < kSlack ? kSlack : room); }
    XmlOut(const XmlOut&) = delete;
    XmlOut& operator=(const XmlOut&) = delete;

    void append(const char* bytes, size_t n) {
        Need(n);
        std::memcpy(at_, bytes, n);
        at_ += n;
    }
    XmlOut& operator+=(char c) {
        Need(1);
        *at_++ = c;
        return *this;
    }
    XmlOut& operator+=(std::string_view text) {
        append(text.data(), text.size());
        return *this;
    }
    XmlOut& operator+=(const char* text) { return *this += std::string_view(text); }
    // Room for `room` more bytes (not yet made ready).
    void Reserve(size_t room) {
        const size_t used = size();
        if (text_.capacity() < used + room + 1) {
            text_.SetSize(used);
            text_.Reserve(room + kSlack);
            // Moved: only the text itself has been touched.
            ready_ = used;
            at_ = text_.data() + used;
            end_ = at_;
        }
    }
    // Room for n bytes at the cursor, then the cursor put after what was written.
    char* Room(size_t n) {
        Need(n);
        return at_;
    }
    void Advance(char* to) { at_ = to; }
    size_t size() const { return static_cast<size_t>(at_ - text_.data()); }
    const char* data() const { return text_.data(); }
    TextBuffer Take() {
        text_.SetSize(size());
        at_ = end_ = nullptr;
        return std::move(text_);
    }

private:
    static constexpr size_t kSlack = 4096;
    static constexpr size_t kChunk = size_t{1} << 20;
    void Need(size_t n) {
        if (static_cast<size_t>(end_ - at_) < n) Grow(n);
    }
    // The next chunk made ready, after more room where the text has none.
    void Grow(size_t n) {
        Reserve(n);
        const size_t used = size();
        const size_t limit = text_.capacity() - 1;  // the closing NUL's byte kept
        size_t ready = ready_ + kChunk > used + n ? ready_ + kChunk : used + n;
        if (ready > limit) ready = limit;
        text_.Prepare(ready_, ready);
        ready_ = ready;
        end_ = text_.data() + ready;
    }

    TextBuffer text_;
    size_t ready_ = 0;  // bytes made ready from the start
    char* at_ = nullptr;
    char* end_ = nullptr;
};

// XML pieces: numbers as the C locale writes them, escaped texts.
void Int(XmlOut& out, int64_t value);
// The shortest fixed text that reads back as the value; with `point`, never
// without a decimal point.
void Decimal(XmlOut& out, double value, bool point);
// Pixels to a thousandth: enough for any frame size, and short.
void Pixels(XmlOut& out, double value);
void Escaped(XmlOut& out, std::string_view utf8);
// A plug-in text (in the host's code page) as escaped UTF-8.
void Text(XmlOut& out, std::string_view text);
void Property(XmlOut& out, const char* name, std::string_view utf8);
void TextProperty(XmlOut& out, const char* name, std::string_view text);
void IntProperty(XmlOut& out, const char* name, int64_t value);
double AspectOf(const ZvRatio& r, double otherwise);
// Why a probed file cannot be named in the export as it is, or empty: melt
// opens a resource by the bytes the file holds, and an XML file holds UTF-8
// text without control characters only. Such a file stands in the export as
// a placeholder.
std::string Unreachable(const HostState& s, const Item& item);
// "#rrggbb" (opaque) or "0xrrggbbaa" (alpha last).
std::string ColourText(const ZvColor& c, bool alpha);

// A layer as an entry: where it lies, what it shows first, its box.
struct Placed {
    int32_t layer = 0;
    int32_t warp = 0;  // its producer's n, as Producer::warp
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

// What the export needs of an item, found once.
struct ItemFacts {
    bool known = false;
    const FileLookup* lookup = nullptr;
    double rate = 0;          // source frames per second (the timeline's when unknown)
    std::string unreachable;  // why a probed file cannot be named; empty: it can
    mutable bool has_local = false;
    mutable std::string local;  // the resource's path, once a producer is written
};

struct Track {
    std::string id;  // the playlist's
    Group group = kVideo;
    int32_t index = 0;  // within the group
    const char* hide = nullptr;
    bool sounds = false;  // an entry on it is heard
    bool boxed = false;   // an entry on it is drawn into its box
    size_t first = 0;     // its entries: placed_[first, end)
    size_t end = 0;
};

class Exporter {
public:
    Exporter(HostState& s, const Composition& comp);
    TextBuffer Write(const std::string& file_name);

private:
    static bool IsStill(const Item& item) { return item.width > 0 && item.duration.value == 0; }
    // host_mlt_producers.cpp
    int64_t ProducerLength(const Item& item, const ZvRatio& stretch) const;
    double SourceRate(const Item& item);
    const ItemFacts& Facts(const Item& item) const;
    void AssignProducers();
    void WriteProducers(XmlOut& xml) const;
    void WriteProducer(XmlOut& xml, const Item& item, const Producer& p) const;
    void ProducerId(XmlOut& out, size_t index) const;
    static void ProducerId(XmlOut& out, int32_t item, int32_t warp, const std::string& track_id);
    // host_mlt_entries.cpp
    void PlaceLayer(int32_t index);
    bool PlaceSource(const Layer& layer, const Item& item, int32_t index, Placed* p);
    void EntryProperties(XmlOut& out, const Layer& layer) const;
    void WriteEntry(XmlOut& out, const Placed& p, const Track& track) const;
    void WriteTransitions(XmlOut& out) const;
    // host_mlt.cpp
    void WriteProfile(XmlOut& out, const std::string& comp_name) const;
    void PackTracks();
    void WritePlaylists(XmlOut& out);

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
    size_t properties_room_ = 0;  // what the entries' properties may take
    // In stacking order as placed; then by track, each track's entries in
    // time order.
    std::vector<Placed> placed_;
    std::vector<Track> tracks_;  // above the background's, bottom up
    std::vector<Producer> producers_;
    mutable std::vector<ItemFacts> facts_;  // by item id
};

}  // namespace mlt
}  // namespace zvh
