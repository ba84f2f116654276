// The MLT export of the host composition: the document, its profile and its
// tracks. MLT counts in output frames with inclusive in and out points, plays
// the last top-level element of the file and stacks tracks through
// transitions applied in document order; the mapping follows from that and
// is described in the README. The producers and the entries with their
// transitions are written by host_mlt_producers.cpp and host_mlt_entries.cpp.
#include "outputs/host_mlt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "outputs/host_document.h"
#include "outputs/mlt_export.h"
#include "outputs/xml_text.h"
#include "text/host_text.h"

namespace zvh {
namespace mlt {

void Int(XmlOut& out, int64_t value) {
    char* at = out.Room(24);
    out.Advance(std::to_chars(at, at + 24, value).ptr);
}

void Decimal(XmlOut& out, double value, bool point) {
    // Room for any double in fixed notation (309 digits before the point at
    // most) and the point added.
    constexpr size_t kRoom = 400;
    char* at = out.Room(kRoom + 2);
    char* end = std::to_chars(at, at + kRoom, value, std::chars_format::fixed).ptr;
    if (point && std::find(at, end, '.') == end) {
        *end++ = '.';
        *end++ = '0';
    }
    out.Advance(end);
}

void Pixels(XmlOut& out, double value) {
    double rounded = std::round(value * 1000.0) / 1000.0;
    if (rounded == 0) rounded = 0;  // no "-0"
    Decimal(out, rounded, false);
}

// Kept whole: the control characters that XML 1.0 cannot hold become U+FFFD.
void Escaped(XmlOut& out, std::string_view utf8) {
    AppendXmlEscaped(out, utf8, XmlControls::kAsReferences);
}

namespace {

// ASCII is the same in every code page the host offers, so only a text with
// other bytes needs converting.
bool Ascii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

std::pair<int64_t, int64_t> Reduced(int64_t num, int64_t den) {
    const int64_t g = std::gcd(num, den);
    return g == 0 ? std::pair<int64_t, int64_t>{num, den}
                  : std::pair<int64_t, int64_t>{num / g, den / g};
}

int ColourByte(double c) {
    if (!(c > 0)) return 0;
    if (c >= 1) return 255;
    return static_cast<int>(std::floor(c * 255.0 + 0.5));
}

}  // namespace

void Text(XmlOut& out, std::string_view text) {
    if (Ascii(text)) {
        Escaped(out, text);
    } else {
        Escaped(out, HostTextToUtf8(text));
    }
}

void Property(XmlOut& out, const char* name, std::string_view utf8) {
    out += "<property name=\"";
    out += name;
    out += "\">";
    Escaped(out, utf8);
    out += "</property>";
}

void TextProperty(XmlOut& out, const char* name, std::string_view text) {
    out += "<property name=\"";
    out += name;
    out += "\">";
    Text(out, text);
    out += "</property>";
}

void IntProperty(XmlOut& out, const char* name, int64_t value) {
    out += "<property name=\"";
    out += name;
    out += "\">";
    Int(out, value);
    out += "</property>";
}

double AspectOf(const ZvRatio& r, double otherwise) {
    return r.den == 0 || r.num <= 0 ? otherwise
                                    : static_cast<double>(r.num) / static_cast<double>(r.den);
}

std::string ColourText(const ZvColor& c, bool alpha) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out = alpha ? "0x" : "#";
    const double parts[4] = {c.red, c.green, c.blue, c.alpha};
    for (int i = 0; i < (alpha ? 4 : 3); ++i) {
        const int byte = ColourByte(parts[i]);
        out += kDigits[(byte >> 4) & 15];
        out += kDigits[byte & 15];
    }
    return out;
}

Exporter::Exporter(HostState& s, const Composition& comp)
    : s_(s), comp_(comp), record_(s.exported) {
    fps_ = AspectOf(comp.frame_rate, 0.0);
    // The host's last frame is the last that starts before the end.
    const double duration = comp.duration.scale == 0 ? 0.0
                                                     : static_cast<double>(comp.duration.value) /
                                                           comp.duration.scale * fps_;
    frames_ = fps_ > 0 ? std::max<int64_t>(FrameAtOrAfter(duration), 0) : 0;
    comp_aspect_ = AspectOf(comp.pixel_aspect, 1.0);
    const ZvColor& bg = comp.background;
    // Magenta says "missing" unless the background is about that colour.
    const bool magenta_bg = bg.red > 0.75 && bg.green < 0.25 && bg.blue > 0.75;
    missing_colour_ = magenta_bg ? "0x00ffffff" : "0xff00ffff";
}

void Exporter::WriteProfile(XmlOut& out, const std::string& comp_name) const {
    const auto rate = Reduced(comp_.frame_rate.num, comp_.frame_rate.den);
    auto sar = Reduced(comp_.pixel_aspect.num, comp_.pixel_aspect.den);
    if (sar.first <= 0 || sar.second <= 0) sar = {1, 1};
    const auto dar = Reduced(static_cast<int64_t>(comp_.width) * sar.first,
                             static_cast<int64_t>(comp_.height) * sar.second);
    out += "  <profile description=\"";
    Escaped(out, comp_name);
    out += "\" width=\"";
    Int(out, comp_.width);
    out += "\" height=\"";
    Int(out, comp_.height);
    out += "\" frame_rate_num=\"";
    Int(out, rate.first);
    out += "\" frame_rate_den=\"";
    Int(out, rate.second);
    out += "\" sample_aspect_num=\"";
    Int(out, sar.first);
    out += "\" sample_aspect_den=\"";
    Int(out, sar.second);
    out += "\" display_aspect_num=\"";
    Int(out, dar.first);
    out += "\" display_aspect_den=\"";
    Int(out, dar.second);
    out += "\" progressive=\"1\" colorspace=\"601\"/>\n";
}

// Each group packed apart, the stacking order kept within it; then every
// track's entries in time order, and what each track needs of its
// transitions.
void Exporter::PackTracks() {
    static constexpr const char* kPrefix[kGroups] = {"v", "h", "m", "a"};
    static constexpr const char* kHide[kGroups] = {nullptr, "video", "both", "video"};
    std::vector<int32_t> counts(kGroups, 0);
    // The members of each group in stacking order, found in one walk.
    std::vector<size_t> members[kGroups];
    for (size_t i = 0; i < placed_.size(); ++i)
        members[static_cast<size_t>(placed_[i].group)].push_back(i);
    std::vector<TrackSpan> spans;
    for (int g = 0; g < kGroups; ++g) {
        const std::vector<size_t>& mine = members[static_cast<size_t>(g)];
        spans.clear();
        spans.reserve(mine.size());
        for (const size_t i : mine) spans.push_back(TrackSpan{placed_[i].begin, placed_[i].count});
        const std::vector<int32_t> tracks = zvh::PackTracks(spans);
        for (size_t m = 0; m < mine.size(); ++m) {
            placed_[mine[m]].track = tracks[m];
            counts[static_cast<size_t>(g)] =
                std::max(counts[static_cast<size_t>(g)], tracks[m] + 1);
        }
    }
    // Track by track, each track's entries in time order. Every entry has a
    // frame at least and a track's entries do not overlap, so no two share a
    // beginning: bucketed by track in stacking order, a track's entries are
    // mostly in time order already and sorted only where they are not.
    size_t total = 0;
    for (int g = 0; g < kGroups; ++g) {
        for (int32_t t = 0; t < counts[static_cast<size_t>(g)]; ++t) {
            Track track;
            track.id = kPrefix[g] + std::to_string(t + 1);
            track.group = static_cast<Group>(g);
            track.index = t;
            track.hide = kHide[g];
            tracks_.push_back(std::move(track));
        }
    }
    std::vector<size_t> group_first(kGroups + 1, 0);  // the groups' first tracks in tracks_
    for (int g = 0; g < kGroups; ++g)
        group_first[static_cast<size_t>(g) + 1] =
            group_first[static_cast<size_t>(g)] +
            static_cast<size_t>(counts[static_cast<size_t>(g)]);
    for (const Placed& p : placed_)
        ++tracks_[group_first[static_cast<size_t>(p.group)] + static_cast<size_t>(p.track)].end;
    for (Track& track : tracks_) {
        track.first = total;
        total += track.end;
        track.end = track.first;
    }
    // Each entry's beginning beside its index, so that a track's order is
    // checked and sorted without reaching into the entries.
    struct Keyed {
        int64_t begin;
        size_t index;
    };
    std::vector<Keyed> keyed(placed_.size());
    for (int g = 0; g < kGroups; ++g) {
        for (const size_t i : members[static_cast<size_t>(g)]) {
            const Placed& p = placed_[i];
            Track& track =
                tracks_[group_first[static_cast<size_t>(g)] + static_cast<size_t>(p.track)];
            keyed[track.end++] = Keyed{p.begin, i};
            track.sounds = track.sounds || p.sounds;
            track.boxed = track.boxed || p.boxed;
        }
    }
    const auto earlier = [](const Keyed& a, const Keyed& b) { return a.begin < b.begin; };
    for (Track& track : tracks_) {
        const auto from = keyed.begin() + static_cast<std::ptrdiff_t>(track.first);
        const auto to = keyed.begin() + static_cast<std::ptrdiff_t>(track.end);
        if (!std::is_sorted(from, to, earlier)) std::sort(from, to, earlier);
        // A video track with nothing to be heard is silent in melt too.
        if (track.group == kVideo && !track.sounds) track.hide = "audio";
    }
    // The entries moved into that order once: every later walk (producers,
    // playlists, boxes) reads them one after the other.
    constexpr size_t kAhead = 8;
    std::vector<Placed> ordered;
    ordered.reserve(placed_.size());
    for (size_t k = 0; k < keyed.size(); ++k) {
        if (k + kAhead < keyed.size()) __builtin_prefetch(&placed_[keyed[k + kAhead].index]);
        ordered.push_back(placed_[keyed[k].index]);
    }
    placed_.swap(ordered);
    record_.video_tracks = counts[kVideo];
    record_.other_tracks = static_cast<int32_t>(tracks_.size()) - record_.video_tracks;
}

void Exporter::WritePlaylists(XmlOut& out) {
    out += "  <playlist id=\"background_track\">";
    if (frames_ > 0) {
        out += "<entry producer=\"background\" in=\"0\" out=\"";
        Int(out, frames_ - 1);
        out += "\"/>";
    }
    out += "</playlist>\n";
    constexpr size_t kAhead = 8;
    for (const Track& track : tracks_) {
        out += "  <playlist id=\"";
        out += track.id;
        out += "\">";
        int64_t at = 0;
        for (size_t next = track.first; next < track.end; ++next) {
            // The layers lie in stacking order: the one of an entry a few
            // ahead is fetched first.
            if (next + kAhead < placed_.size()) {
                const char* ahead = reinterpret_cast<const char*>(
                    &s_.layers[static_cast<size_t>(placed_[next + kAhead].layer)]);
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + 64);
                __builtin_prefetch(ahead + 128);
            }
            const Placed& p = placed_[next];
            if (p.begin > at) {
                out += "<blank length=\"";
                Int(out, p.begin - at);
                out += "\"/>";
            }
            WriteEntry(out, p, track);
            at = p.begin + p.count;
            ++record_.entries;
        }
        out += "</playlist>\n";
    }
}

TextBuffer Exporter::Write(const std::string& file_name) {
    record_ = ExportRecord{};
    record_.made = true;
    record_.file = file_name;
    record_.composition = comp_.item;
    // About 360 bytes a layer, 150 to 170 of them its entry's properties:
    // the text's room is set once the layers are placed.
    XmlOut out(4096);
    out +=
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<mlt LC_NUMERIC=\"C\" version=\"7.12.0\" "
        "title=\"";
    const std::string comp_name =
        HostTextToUtf8(s_.items[static_cast<size_t>(comp_.item - 1)].name);
    Escaped(out, comp_name);
    out += "\" producer=\"main\">\n";
    WriteProfile(out, comp_name);

    // The background under everything for the whole duration: melt shows
    // white where no track has a frame, and a transition's opacity is lost
    // where the bottom track has ended.
    out += "  <producer id=\"background\">";
    Property(out, "mlt_service", "color");
    Property(out, "resource", ColourText(comp_.background, false));
    IntProperty(out, "length", std::max<int64_t>(frames_, 1));
    out += "</producer>\n";
    placed_.reserve(comp_.layers.size());
    if (facts_.empty()) facts_.resize(s_.items.size() + 1);
    // Bottom of the stack first. The layers' sources lie anywhere in the
    // item table: each is fetched a few layers ahead, so that its memory is
    // there when its layer is placed.
    constexpr size_t kAhead = 8;
    const std::vector<int32_t>& stack = comp_.layers;
    const auto fetch = [](const void* at, size_t bytes) {
        for (size_t line = 0; line < bytes; line += 64)
            __builtin_prefetch(static_cast<const char*>(at) + line);
    };
    for (size_t i = 0; i < stack.size(); ++i) {
        // A layer two steps ahead (the table keeps few layers per block, so
        // the next one is not where the processor looks), and the source
        // of the one a step ahead.
        if (i + 2 * kAhead < stack.size())
            fetch(&s_.layers[static_cast<size_t>(stack[i + 2 * kAhead])], sizeof(Layer));
        if (i + kAhead < stack.size()) {
            const int32_t source = s_.layers[static_cast<size_t>(stack[i + kAhead])].source;
            if (source >= 1 && static_cast<size_t>(source) <= s_.items.size()) {
                fetch(&s_.items[static_cast<size_t>(source - 1)], sizeof(Item));
                __builtin_prefetch(&facts_[static_cast<size_t>(source)]);
            }
        }
        PlaceLayer(stack[i]);
    }

    PackTracks();
    AssignProducers();
    // The room for the rest, from what it holds: a producer about 200 bytes
    // and its item's name and path (the path twice at most), an entry and
    // the blank before it about 100, a key of a track's boxes under 64. Too
    // little costs a copy of the whole text, too much only untouched room.
    size_t room = properties_room_ + 4096 + 64 * tracks_.size() + (112 + 64) * placed_.size();
    for (const Producer& p : producers_) {
        const Item& item = s_.items[static_cast<size_t>(p.item - 1)];
        room += 224 + item.name.size() + 2 * item.path.size();
    }
    out.Reserve(room);
    WriteProducers(out);
    WritePlaylists(out);

    // The tractor last: melt plays the last top-level element.
    out += "  <tractor id=\"main\">";
    Property(out, "zvhost:composition", comp_name);
    IntProperty(out, "zvhost:item", comp_.item);
    out += "\n    <multitrack>\n      <track producer=\"background_track\"/>\n";
    for (const Track& track : tracks_) {
        out += "      <track producer=\"";
        out += track.id;
        out += '"';
        if (track.hide != nullptr) {
            out += " hide=\"";
            out += track.hide;
            out += '"';
        }
        out += "/>\n";
    }
    out += "    </multitrack>\n";
    WriteTransitions(out);
    out += "  </tractor>\n</mlt>\n";
    return out.Take();
}

}  // namespace mlt

bool MltDocument(HostState& s, const std::string& file_name, TextBuffer* out) {
    if (s.comps.empty()) return false;
    mlt::Exporter exporter(s, s.comps.front());
    out->Clear();  // the last export's room given back before the next is written
    *out = exporter.Write(file_name);
    return true;
}

}  // namespace zvh
