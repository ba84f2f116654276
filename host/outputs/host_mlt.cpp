// The MLT export of the host composition. MLT counts in output frames with
// inclusive in and out points, plays the last top-level element of the file
// and stacks tracks through transitions applied in document order; the
// mapping below follows from that and is described in the README.
#include "outputs/host_mlt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "outputs/host_document.h"
#include "outputs/xml_text.h"
#include "text/host_text.h"

namespace zvh {
namespace {

// The groups of tracks, bottom to top in the file: only the first is drawn.
enum Group {
    kVideo = kVideoTracks,
    kHidden = kHiddenTracks,
    kMuted = kMutedTracks,
    kSound = kSoundTracks,
    kGroups = kTrackGroups
};
constexpr const char* kTrackPrefix[kGroups] = {"v", "h", "m", "a"};
constexpr const char* kTrackHide[kGroups] = {nullptr, "video", "both", "video"};

// The export's text, written through a cursor into room sized beforehand
// (grown by doubling, rarely): no length check and call per piece as a
// std::string append makes. Take() gives the text its length.
class XmlOut {
public:
    explicit XmlOut(size_t room) {
        text_.resize(room < kSlack ? kSlack : room);
        at_ = text_.data();
        end_ = at_ + text_.size();
    }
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
    void Reserve(size_t room) {
        if (room > text_.size()) Grow(room - size());
    }
    // Room for n bytes at the cursor, then the cursor put after what was written.
    char* Room(size_t n) {
        Need(n);
        return at_;
    }
    void Advance(char* to) { at_ = to; }
    size_t size() const { return static_cast<size_t>(at_ - text_.data()); }
    const char* data() const { return text_.data(); }
    std::string Take() {
        text_.resize(size());
        at_ = end_ = nullptr;
        return std::move(text_);
    }

private:
    static constexpr size_t kSlack = 4096;
    void Need(size_t n) {
        if (static_cast<size_t>(end_ - at_) < n) Grow(n);
    }
    void Grow(size_t n) {
        const size_t used = size();
        text_.resize(2 * text_.size() > used + n + kSlack ? 2 * text_.size() : used + n + kSlack);
        at_ = text_.data() + used;
        end_ = text_.data() + text_.size();
    }

    std::string text_;
    char* at_ = nullptr;
    char* end_ = nullptr;
};

void Int(XmlOut& out, int64_t value) {
    char* at = out.Room(24);
    out.Advance(std::to_chars(at, at + 24, value).ptr);
}

void Int(std::string& out, int64_t value) {
    char text[24];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    out.append(text, r.ptr);
}

// A number with a decimal point whatever the locale: the shortest fixed text
// that reads back as the value.
void Decimal(std::string& out, double value, bool point) {
    char text[64];
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    const std::string_view written(text, static_cast<size_t>(r.ptr - text));
    out += written;
    if (point && written.find('.') == std::string_view::npos) out += ".0";
}

// Pixels to a thousandth: enough for any frame size, and short.
void Pixels(std::string& out, double value) {
    double rounded = std::round(value * 1000.0) / 1000.0;
    if (rounded == 0) rounded = 0;  // no "-0"
    Decimal(out, rounded, false);
}

// XML text and attribute values, kept whole: the control characters that
// XML 1.0 cannot hold become U+FFFD.
void Escaped(XmlOut& out, std::string_view utf8) {
    AppendXmlEscaped(out, utf8, XmlControls::kAsReferences);
}

// ASCII is the same in every code page the host offers, so only a text with
// other bytes needs converting.
bool Ascii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// A plug-in text as UTF-8, escaped; ASCII escaped straight from the text.
void Text(XmlOut& out, std::string_view text) {
    if (Ascii(text)) {
        Escaped(out, text);
    } else {
        Escaped(out, HostTextToUtf8(text));
    }
}

// melt resolves a relative resource against the XML file's folder; a probed
// file found under a relative root is named from the working folder instead.
std::string AbsoluteLocal(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return LocalTextAsUtf8(error ? path : absolute.string());
}

void Property(XmlOut& out, const char* name, std::string_view utf8) {
    out += "<property name=\"";
    out += name;
    out += "\">";
    Escaped(out, utf8);
    out += "</property>";
}

// A property whose value is a plug-in text.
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

// The nearest whole frame, halves up; held inside what a frame count can be
// (a 32-bit time stretched 2^31 times still fits), and 0 for no number.
int64_t Nearest(double frames) {
    constexpr double kLimit = 4e18;
    if (std::isnan(frames)) return 0;
    return static_cast<int64_t>(std::floor(std::clamp(frames, -kLimit, kLimit) + 0.5));
}

double Frames(const ZvTime& t, double fps) {
    return t.scale == 0 ? 0.0 : static_cast<double>(t.value) / static_cast<double>(t.scale) * fps;
}

bool WholeFrame(double frames) { return std::fabs(frames - std::round(frames)) < 1e-6; }

int ColourByte(double c) {
    if (!(c > 0)) return 0;
    if (c >= 1) return 255;
    return static_cast<int>(std::floor(c * 255.0 + 0.5));
}

void Hex(std::string& out, int byte) {
    static const char kDigits[] = "0123456789abcdef";
    out += kDigits[(byte >> 4) & 15];
    out += kDigits[byte & 15];
}

// "#rrggbb" (opaque) or "0xrrggbbaa" (alpha last).
std::string ColourText(const ZvColor& c, bool alpha) {
    std::string out = alpha ? "0x" : "#";
    Hex(out, ColourByte(c.red));
    Hex(out, ColourByte(c.green));
    Hex(out, ColourByte(c.blue));
    if (alpha) Hex(out, ColourByte(c.alpha));
    return out;
}

std::pair<int64_t, int64_t> Reduced(int64_t num, int64_t den) {
    const int64_t g = std::gcd(num, den);
    return g == 0 ? std::pair<int64_t, int64_t>{num, den}
                  : std::pair<int64_t, int64_t>{num / g, den / g};
}

double AspectOf(const ZvRatio& r, double otherwise) {
    return r.den == 0 || r.num <= 0 ? otherwise
                                    : static_cast<double>(r.num) / static_cast<double>(r.den);
}

struct Placed {
    int32_t layer = 0;
    Group group = kVideo;
    size_t producer = 0;
    int64_t begin = 0;  // output frame
    int64_t count = 0;
    int64_t in = 0;  // the producer's frame at begin
    bool boxed = false;
    double box[4] = {0, 0, 0, 0};  // x, y, width, height in output pixels
    int32_t track = 0;
    size_t text_from = 0;  // its properties in entry_texts_
    size_t text_size = 0;
};

// A producer of the file: its id is "i<item>", or "i<item>s<index>" for a
// stretched one.
struct Producer {
    int32_t item = 0;
    double speed = 1.0;   // 1 for a producer that is not warped
    int64_t length = -1;  // output frames it holds; -1: as many as asked
    int32_t next = -1;    // the item's producer at another speed
};

class Exporter {
public:
    Exporter(HostState& s, const Composition& comp) : s_(s), comp_(comp), record_(s.exported) {
        fps_ = AspectOf(comp.frame_rate, 0.0);
        frames_ = fps_ > 0 ? std::max<int64_t>(Nearest(Frames(comp.duration, fps_)), 0) : 0;
        comp_aspect_ = AspectOf(comp.pixel_aspect, 1.0);
        const ZvColor& bg = comp.background;
        // Magenta says "missing" unless the background is about that colour.
        const bool magenta_bg = bg.red > 0.75 && bg.green < 0.25 && bg.blue > 0.75;
        missing_colour_ = magenta_bg ? "0x00ffffff" : "0xff00ffff";
        first_producer_.assign(s.items.size() + 1, -1);
    }

    std::string Write(const std::string& file_name);

private:
    static bool IsStill(const Item& item) { return item.width > 0 && item.duration.value == 0; }
    size_t ProducerFor(const Item& item, double speed);
    void WriteProducers(XmlOut& xml) const;
    void WriteProducer(XmlOut& xml, const Item& item, size_t index) const;
    void PlaceLayer(int32_t index);
    void Note(std::vector<ExportNote>& list, int32_t layer, std::string what) {
        list.push_back(ExportNote{layer, std::move(what)});
    }
    void ProducerId(XmlOut& out, size_t index) const {
        const Producer& p = producers_[index];
        out += 'i';
        Int(out, p.item);
        if (p.speed != 1.0) {
            out += 's';
            Int(out, static_cast<int64_t>(index));
        }
    }
    void WriteEntry(XmlOut& out, const Placed& p) const;
    void EntryProperties(XmlOut& out, const Layer& layer) const;

    HostState& s_;
    const Composition& comp_;
    ExportRecord& record_;
    double fps_ = 0;
    int64_t frames_ = 0;
    double comp_aspect_ = 1;
    std::string missing_colour_;
    std::vector<Producer> producers_;
    std::vector<int32_t> first_producer_;  // by item id; -1: none yet
    XmlOut entry_texts_{0};                // every entry's properties, in stacking order
    std::vector<Placed> placed_;
};

// One producer per item, and per speed for stretched footage; written once,
// when first used.
size_t Exporter::ProducerFor(const Item& item, double speed) {
    // Colours and stills (footage with a picture and no duration, as the
    // host gives a still) have one producer, whatever the speed.
    const bool single = item.kind != ItemKind::kFootage || IsStill(item);
    if (single) speed = 1.0;
    // The item's producers, in a chain from first_producer_; last: the one
    // whose next the new producer becomes (-1: the item has none yet).
    int32_t last = -1;
    for (int32_t at = first_producer_[static_cast<size_t>(item.id)]; at >= 0;
         at = producers_[static_cast<size_t>(at)].next) {
        if (producers_[static_cast<size_t>(at)].speed == speed) return static_cast<size_t>(at);
        last = at;
    }
    Producer p;
    p.item = item.id;
    p.speed = speed;
    if (!single) {
        const int64_t source_frames = Nearest(Frames(item.duration, fps_));
        p.length = speed == 1.0 ? source_frames
                                : Nearest(static_cast<double>(source_frames) / std::fabs(speed));
    }
    producers_.push_back(p);
    const auto index = static_cast<int32_t>(producers_.size() - 1);
    if (last < 0) {
        first_producer_[static_cast<size_t>(item.id)] = index;
    } else {
        producers_[static_cast<size_t>(last)].next = index;
    }
    return producers_.size() - 1;
}

// Every producer, item by item: the items are walked in the order they lie
// in memory.
void Exporter::WriteProducers(XmlOut& xml) const {
    for (size_t id = 1; id < first_producer_.size(); ++id) {
        for (int32_t index = first_producer_[id]; index >= 0;
             index = producers_[static_cast<size_t>(index)].next) {
            WriteProducer(xml, s_.items[id - 1], static_cast<size_t>(index));
        }
    }
}

void Exporter::WriteProducer(XmlOut& xml, const Item& item, size_t index) const {
    const Producer& p = producers_[index];
    const bool still = item.kind == ItemKind::kFootage && IsStill(item);
    xml += "  <producer id=\"";
    ProducerId(xml, index);
    xml += "\">";
    const int64_t hold = std::max<int64_t>(frames_, 1);
    bool path_differs = false;
    if (item.kind != ItemKind::kFootage) {
        Property(xml, "mlt_service", "color");
        Property(xml, "resource",
                 item.kind == ItemKind::kSolid ? ColourText(item.color, true) : missing_colour_);
        IntProperty(xml, "length", hold);
    } else {
        const FileLookup* lookup = LookupOf(s_, item);
        const bool probed =
            lookup != nullptr && !lookup->from_manifest && !lookup->trace.file.empty();
        const std::string local =
            probed ? AbsoluteLocal(lookup->trace.file) : HostTextToUtf8(item.path);
        path_differs = probed;
        if (p.speed != 1.0) {
            Property(xml, "mlt_service", "timewarp");
            std::string resource;
            Decimal(resource, p.speed, true);
            resource += ":";
            resource += local;
            Property(xml, "resource", resource);
        } else {
            Property(xml, "resource", local);
        }
        if (still) IntProperty(xml, "length", hold);
    }
    IntProperty(xml, "zvhost:item", item.id);
    TextProperty(xml, "zvhost:name", item.name);
    // The path the project names, where the resource does not already say it.
    // A placeholder stands for the file the plug-in asked for: its request
    // holds the whole path, the placeholder itself often only the name.
    if (item.kind == ItemKind::kPlaceholder) {
        const FileLookup* request = LookupOf(s_, item);
        TextProperty(xml, "zvhost:path", request != nullptr ? request->path : item.path);
    } else if (path_differs) {
        TextProperty(xml, "zvhost:path", item.path);
    }
    if (item.kind == ItemKind::kPlaceholder) Property(xml, "zvhost:placeholder", "1");
    xml += "</producer>\n";
}

// Where the host puts the layer, in whole output frames, and which frame of
// its producer shows first.
void Exporter::PlaceLayer(int32_t index) {
    const Layer& layer = s_.layers[static_cast<size_t>(index)];
    for (const int32_t applied : layer.effects) {
        const AppliedEffect& effect = s_.applied[static_cast<size_t>(applied)];
        Note(record_.effects, index,
             LocalTextAsUtf8(s_.effects[static_cast<size_t>(effect.installed)].match_name));
    }
    if (layer.source < 1 || static_cast<size_t>(layer.source) > s_.items.size()) {
        Note(record_.skipped, index, "no source item");
        return;
    }
    const Item& item = s_.items[static_cast<size_t>(layer.source - 1)];
    if (item.kind != ItemKind::kFootage && item.kind != ItemKind::kPlaceholder &&
        item.kind != ItemKind::kSolid) {
        Note(record_.skipped, index, "its source is no footage, placeholder or solid");
        return;
    }
    if (layer.stretch.num == 0 || layer.stretch.den == 0) {
        Note(record_.skipped, index, "a stretch of 0");
        return;
    }
    const double stretch =
        static_cast<double>(layer.stretch.num) / static_cast<double>(layer.stretch.den);
    const double start = Frames(layer.start_time, fps_);
    const double from = start + Frames(layer.in_point, fps_) * stretch;
    const double to = start + Frames(layer.out_point, fps_) * stretch;
    const double first = std::min(from, to);
    const double last = std::max(from, to);
    if (!WholeFrame(first) || !WholeFrame(last)) Note(record_.rounded, index, "rounded to frames");
    const int64_t begin = std::max<int64_t>(Nearest(first), 0);
    const int64_t end = std::min<int64_t>(Nearest(last), frames_);
    if (end <= begin) {
        Note(record_.skipped, index, "no frame inside the composition");
        return;
    }

    Placed p;
    p.layer = index;
    p.begin = begin;
    p.count = end - begin;
    p.group = static_cast<Group>(TrackGroupOf(layer, item));

    const double speed =
        static_cast<double>(layer.stretch.den) / static_cast<double>(layer.stretch.num);
    p.producer = ProducerFor(item, speed);
    const int64_t length = producers_[p.producer].length;
    const bool warped = producers_[p.producer].speed != 1.0;
    if (length >= 0) {
        int64_t in = Nearest(static_cast<double>(begin) - start);
        if (warped && speed < 0) {
            // Reversed, the warped clip's frame j shows the source from its
            // end backwards: the host's frame at begin is that many warped
            // frames before the end.
            in = Nearest(static_cast<double>(begin) - start + static_cast<double>(length));
            // In slow motion melt's first reversed frame can fall one past
            // the source's end and come out white: start a warped frame
            // later, less than a source frame away.
            if (in == 0 && std::fabs(speed) < 1.0) in = 1;
        }
        if (in < 0) in = 0;
        if (in >= length) {
            Note(record_.skipped, index, "its source ends before it begins");
            return;
        }
        // An entry that asks past its producer's end is cut by melt and pulls
        // the rest of its track earlier: never ask for more than is there.
        if (in + p.count > length) {
            p.count = length - in;
            Note(record_.shortened, index, "cut at its source's end");
        }
        p.in = in;
    }
    if (p.group == kVideo) {
        const double source_aspect = AspectOf(item.pixel_aspect, comp_aspect_);
        const double w = item.width * source_aspect / comp_aspect_ * layer.scale[0] / 100.0;
        const double h = item.height * layer.scale[1] / 100.0;
        p.box[0] = layer.position[0] - w / 2;
        p.box[1] = layer.position[1] - h / 2;
        p.box[2] = std::fabs(w);
        p.box[3] = std::fabs(h);
        p.boxed = std::fabs(p.box[0]) > 1e-6 || std::fabs(p.box[1]) > 1e-6 ||
                  std::fabs(p.box[2] - comp_.width) > 1e-6 ||
                  std::fabs(p.box[3] - comp_.height) > 1e-6;
    }
    p.text_from = entry_texts_.size();
    EntryProperties(entry_texts_, layer);
    p.text_size = entry_texts_.size() - p.text_from;
    placed_.push_back(p);
}

void Exporter::WriteEntry(XmlOut& out, const Placed& p) const {
    out += "<entry producer=\"";
    ProducerId(out, p.producer);
    out += "\" in=\"";
    Int(out, p.in);
    out += "\" out=\"";
    Int(out, p.in + p.count - 1);
    out += "\">";
    out.append(entry_texts_.data() + p.text_from, p.text_size);
    out += "</entry>";
}

// An entry's properties: its layer's name, markers and effects. Written while
// the layers are walked in order, and copied when the tracks are written.
void Exporter::EntryProperties(XmlOut& out, const Layer& layer) const {
    TextProperty(out, "zvhost:layer", layer.name);
    IntProperty(out, "zvhost:made", layer.made);
    const double stretch =
        static_cast<double>(layer.stretch.num) / static_cast<double>(layer.stretch.den);
    const double start = Frames(layer.start_time, fps_);
    static const char* const kTextNames[4] = {"name", "chapter", "url", "target"};
    int64_t k = 0;
    std::string name;
    for (const Marker& m : layer.markers) {
        name = "zvhost:marker.";
        Int(name, k++);
        name += ".frame";
        const size_t stem = name.size() - 5;
        IntProperty(out, name.c_str(), Nearest(start + Frames(m.time, fps_) * stretch));
        for (size_t t = 0; t < 4; ++t) {
            if (m.texts[t].empty()) continue;
            name.resize(stem);
            name += kTextNames[t];
            TextProperty(out, name.c_str(), m.texts[t]);
        }
    }
    k = 0;
    for (const int32_t applied : layer.effects) {
        const AppliedEffect& effect = s_.applied[static_cast<size_t>(applied)];
        name = "zvhost:effect.";
        Int(name, k++);
        TextProperty(out, name.c_str(),
                     s_.effects[static_cast<size_t>(effect.installed)].match_name);
    }
}

std::string Exporter::Write(const std::string& file_name) {
    record_ = ExportRecord{};
    record_.made = true;
    record_.file = file_name;
    record_.composition = comp_.item;
    // About 360 bytes a layer, 150 to 170 of them its entry's properties:
    // the text's room is set once those are written.
    XmlOut out(4096);
    entry_texts_.Reserve(192 * comp_.layers.size());
    out +=
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<mlt LC_NUMERIC=\"C\" version=\"7.12.0\" "
        "title=\"";
    const std::string comp_name =
        HostTextToUtf8(s_.items[static_cast<size_t>(comp_.item - 1)].name);
    Escaped(out, comp_name);
    out += "\" producer=\"main\">\n";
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

    // The background under everything for the whole duration: melt shows
    // white where no track has a frame, and a transition's opacity is lost
    // where the bottom track has ended.
    out += "  <producer id=\"background\">";
    Property(out, "mlt_service", "color");
    Property(out, "resource", ColourText(comp_.background, false));
    IntProperty(out, "length", std::max<int64_t>(frames_, 1));
    out += "</producer>\n";
    placed_.reserve(comp_.layers.size());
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
                __builtin_prefetch(&first_producer_[static_cast<size_t>(source)]);
            }
        }
        PlaceLayer(stack[i]);
    }

    // The rest of a layer (its producer, entry, blank) takes about 210 bytes.
    out.Reserve(out.size() + entry_texts_.size() + 256 * comp_.layers.size() + 4096);
    WriteProducers(out);

    // Pack each group apart, the stacking order kept within it.
    std::vector<int32_t> track_counts(kGroups, 0);
    for (int g = 0; g < kGroups; ++g) {
        std::vector<size_t> members;
        std::vector<TrackSpan> spans;
        for (size_t i = 0; i < placed_.size(); ++i) {
            if (placed_[i].group != g) continue;
            members.push_back(i);
            spans.push_back(TrackSpan{placed_[i].begin, placed_[i].count});
        }
        const std::vector<int32_t> tracks = PackTracks(spans);
        for (size_t m = 0; m < members.size(); ++m) {
            placed_[members[m]].track = tracks[m];
            track_counts[static_cast<size_t>(g)] =
                std::max(track_counts[static_cast<size_t>(g)], tracks[m] + 1);
        }
    }
    // Each track's entries in time order.
    struct Slot {
        int32_t group;
        int32_t track;
        int64_t begin;
        size_t index;
        bool operator<(const Slot& o) const {
            if (group != o.group) return group < o.group;
            if (track != o.track) return track < o.track;
            return begin < o.begin;
        }
    };
    std::vector<Slot> slots;
    slots.reserve(placed_.size());
    for (size_t i = 0; i < placed_.size(); ++i)
        slots.push_back(Slot{placed_[i].group, placed_[i].track, placed_[i].begin, i});
    std::sort(slots.begin(), slots.end());
    std::vector<size_t> order;
    order.reserve(slots.size());
    for (const Slot& slot : slots) order.push_back(slot.index);
    slots = std::vector<Slot>();

    out += "  <playlist id=\"background_track\">";
    if (frames_ > 0) {
        out += "<entry producer=\"background\" in=\"0\" out=\"";
        Int(out, frames_ - 1);
        out += "\"/>";
    }
    out += "</playlist>\n";
    std::vector<std::pair<std::string, const char*>> tracks;  // playlist id, hide
    std::vector<bool> boxed_tracks;
    size_t next = 0;
    for (int g = 0; g < kGroups; ++g) {
        for (int32_t t = 0; t < track_counts[static_cast<size_t>(g)]; ++t) {
            const std::string id = kTrackPrefix[g] + std::to_string(t + 1);
            tracks.emplace_back(id, kTrackHide[g]);
            out += "  <playlist id=\"";
            out += id;
            out += "\">";
            int64_t at = 0;
            bool boxed = false;
            for (; next < order.size(); ++next) {
                // Entries are written in track order, not in the stacking
                // order they were placed in: those a few ahead are fetched
                // first, and their properties a little later.
                if (next + 2 * kAhead < order.size())
                    __builtin_prefetch(&placed_[order[next + 2 * kAhead]]);
                if (next + kAhead < order.size())
                    __builtin_prefetch(entry_texts_.data() +
                                       placed_[order[next + kAhead]].text_from);
                const Placed& p = placed_[order[next]];
                if (p.group != g || p.track != t) break;
                if (p.begin > at) {
                    out += "<blank length=\"";
                    Int(out, p.begin - at);
                    out += "\"/>";
                }
                WriteEntry(out, p);
                at = p.begin + p.count;
                boxed = boxed || p.boxed;
                ++record_.entries;
            }
            out += "</playlist>\n";
            if (g == kVideo) boxed_tracks.push_back(boxed);
        }
    }
    record_.video_tracks = track_counts[kVideo];
    record_.other_tracks = static_cast<int32_t>(tracks.size()) - record_.video_tracks;

    // The tractor last: melt plays the last top-level element.
    out += "  <tractor id=\"main\">";
    Property(out, "zvhost:composition", comp_name);
    IntProperty(out, "zvhost:item", comp_.item);
    out += "\n    <multitrack>\n      <track producer=\"background_track\"/>\n";
    for (const auto& track : tracks) {
        out += "      <track producer=\"";
        out += track.first;
        out += '"';
        if (track.second != nullptr) {
            out += " hide=\"";
            out += track.second;
            out += '"';
        }
        out += "/>\n";
    }
    out += "    </multitrack>\n";
    // One transition per drawn track onto the bottom one, in ascending order:
    // each is applied onto the result so far, so the upper tracks cover the
    // lower ones as the layers do.
    size_t first_of_track = 0;
    for (int32_t t = 0; t < record_.video_tracks; ++t) {
        out += "    <transition>";
        Property(out, "mlt_service", "affine");
        Property(out, "a_track", "0");
        IntProperty(out, "b_track", t + 1);
        size_t end_of_track = first_of_track;
        while (end_of_track < order.size() && placed_[order[end_of_track]].group == kVideo &&
               placed_[order[end_of_track]].track == t)
            ++end_of_track;
        if (boxed_tracks[static_cast<size_t>(t)]) {
            // Each entry's box held (discrete keys) from its first frame
            // until the next box, and a last key at the end: melt does not
            // hold a value past the last key. In output pixels with the
            // opacity as a fraction: units cannot be mixed.
            std::string rect;
            int64_t last_key = -1;
            const double* last_box = nullptr;
            const auto key = [&](int64_t frame, const Placed& p, bool always) {
                if (frame <= last_key) return;
                if (!always && last_box != nullptr && std::equal(p.box, p.box + 4, last_box))
                    return;
                last_box = p.box;
                if (!rect.empty()) rect += ';';
                Int(rect, frame);
                rect += "|=";
                for (int v = 0; v < 4; ++v) {
                    Pixels(rect, p.box[v]);
                    rect += ' ';
                }
                rect += '1';
                last_key = frame;
            };
            for (size_t i = first_of_track; i < end_of_track; ++i)
                key(placed_[order[i]].begin, placed_[order[i]], false);
            if (end_of_track > first_of_track)
                key(std::max<int64_t>(frames_ - 1, 0), placed_[order[end_of_track - 1]], true);
            Property(out, "rect", rect);
            Property(out, "distort", "1");
        }
        out += "</transition>\n";
        first_of_track = end_of_track;
    }
    out += "  </tractor>\n</mlt>\n";
    return out.Take();
}

}  // namespace

bool MltDocument(HostState& s, const std::string& file_name, std::string* out) {
    if (s.comps.empty()) return false;
    Exporter exporter(s, s.comps.front());
    *out = exporter.Write(file_name);
    return true;
}

}  // namespace zvh
