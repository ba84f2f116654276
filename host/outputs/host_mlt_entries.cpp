// The MLT export's entries: where the host puts each layer in whole output
// frames, which producer frame it starts at so that melt shows the source
// frames the host shows, its box; and the transitions that stack the video
// tracks and mix the sound of the tracks that are heard.
#include <algorithm>
#include <cmath>
#include <string>

#include "outputs/mlt_export.h"
#include "text/host_text.h"

namespace zvh {
namespace mlt {
namespace {

double Frames(const ZvTime& t, double fps) {
    return t.scale == 0 ? 0.0 : static_cast<double>(t.value) / static_cast<double>(t.scale) * fps;
}

double Seconds(const ZvTime& t) {
    return t.scale == 0 ? 0.0 : static_cast<double>(t.value) / static_cast<double>(t.scale);
}

bool WholeFrame(double frames) { return std::fabs(frames - std::round(frames)) < 1e-6; }

// The nearest whole frame, halves up, for a marker's frame.
int64_t Nearest(double frames) {
    constexpr double kLimit = 4e18;
    if (std::isnan(frames)) return 0;
    return static_cast<int64_t>(std::floor(std::clamp(frames, -kLimit, kLimit) + 0.5));
}

}  // namespace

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
    // The host shows a layer on the frames that start inside it.
    const int64_t begin = std::max<int64_t>(FrameAtOrAfter(first), 0);
    const int64_t end = std::min<int64_t>(FrameAtOrAfter(last), frames_);
    if (end <= begin) {
        Note(record_.skipped, index, "no frame inside the composition");
        return;
    }

    const std::string& unreachable = Facts(item).unreachable;
    if (!unreachable.empty()) Note(record_.unreachable, index, unreachable);

    Placed p;
    p.item = item.id;
    p.begin = begin;
    p.count = end - begin;
    p.group = static_cast<Group>(TrackGroupOf(layer, item));
    // Colours and stills (footage with a picture and no duration, as the
    // host gives a still) hold one picture at any speed; a file's frames are
    // counted from its producer's.
    if (item.kind == ItemKind::kFootage && !IsStill(item) && unreachable.empty()) {
        const bool heard = (layer.flags & 2) != 0;
        p.sounds = heard;
        p.muted = !heard;
        if (!PlaceSource(layer, item, index, &p)) return;
    }
    if (p.group == kVideo) {
        const double source_aspect = AspectOf(item.pixel_aspect, comp_aspect_);
        const double w = item.width * source_aspect / comp_aspect_ * layer.scale[0] / 100.0;
        const double h = item.height * layer.scale[1] / 100.0;
        p.box[0] = layer.position[0] - w / 2;
        p.box[1] = layer.position[1] - h / 2;
        p.box[2] = std::fabs(w);
        p.box[3] = std::fabs(h);
        // melt fits a source into the frame keeping its shape: a box other
        // than the frame, or a source scaled to another shape (fitted without
        // its aspect kept), is drawn into its box.
        const double sx = std::fabs(layer.scale[0]);
        const double sy = std::fabs(layer.scale[1]);
        p.boxed = std::fabs(p.box[0]) > 1e-6 || std::fabs(p.box[1]) > 1e-6 ||
                  std::fabs(p.box[2] - comp_.width) > 1e-6 ||
                  std::fabs(p.box[3] - comp_.height) > 1e-6 ||
                  std::fabs(sx - sy) > 1e-9 * std::max(sx, sy);
    }
    p.layer = index;
    // Its properties are written with its entry; about so much room.
    properties_room_ +=
        96 + layer.name.size() + 64 * layer.markers.size() + 48 * layer.effects.size();
    placed_.push_back(p);
}

// A file's entry: the frames where its source has something to show, and
// the producer frame that shows at the first of them what the host shows.
bool Exporter::PlaceSource(const Layer& layer, const Item& item, int32_t index, Placed* p) {
    const double stretch =
        static_cast<double>(layer.stretch.num) / static_cast<double>(layer.stretch.den);
    p->speed = 1.0 / stretch;
    const bool warped = p->speed != 1.0;
    if (!warped) p->speed = 1.0;

    HostClock host;
    host.fps = fps_;
    host.start = Seconds(layer.start_time);
    host.stretch = stretch;
    host.rate = SourceRate(item);
    // The source's frames at its own rate, as the host and melt count them.
    const double frames = Seconds(item.duration) * host.rate;
    host.frames = static_cast<int64_t>(std::nearbyint(std::clamp(frames, 0.0, 4e18)));
    // A layer longer than its source shows nothing where the source has
    // nothing: after its end forward, before it (at the layer's start)
    // backward, where the host lets the layers below show.
    int64_t begin = p->begin;
    int64_t end = p->begin + p->count;
    host.Within(&begin, &end);
    if (end <= begin) {
        Note(record_.skipped, index, "its source ends before it begins");
        return false;
    }
    bool shortened = begin != p->begin || end != p->begin + p->count;

    MeltClip melt;
    melt.length = ProducerLength(item, warped ? layer.stretch : ZvRatio{1, 1});
    melt.step = std::fabs(p->speed) * host.rate / fps_;
    melt.reversed = p->speed < 0;
    melt.frames = host.frames;
    int64_t count = end - begin;
    int64_t in = 0;
    int64_t skip = 0;
    if (!ChooseEntryIn(host, melt, begin, &skip, &count, &in)) {
        Note(record_.skipped, index, "its source ends before it begins");
        return false;
    }
    shortened = shortened || skip + count != end - begin;
    begin += skip;
    if (shortened) Note(record_.shortened, index, "where its source has no frames");
    p->begin = begin;
    p->count = count;
    p->in = in;
    p->length = melt.length;
    return true;
}

void Exporter::WriteEntry(XmlOut& out, const Placed& p, const Track& track) const {
    // A picture whose sound is off, on a track that is heard.
    const bool mute = track.sounds && p.muted;
    out += "<entry producer=\"";
    ProducerId(out, p.item, p.warp, track.id);
    out += "\" in=\"";
    Int(out, p.in);
    out += "\" out=\"";
    Int(out, p.in + p.count - 1);
    out += "\">";
    EntryProperties(out, s_.layers[static_cast<size_t>(p.layer)]);
    if (mute) {
        out += "<filter>";
        Property(out, "mlt_service", "volume");
        Property(out, "gain", "0");
        out += "</filter>";
    }
    out += "</entry>";
}

// An entry's properties: its layer's name, markers and effects.
void Exporter::EntryProperties(XmlOut& out, const Layer& layer) const {
    TextProperty(out, "zvhost:layer", layer.name);
    IntProperty(out, "zvhost:made", layer.made);
    const double stretch =
        static_cast<double>(layer.stretch.num) / static_cast<double>(layer.stretch.den);
    const double start = Frames(layer.start_time, fps_);
    static const char* const kTextNames[4] = {"name", "chapter", "url", "target"};
    int64_t k = 0;
    for (const Marker& m : layer.markers) {
        // The properties' names as the pieces are written: "zvhost:marker.K.frame".
        out += "<property name=\"zvhost:marker.";
        Int(out, k);
        out += ".frame\">";
        Int(out, Nearest(start + Frames(m.time, fps_) * stretch));
        out += "</property>";
        for (size_t t = 0; t < 4; ++t) {
            if (m.texts[t].empty()) continue;
            out += "<property name=\"zvhost:marker.";
            Int(out, k);
            out += '.';
            out += kTextNames[t];
            out += "\">";
            Text(out, m.texts[t]);
            out += "</property>";
        }
        ++k;
    }
    k = 0;
    for (const int32_t applied : layer.effects) {
        const AppliedEffect& effect = s_.applied[static_cast<size_t>(applied)];
        out += "<property name=\"zvhost:effect.";
        Int(out, k++);
        out += "\">";
        Text(out, s_.effects[static_cast<size_t>(effect.installed)].match_name);
        out += "</property>";
    }
}

// One affine transition per drawn track onto the bottom one, in ascending
// order: each is applied onto the result so far, so the upper tracks cover
// the lower ones as the layers do. Then one mix per track that is heard: melt
// plays only the top track's sound without them.
void Exporter::WriteTransitions(XmlOut& out) const {
    for (size_t t = 0; t < tracks_.size(); ++t) {
        const Track& track = tracks_[t];
        if (track.group != kVideo) continue;
        out += "    <transition>";
        Property(out, "mlt_service", "affine");
        Property(out, "a_track", "0");
        IntProperty(out, "b_track", static_cast<int64_t>(t) + 1);
        if (track.boxed) {
            // Each entry's box held (discrete keys) from its first frame
            // until the next box, and a last key at the end: melt does not
            // hold a value past the last key. In output pixels with the
            // opacity as a fraction: units cannot be mixed.
            // Numbers and separators only: nothing in it to escape.
            out += "<property name=\"rect\">";
            bool any = false;
            int64_t last_key = -1;
            const double* last_box = nullptr;
            const auto key = [&](int64_t frame, const Placed& p, bool always) {
                if (frame <= last_key) return;
                if (!always && last_box != nullptr && std::equal(p.box, p.box + 4, last_box))
                    return;
                last_box = p.box;
                if (any) out += ';';
                any = true;
                Int(out, frame);
                out += "|=";
                for (int v = 0; v < 4; ++v) {
                    Pixels(out, p.box[v]);
                    out += ' ';
                }
                out += '1';
                last_key = frame;
            };
            for (size_t i = track.first; i < track.end; ++i)
                key(placed_[i].begin, placed_[i], false);
            if (track.end > track.first)
                key(std::max<int64_t>(frames_ - 1, 0), placed_[track.end - 1], true);
            out += "</property>";
            Property(out, "distort", "1");
        }
        out += "</transition>\n";
    }
    for (size_t t = 0; t < tracks_.size(); ++t) {
        if (!tracks_[t].sounds) continue;
        out += "    <transition>";
        Property(out, "mlt_service", "mix");
        Property(out, "a_track", "0");
        IntProperty(out, "b_track", static_cast<int64_t>(t) + 1);
        Property(out, "always_active", "1");
        Property(out, "sum", "1");
        out += "</transition>\n";
    }
}

}  // namespace mlt
}  // namespace zvh
