#include "outputs/host_timeline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "media/media_probe.h"
#include "outputs/editor_words.h"
#include "outputs/host_document.h"
#include "outputs/host_mlt.h"
#include "outputs/mlt_timing.h"
#include "outputs/xml_text.h"
#include "text/host_text.h"

namespace zvh {
namespace {

// Sizes in pixels. A row keeps 12-pixel names legible; the track is wide
// enough for a ten-minute timeline at a tick per minute with room between.
constexpr double kMargin = 16;
constexpr double kLabelWidth = 300;
constexpr double kTrackWidth = 1400;
constexpr double kTrackX = kMargin + kLabelWidth;
constexpr double kBarHeight = 18;
constexpr double kRowGap = 4;
constexpr double kMarkerLane = 13;  // above the bar of a layer with markers
constexpr double kTitleHeight = 28;
constexpr double kRulerHeight = 36;
constexpr double kCompMarkerLane = 16;
constexpr double kBlockGap = 28;
constexpr double kLegendHeight = 34;
constexpr double kNoteHeight = 24;  // below a block whose rows were left out
constexpr double kMinTickSpacing = 80;
constexpr double kMarkerNotch = 3;  // how far a layer marker reaches into its bar
constexpr double kBandTop = 3;      // the plain band under a hatched bar's text
constexpr double kBandHeight = 12;
constexpr const char* kBandPaint = "#fdf3f2";
constexpr const char* kTimelineMarkersLayer = "Timeline markers";
// Latin names in the first fonts, other scripts in fonts that have them.
constexpr const char* kFontFamily =
    "DejaVu Sans, Verdana, Noto Sans CJK JP, Noto Sans CJK KR, Noto Sans CJK SC, "
    "Noto Sans CJK TC, Meiryo, Malgun Gothic, Microsoft YaHei, sans-serif";

std::string Num(double v) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", v);
    std::string s(text);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// Text for XML on one line: labels and tooltips come UTF-8 from the host's
// texts, and a control character is shown as a blank.
std::string Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    AppendXmlEscaped(out, text, XmlControls::kAsBlanks);
    return out;
}

// At most max_chars characters (UTF-8 sequences kept whole), "…" when cut.
std::string Shorten(const std::string& text, size_t max_chars) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (++chars > max_chars) return text.substr(0, i) + "\xE2\x80\xA6";
    }
    return text;
}

// About how wide a text of digits and short words is at that size: wide
// enough to keep a label inside the picture.
double TextWidth(const std::string& text, double size) {
    return 0.65 * size * static_cast<double>(text.size());
}

// A tick's label: "1:30" or "1:00:00" past a minute, "12 s" or "0.40 s" below.
std::string TickLabel(double t, double step, double span_end) {
    char text[48];
    // + 0.0: a tick a hair left of zero is "0.00 s", never "-0.00 s".
    const double rounded = std::round(t * 1000.0) / 1000.0 + 0.0;
    if (step < 1.0) {
        std::snprintf(text, sizeof text, "%.2f s", rounded);
    } else if (span_end >= 60.0) {
        const long long whole = std::llround(rounded);
        const long long sign = whole < 0 ? -1 : 1;
        const long long v = whole * sign;
        if (v >= 3600) {
            std::snprintf(text, sizeof text, "%s%lld:%02lld:%02lld", sign < 0 ? "-" : "", v / 3600,
                          (v / 60) % 60, v % 60);
        } else {
            std::snprintf(text, sizeof text, "%s%lld:%02lld", sign < 0 ? "-" : "", v / 60, v % 60);
        }
    } else {
        std::snprintf(text, sizeof text, "%s s", Num(rounded).c_str());
    }
    return text;
}

// The first round step (frames, then seconds, then minutes and hours) whose
// ticks lie at least kMinTickSpacing apart.
double TickStep(double px_per_second, double fps) {
    std::vector<double> steps;
    if (fps > 0) {
        for (double frames : {1.0, 2.0, 5.0, 10.0}) {
            if (frames / fps < 1.0) steps.push_back(frames / fps);
        }
    }
    for (double s : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0,
                     3600.0, 7200.0, 14400.0, 21600.0, 43200.0, 86400.0}) {
        steps.push_back(s);
    }
    for (double s : steps) {
        if (s * px_per_second >= kMinTickSpacing) return s;
    }
    // Beyond a day per tick: whole days, as many as needed.
    return 86400.0 * std::ceil(kMinTickSpacing / (86400.0 * px_per_second));
}

struct Fill {
    std::string paint;  // a colour or url(#...)
    std::string kind;
    bool dark = true;     // white text on it
    bool banded = false;  // its text on a plain band (a hatched paint)
};

Fill LayerFill(const Item* source) {
    if (source == nullptr) return {"#9a9a9a", "unknown", true};
    if (source->kind == ItemKind::kPlaceholder)
        return {"url(#placeholder)", "placeholder", false, true};
    if (source->kind == ItemKind::kComposition) return {"#7d5ba6", "composition", true};
    if (source->kind == ItemKind::kSolid) {
        const ZvColor& c = source->color;
        const double light = 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue;
        return {HexColour(c), "solid", light < 0.55};
    }
    if (source->kind == ItemKind::kFootage) {
        if (source->width == 0) return {"#2e8b57", "sound", true};
        if (SecondsOf(source->duration) == 0.0) return {"#4f93c9", "still", true};
        return {"#2f66b0", "footage", true};
    }
    return {"#9a9a9a", ItemKindName(source->kind), true};
}

std::string MarkerText(const Marker& marker) {
    std::string text;
    for (size_t i = 0; i < marker.texts.size(); ++i) {
        if (marker.texts[i].empty()) continue;
        text += (text.empty() ? "" : " / ") + HostTextToUtf8(marker.texts[i]);
    }
    return text;
}

// Why a placeholder's file was not opened, as the report says it.
std::string MissingText(const HostState& s, const Item& placeholder) {
    const FileLookup* lookup = LookupOf(s, placeholder);
    if (lookup == nullptr)
        return "no file (no_request): the plug-in made this placeholder without asking the host "
               "for a file";
    return std::string("no file (") + MediaProblemCode(lookup->problem) +
           "): " + LocalTextAsUtf8(lookup->detail);
}

// The layer's whole story, for its tooltip: its name, why a placeholder has
// no file, where it lies, its speed and switches, its effects.
std::string BarTitle(const HostState& s, const Layer& layer, const Item* source, double fps) {
    std::string text = HostTextToUtf8(layer.name);
    if (source != nullptr && source->kind == ItemKind::kPlaceholder)
        text += "  \xC2\xB7  " + MissingText(s, *source);
    const CompSpan span = LayerCompSpan(layer);
    const std::string from = Timecode(span.from, fps);
    const std::string to = Timecode(span.to, fps);
    text += "  \xC2\xB7  " + (from.empty() || to.empty() ? "" : from + " to " + to + ", ") +
            SecondsText(span.from) + " to " + SecondsText(span.to);
    const std::string speed = SpeedText(layer.stretch);
    if (!speed.empty()) text += "  \xC2\xB7  speed " + speed;
    if (Reversed(layer.stretch)) text += speed.empty() ? "  \xC2\xB7  reversed" : ", reversed";
    const std::string switches = SwitchesText(layer, source);
    if (!switches.empty()) text += "  \xC2\xB7  " + switches;
    std::string effects;
    for (const int32_t index : layer.effects) {
        const AppliedEffect& applied = s.applied[static_cast<size_t>(index)];
        effects += (effects.empty() ? "" : ", ") +
                   LocalTextAsUtf8(s.effects[static_cast<size_t>(applied.installed)].match_name);
    }
    if (!effects.empty()) text += "  \xC2\xB7  fx: " + effects;
    return text;
}

// What the bar says: its name first, then its speed and direction.
std::string BarLabel(const Layer& layer) {
    std::string text = HostTextToUtf8(layer.name);
    const std::string speed = SpeedText(layer.stretch);
    if (!speed.empty()) text += "  \xC2\xB7  " + speed;
    if (Reversed(layer.stretch)) text += speed.empty() ? "  \xC2\xB7  reversed" : ", reversed";
    return text;
}

// About how wide a character is at that size, a little wide rather than
// narrow so that a label never runs past its bar: in DejaVu Sans small
// letters and digits about 0.6 em, capitals 0.75, the widest letters a whole
// em; other alphabets 0.7, the ideographs and kana of the CJK fonts an em.
double CharWidth(unsigned char lead, double size) {
    if (lead < 0x80) {
        if (lead != 0 && std::strchr("mwMW%@", static_cast<char>(lead)) != nullptr) return size;
        if (lead >= 'A' && lead <= 'Z') return 0.75 * size;
        return 0.6 * size;
    }
    if (lead < 0xE0) return 0.7 * size;
    return 1.0 * size;
}

// The text as it fits in `width` pixels at that size: whole, or cut after
// whole characters with "\xE2\x80\xA6"; empty when not even one character and the
// ellipsis fit.
std::string FitText(const std::string& text, double width, double size) {
    const double ellipsis = 0.8 * size;
    double used = 0;
    size_t cut = 0;  // the longest prefix that fits with the ellipsis after it
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t next = i + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
            ++next;
        used += CharWidth(lead, size);
        if (used + ellipsis <= width) cut = next;
        if (used > width) return cut == 0 ? std::string() : text.substr(0, cut) + "\xE2\x80\xA6";
        i = next;
    }
    return text;
}

// The picture's text, handed on in pieces so that a picture of any size is
// never held whole.
class Picture {
public:
    explicit Picture(const TextSink& sink) : sink_(sink) { out_.reserve(2 * kPiece); }
    void Line(double x1, double y1, double x2, double y2, const char* stroke, double width,
              const std::string& extra = "") {
        out_ += "<line x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) + "\" x2=\"" + Num(x2) + "\" y2=\"" +
                Num(y2) + "\" stroke=\"" + stroke + "\" stroke-width=\"" + Num(width) + "\"" +
                extra + "/>\n";
        Flow();
    }
    // With a title, a viewer shows it when the pointer rests on the rectangle.
    void Rect(double x, double y, double w, double h, const std::string& fill,
              const std::string& extra = "", const std::string& title = "") {
        out_ += "<rect x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" + Num(w) +
                "\" height=\"" + Num(h) + "\" fill=\"" + fill + "\"" + extra;
        out_ += title.empty() ? "/>\n" : "><title>" + Escape(title) + "</title></rect>\n";
        Flow();
    }
    void Text(double x, double y, double size, const char* fill, const std::string& text,
              const std::string& extra = "") {
        out_ += "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" font-size=\"" + Num(size) +
                "\" fill=\"" + fill + "\"" + extra + ">" + Escape(text) + "</text>\n";
        Flow();
    }
    void Raw(const std::string& text) {
        out_ += text;
        Flow();
    }
    // Hands on what is left; false when the sink refused a piece.
    bool Finish() {
        if (ok_ && !out_.empty()) ok_ = sink_(out_);
        out_.clear();
        return ok_;
    }

private:
    static constexpr size_t kPiece = 1 << 16;
    void Flow() {
        if (out_.size() < kPiece) return;
        if (ok_) ok_ = sink_(out_);
        out_.clear();
    }

    const TextSink& sink_;
    std::string out_;
    bool ok_ = true;
};

// A composition's layers, top of the stack first (the layer made last).
std::vector<const Layer*> StackOf(const HostState& s, const Composition& comp) {
    std::vector<const Layer*> layers;
    layers.reserve(comp.layers.size());
    for (auto it = comp.layers.rbegin(); it != comp.layers.rend(); ++it)
        layers.push_back(&s.layers[static_cast<size_t>(*it)]);
    return layers;
}

// The layer whose markers are the timeline's own, shown on the time axis too.
const Layer* TimelineMarkersOf(const std::vector<const Layer*>& layers) {
    for (const Layer* layer : layers) {
        if (!layer->markers.empty() && HostTextToUtf8(layer->name) == kTimelineMarkersLayer)
            return layer;
    }
    return nullptr;
}

// How many rows a composition's block shows at most: a picture of any
// timeline stays within what viewers and converters draw (about 32,000
// pixels high).
constexpr size_t kMaxRows = 400;

const char* const kGroupNames[kTrackGroups] = {"video", "video off", "off", "sound"};

// A composition's layers in rows: the tracks the MLT export packs them into,
// each group's tracks apart, the highest track of the video on top.
struct Row {
    TrackGroup group = kVideoTracks;
    int32_t track = 0;
    bool markers = false;        // a lane above the bars for their markers
    std::vector<size_t> layers;  // positions in the stack (top first)
};
struct Layout {
    std::vector<const Layer*> layers;  // top of the stack first
    std::vector<CompSpan> spans;
    std::vector<Row> rows;  // as drawn, top first; at most kMaxRows
    size_t left_out_rows = 0;
    size_t left_out_layers = 0;
    const Layer* timeline_markers = nullptr;
    double height = 0;
};

Layout LayoutOf(const HostState& s, const Composition& comp) {
    Layout l;
    l.layers = StackOf(s, comp);
    l.timeline_markers = TimelineMarkersOf(l.layers);
    const double fps = FramesPerSecond(comp);
    const double unit = fps > 0 ? fps : 1000.0;  // without a rate, milliseconds
    const size_t n = l.layers.size();
    l.spans.reserve(n);
    for (const Layer* layer : l.layers) l.spans.push_back(LayerCompSpan(*layer));
    // Bottom of the stack up, each group packed apart.
    std::vector<TrackGroup> groups(n);
    std::array<std::vector<TrackSpan>, kTrackGroups> spans;
    std::array<std::vector<size_t>, kTrackGroups> members;
    for (size_t k = 0; k < n; ++k) {
        const size_t i = n - 1 - k;
        const Layer& layer = *l.layers[i];
        const Item* source = SourceOf(s, layer);
        const bool placed = source != nullptr && (source->kind == ItemKind::kFootage ||
                                                  source->kind == ItemKind::kPlaceholder ||
                                                  source->kind == ItemKind::kSolid);
        groups[i] = placed ? TrackGroupOf(layer, *source)
                           : ((layer.flags & kLayerVideo) != 0 ? kVideoTracks : kHiddenTracks);
        // The frames the host shows it on, as the export counts them.
        const int64_t begin = FrameAtOrAfter(l.spans[i].from * unit);
        // Every layer is drawn, one shorter than a frame as a frame.
        const int64_t count = std::max<int64_t>(1, FrameAtOrAfter(l.spans[i].to * unit) - begin);
        spans[groups[i]].push_back(TrackSpan{begin, count});
        members[groups[i]].push_back(i);
    }
    for (int g = 0; g < kTrackGroups; ++g) {
        const std::vector<int32_t> tracks = PackTracks(spans[static_cast<size_t>(g)]);
        int32_t count = 0;
        for (const int32_t t : tracks) count = std::max(count, t + 1);
        const size_t first = l.rows.size();
        for (int32_t t = count - 1; t >= 0; --t)
            l.rows.push_back(Row{static_cast<TrackGroup>(g), t, false, {}});
        for (size_t m = 0; m < tracks.size(); ++m) {
            Row& row = l.rows[first + static_cast<size_t>(count - 1 - tracks[m])];
            const size_t i = members[static_cast<size_t>(g)][m];
            row.layers.push_back(i);
            row.markers = row.markers || !l.layers[i]->markers.empty();
        }
    }
    if (l.rows.size() > kMaxRows) {
        l.left_out_rows = l.rows.size() - kMaxRows;
        for (size_t r = kMaxRows; r < l.rows.size(); ++r)
            l.left_out_layers += l.rows[r].layers.size();
        l.rows.resize(kMaxRows);
    }
    l.height = kTitleHeight + kRulerHeight + (l.timeline_markers ? kCompMarkerLane : 0) + 4;
    for (const Row& row : l.rows)
        l.height += (row.markers ? kMarkerLane : 0) + kBarHeight + kRowGap;
    if (l.left_out_rows != 0) l.height += kNoteHeight;
    return l;
}

// One composition's block, from y; returns its height.
double DrawComposition(Picture& p, const HostState& s, const Composition& comp, const Layout& l,
                       double y0) {
    const double fps = FramesPerSecond(comp);
    double t0 = 0.0;
    double t1 = SecondsOf(comp.duration);
    for (const CompSpan& span : l.spans) {
        t0 = std::min(t0, span.from);
        t1 = std::max(t1, span.to);
    }
    if (!(t1 > t0)) t1 = t0 + 1.0;
    const double pps = kTrackWidth / (t1 - t0);
    const auto X = [&](double t) { return kTrackX + (t - t0) * pps; };
    const double bottom = y0 + l.height - (l.left_out_rows != 0 ? kNoteHeight : 0);

    p.Raw("<g class=\"composition\" data-item=\"" + std::to_string(comp.item) + "\" data-x0=\"" +
          ExactNumberText(X(0.0)) + "\" data-t0=\"" + ExactNumberText(t0) +
          "\" data-px-per-second=\"" + ExactNumberText(pps) + "\">\n");
    const auto plural = [](size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    const std::string duration = Timecode(SecondsOf(comp.duration), fps);
    p.Text(kMargin, y0 + 18, 15, "#111",
           "composition [" + std::to_string(comp.item) + "] \"" +
               HostTextToUtf8(s.items[static_cast<size_t>(comp.item - 1)].name) + "\"  " +
               std::to_string(comp.width) + " x " + std::to_string(comp.height) + ", " +
               Num(std::round(RatioOf(comp.frame_rate, 0.0) * 1000) / 1000) + " fps, " +
               (duration.empty() ? "" : duration + ", ") + SecondsText(SecondsOf(comp.duration)) +
               ", " + plural(l.layers.size(), "layer", "layers") + " on " +
               plural(l.rows.size() + l.left_out_rows, "row", "rows"),
           " font-weight=\"bold\"");

    // The time axis: round ticks labelled in seconds and frames, and a grid.
    const double ruler = y0 + kTitleHeight;
    p.Rect(kTrackX, ruler, kTrackWidth, kRulerHeight, "#f2f2f2");
    const double step = TickStep(pps, fps);
    for (double k = std::ceil(t0 / step - 1e-9);; k += 1.0) {
        const double t = k * step + 0.0;  // never -0
        if (t > t1 + 1e-9) break;
        const double x = X(t);
        p.Line(x, ruler + kRulerHeight, x, bottom, "#dddddd", 1);
        p.Line(x, ruler + kRulerHeight - 9, x, ruler + kRulerHeight, "#333333", 1.5,
               " class=\"tick\" data-seconds=\"" + Num(t) + "\"");
        // Labels right of their tick, or left of it where they would run past
        // the track's end.
        const std::string label = TickLabel(t, step, t1);
        const std::string frames =
            fps > 0 ? Num(std::round(t * fps * 100.0) / 100.0) + " f" : std::string();
        const bool left =
            x + 3 + std::max(TextWidth(label, 11), TextWidth(frames, 9.5)) > kTrackX + kTrackWidth;
        const double label_x = left ? x - 3 : x + 3;
        const std::string anchor = left ? " text-anchor=\"end\"" : "";
        p.Text(label_x, ruler + 13, 11, "#222", label, anchor);
        if (!frames.empty()) p.Text(label_x, ruler + 25, 9.5, "#777", frames, anchor);
    }
    if (l.timeline_markers != nullptr) {
        const double lane = ruler + kRulerHeight;
        for (const Marker& m : l.timeline_markers->markers) {
            const double t = MarkerCompSeconds(*l.timeline_markers, m);
            const double x = X(t);
            p.Raw("<path d=\"M" + Num(x - 5) + " " + Num(lane + 1) + " L" + Num(x + 5) + " " +
                  Num(lane + 1) + " L" + Num(x) + " " + Num(lane + 9) +
                  " Z\" fill=\"#d35400\" class=\"comp-marker\" data-seconds=\"" + Num(t) +
                  "\"/>\n");
            const std::string text = MarkerText(m);
            if (!text.empty()) p.Text(x + 7, lane + 10, 10, "#a04000", Shorten(text, 40));
        }
    }

    double top = ruler + kRulerHeight + (l.timeline_markers ? kCompMarkerLane : 0) + 4;
    for (size_t r = 0; r < l.rows.size(); ++r) {
        const Row& row = l.rows[r];
        const double bar_y = top + (row.markers ? kMarkerLane : 0);
        p.Text(kMargin, bar_y + 13, 12, "#222",
               std::string(kGroupNames[row.group]) + " " + std::to_string(row.track + 1) + "  (" +
                   plural(row.layers.size(), "layer", "layers") + ")");
        if (r % 2 == 1)
            p.Rect(kTrackX, top - kRowGap / 2, kTrackWidth, bar_y - top + kBarHeight + kRowGap,
                   "#000000", " fill-opacity=\"0.03\"");
        for (const size_t i : row.layers) {
            const Layer& layer = *l.layers[i];
            const Item* source = SourceOf(s, layer);
            const Fill fill = LayerFill(source);
            // A picture that does not show (video off, hidden) is drawn faint
            // and dashed, apart from a visible black solid; a file of sound
            // alone has no picture to hide.
            const bool picture =
                source == nullptr || source->kind != ItemKind::kFootage || source->width > 0;
            const bool unseen =
                ((layer.flags & kLayerVideo) == 0 && picture) || (layer.flags & kLayerHidden) != 0;
            const CompSpan& span = l.spans[i];
            const double x = X(span.from);
            const double w = std::max(1.0, X(span.to) - x);
            p.Rect(x, bar_y, w, kBarHeight, fill.paint,
                   std::string(" stroke=\"#333333\" stroke-width=\"0.6\"") +
                       (unseen ? " fill-opacity=\"0.3\" stroke-dasharray=\"3 2\"" : "") +
                       " class=\"bar\" data-kind=\"" + fill.kind + "\" data-shown=\"" +
                       (unseen ? "no" : "yes") + "\" data-layer=\"" + std::to_string(i + 1) +
                       "\" data-row=\"" + std::to_string(r + 1) + "\" data-start=\"" +
                       Num(span.from) + "\" data-end=\"" + Num(span.to) + "\"",
                   BarTitle(s, layer, source, fps));
            // The label as it fits; on a hatched bar it lies on a plain band,
            // the hatching above and below it.
            const std::string label = FitText(BarLabel(layer), w - 8, 11);
            if (!label.empty()) {
                if (fill.banded)
                    p.Rect(x, bar_y + kBandTop, w, kBandHeight, kBandPaint, " class=\"band\"");
                p.Text(x + 4, bar_y + 13, 11, fill.dark && !unseen ? "#ffffff" : "#111111", label,
                       " class=\"label\"");
            }
            for (const Marker& m : layer.markers) {
                const double t = MarkerCompSeconds(layer, m);
                const double mx = X(t);
                // Down to the bar's edge, not across its text.
                p.Line(mx, top + 1, mx, bar_y + kMarkerNotch, "#d35400", 2,
                       " class=\"marker\" data-seconds=\"" + Num(t) + "\"");
                const std::string text = MarkerText(m);
                if (!text.empty()) p.Text(mx + 3, top + 10, 10, "#a04000", Shorten(text, 30));
            }
        }
        top = bar_y + kBarHeight + kRowGap;
    }
    if (l.left_out_rows != 0) {
        p.Text(kMargin, bottom + 16, 12, "#a00000",
               plural(l.left_out_layers, "layer", "layers") + " on " +
                   plural(l.left_out_rows, "more row", "more rows") +
                   " left out: the picture shows the first " + std::to_string(kMaxRows) +
                   " rows; the readable view and --json list every layer",
               " class=\"left-out\"");
    }
    p.Raw("</g>\n");
    return l.height;
}

void DrawLegend(Picture& p, double y) {
    struct Entry {
        const char* paint;
        const char* text;
        const char* extra;
    };
    const char* const plain = "";
    const char* const unseen = " fill-opacity=\"0.3\" stroke-dasharray=\"3 2\"";
    const Entry entries[] = {{"#2f66b0", "footage", plain},
                             {"#4f93c9", "still", plain},
                             {"#2e8b57", "sound", plain},
                             {"url(#placeholder)", "placeholder", plain},
                             {"#7d5ba6", "composition", plain},
                             {"#c8c8c8", "solid (its colour)", plain},
                             {"#000000", "video off or hidden", unseen}};
    double x = kMargin;
    for (const Entry& e : entries) {
        p.Rect(x, y, 22, 14, e.paint,
               std::string(" stroke=\"#333333\" stroke-width=\"0.6\"") + e.extra);
        p.Text(x + 28, y + 11, 11, "#222", e.text);
        x += 150;
    }
    p.Line(x + 6, y - 1, x + 6, y + 15, "#d35400", 2);  // after the last entry
    p.Text(x + 12, y + 11, 11, "#222", "marker");
}

}  // namespace

bool WriteTimelineSvg(const HostState& s, const TextSink& sink) {
    // The height first, so that the picture is written once, front to back.
    std::vector<Layout> layouts;
    layouts.reserve(s.comps.size());
    double height = kMargin;
    for (const Composition& comp : s.comps) {
        layouts.push_back(LayoutOf(s, comp));
        height += layouts.back().height + kBlockGap;
    }
    if (s.comps.empty()) height += 40;
    height += kLegendHeight;
    const double width = kTrackX + kTrackWidth + kMargin;

    Picture p(sink);
    p.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    p.Raw("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(width) + "\" height=\"" +
          Num(height) + "\" viewBox=\"0 0 " + Num(width) + " " + Num(height) + "\" font-family=\"" +
          kFontFamily + "\">\n");
    p.Raw(
        "<defs><pattern id=\"placeholder\" patternUnits=\"userSpaceOnUse\" width=\"8\" "
        "height=\"8\" patternTransform=\"rotate(45)\"><rect width=\"8\" height=\"8\" "
        "fill=\"#fbe3e3\"/><rect width=\"2.5\" height=\"8\" fill=\"#d0605a\"/></pattern></defs>\n");
    p.Raw("<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n");
    double y = kMargin;
    for (size_t c = 0; c < s.comps.size(); ++c)
        y += DrawComposition(p, s, s.comps[c], layouts[c], y) + kBlockGap;
    if (s.comps.empty()) {
        p.Text(kMargin, y + 16, 13, "#222", "no composition was made");
        y += 40;
    }
    DrawLegend(p, y);
    p.Raw("</svg>\n");
    return p.Finish();
}

}  // namespace zvh
