// The MLT export's producers: one for each item a track shows (and for each
// speed of it there), written item by item, and the lengths melt gives them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

#include "outputs/host_document.h"
#include "outputs/mlt_export.h"
#include "text/host_text.h"

namespace zvh {
namespace mlt {
namespace {

// melt resolves a relative resource against the XML file's folder; a probed
// file found under a relative root is named from the working folder instead.
std::string AbsoluteLocal(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return LocalTextAsUtf8(error ? path : absolute.string());
}

}  // namespace

std::string Unreachable(const HostState& s, const Item& item) {
    if (item.kind != ItemKind::kFootage) return {};
    const FileLookup* lookup = LookupOf(s, item);
    if (lookup == nullptr || lookup->from_manifest || lookup->trace.file.empty()) return {};
    const std::string& path = lookup->trace.file;
    for (const char c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return "its path holds a control character, which an MLT file cannot hold";
    }
    if (LocalTextAsUtf8(path) != path)
        return "its path is not UTF-8 (a name in another code page), which an MLT file cannot hold";
    return {};
}

// As melt counts them, from the source's duration once: the stretch is the
// inverse of the speed, so a warped producer holds rint(D x fps x |stretch|)
// (the plain one the stretch 1).
int64_t Exporter::ProducerLength(const Item& item, const ZvRatio& stretch) const {
    const ZvRatio duration{item.duration.value, item.duration.scale};
    const ZvRatio size{stretch.num < 0 ? -stretch.num : stretch.num, stretch.den};
    return RoundedProduct(duration, comp_.frame_rate, size);
}

// Once per item: a lookup hashes the item's path, and an item's producers
// on several tracks name it alike.
const ItemFacts& Exporter::Facts(const Item& item) const {
    if (facts_.empty()) facts_.resize(s_.items.size() + 1);
    ItemFacts& f = facts_[static_cast<size_t>(item.id)];
    if (f.known) return f;
    f.known = true;
    // Footage and placeholders answer a request of the plug-in; solids none.
    const bool requested =
        (item.kind == ItemKind::kFootage || item.kind == ItemKind::kPlaceholder) &&
        item.footage >= 0 && static_cast<size_t>(item.footage) < s_.footage.size();
    f.lookup = requested ? LookupOf(s_, item) : nullptr;
    f.rate = fps_;  // unknown: as if at the composition's rate
    if (f.lookup != nullptr && f.lookup->media.has_frame_rate) {
        const double rate = AspectOf(f.lookup->media.frame_rate, 0.0);
        if (rate > 0) f.rate = rate;
    }
    f.unreachable = Unreachable(s_, item);
    return f;
}

double Exporter::SourceRate(const Item& item) { return Facts(item).rate; }

void Exporter::AssignProducers() {
    std::map<std::pair<int32_t, double>, int32_t> warps;  // an item's speeds, numbered
    std::map<int32_t, int32_t> speeds;                    // how many an item has
    // An item's producer at normal speed on the track walked, by item id
    // (most entries); the warped ones in a map.
    struct Plain {
        size_t track = SIZE_MAX;
        size_t producer = 0;
    };
    std::vector<Plain> plain(s_.items.size() + 1);
    std::map<std::pair<int32_t, double>, size_t> warped;
    for (size_t t = 0; t < tracks_.size(); ++t) {
        warped.clear();
        for (size_t next = tracks_[t].first; next < tracks_[t].end; ++next) {
            Placed& p = placed_[next];
            const std::pair<int32_t, double> key{p.item, p.speed};
            size_t* known = nullptr;
            if (p.speed == 1.0) {
                Plain& mine = plain[static_cast<size_t>(p.item)];
                if (mine.track == t) known = &mine.producer;
            } else {
                const auto found = warped.find(key);
                if (found != warped.end()) known = &found->second;
            }
            if (known != nullptr) {
                p.producer = *known;
                Producer& shared = producers_[p.producer];
                p.warp = shared.warp;
                if (p.length >= 0 && p.in + p.count > std::max(shared.length, p.length))
                    shared.length = p.in + p.count;
                continue;
            }
            Producer producer;
            producer.item = p.item;
            producer.speed = p.speed;
            producer.track = t;
            if (p.speed != 1.0) {
                const auto warp = warps.emplace(key, 0);
                if (warp.second) warp.first->second = ++speeds[p.item];
                producer.warp = warp.first->second;
            }
            if (p.length >= 0 && p.in + p.count > p.length) producer.length = p.in + p.count;
            p.warp = producer.warp;
            p.producer = producers_.size();
            if (p.speed == 1.0) {
                plain[static_cast<size_t>(p.item)] = Plain{t, p.producer};
            } else {
                warped.emplace(key, p.producer);
            }
            producers_.push_back(producer);
        }
    }
}

void Exporter::ProducerId(XmlOut& out, size_t index) const {
    const Producer& p = producers_[index];
    ProducerId(out, p.item, p.warp, tracks_[p.track].id);
}

void Exporter::ProducerId(XmlOut& out, int32_t item, int32_t warp, const std::string& track_id) {
    out += 'i';
    Int(out, item);
    if (warp != 0) {
        out += 'w';
        Int(out, warp);
    }
    out += '.';
    out += track_id;
}

// Every producer, item by item in the order the items lie in memory, an
// item's producers in the order of their tracks.
void Exporter::WriteProducers(XmlOut& xml) const {
    // Counted out by item: the producers of each item after those of the
    // items before it, in the order they were made.
    std::vector<size_t> first(s_.items.size() + 2, 0);
    for (const Producer& p : producers_) ++first[static_cast<size_t>(p.item) + 1];
    for (size_t i = 1; i < first.size(); ++i) first[i] += first[i - 1];
    std::vector<size_t> written(producers_.size());
    for (size_t index = 0; index < producers_.size(); ++index)
        written[first[static_cast<size_t>(producers_[index].item)]++] = index;
    first = std::vector<size_t>();
    // The producers lie in the order of their tracks: those a few ahead are
    // fetched first.
    constexpr size_t kAhead = 8;
    for (size_t k = 0; k < written.size(); ++k) {
        if (k + kAhead < written.size()) __builtin_prefetch(&producers_[written[k + kAhead]]);
        const size_t index = written[k];
        const Producer& p = producers_[index];
        xml += "  <producer id=\"";
        ProducerId(xml, index);
        xml += "\">";
        WriteProducer(xml, s_.items[static_cast<size_t>(p.item - 1)], p);
        xml += "</producer>\n";
    }
}

void Exporter::WriteProducer(XmlOut& xml, const Item& item, const Producer& p) const {
    const bool still = item.kind == ItemKind::kFootage && IsStill(item);
    const int64_t hold = std::max<int64_t>(frames_, 1);
    bool path_differs = false;
    const ItemFacts& facts = Facts(item);
    // A file that the export cannot name stands in it as a placeholder.
    const bool placeholder = item.kind == ItemKind::kPlaceholder || !facts.unreachable.empty();
    if (item.kind != ItemKind::kFootage || placeholder) {
        Property(xml, "mlt_service", "color");
        Property(xml, "resource",
                 item.kind == ItemKind::kSolid ? ColourText(item.color, true) : missing_colour_);
        IntProperty(xml, "length", hold);
    } else {
        const FileLookup* lookup = facts.lookup;
        const bool probed =
            lookup != nullptr && !lookup->from_manifest && !lookup->trace.file.empty();
        if (!facts.has_local) {
            facts.local = probed ? AbsoluteLocal(lookup->trace.file) : HostTextToUtf8(item.path);
            facts.has_local = true;
        }
        const std::string& local = facts.local;
        path_differs = probed;
        if (p.speed != 1.0) {
            Property(xml, "mlt_service", "timewarp");
            // "speed:path": the speed's digits need no escaping.
            xml += "<property name=\"resource\">";
            Decimal(xml, p.speed, true);
            xml += ':';
            Escaped(xml, local);
            xml += "</property>";
        } else {
            Property(xml, "resource", local);
        }
        if (still) IntProperty(xml, "length", hold);
        // Longer than melt counts the file: its last frame is held, where
        // the host still shows it (a frame that starts before the end).
        if (p.length >= 0) IntProperty(xml, "length", p.length);
    }
    IntProperty(xml, "zvhost:item", item.id);
    TextProperty(xml, "zvhost:name", item.name);
    // The path the project names, where the resource does not already say it.
    // A placeholder stands for the file the plug-in asked for: its request
    // holds the whole path, the placeholder itself often only the name.
    if (item.kind == ItemKind::kPlaceholder) {
        const FileLookup* request = facts.lookup;
        TextProperty(xml, "zvhost:path", request != nullptr ? request->path : item.path);
    } else if (path_differs || placeholder) {
        TextProperty(xml, "zvhost:path", item.path);
    }
    if (placeholder) Property(xml, "zvhost:placeholder", "1");
}

}  // namespace mlt
}  // namespace zvh
