#include "outputs/host_document.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "outputs/editor_words.h"
#include "text/host_text.h"

namespace zvh {

const char* ItemKindName(ItemKind kind) {
    switch (kind) {
        case ItemKind::kFolder:
            return "folder";
        case ItemKind::kFootage:
            return "footage";
        case ItemKind::kPlaceholder:
            return "placeholder";
        case ItemKind::kSolid:
            return "solid";
        case ItemKind::kComposition:
            return "composition";
    }
    return "folder";
}

std::array<std::pair<const char*, int64_t>, 11> ReportCounts(const HostState& s) {
    int64_t kinds[5] = {0, 0, 0, 0, 0};  // by ItemKind
    for (const Item& item : s.items) ++kinds[static_cast<int>(item.kind)];
    int64_t keyframes = 0;
    for (const AppliedEffect& applied : s.applied) {
        for (const auto& param : applied.keys)
            keyframes += static_cast<int64_t>(param.second.size());
    }
    int64_t markers = 0;
    for (const Layer& layer : s.layers) markers += static_cast<int64_t>(layer.markers.size());
    return {{{"items", static_cast<int64_t>(s.items.size())},
             {"folders", kinds[static_cast<int>(ItemKind::kFolder)]},
             {"footage", kinds[static_cast<int>(ItemKind::kFootage)]},
             {"placeholders", kinds[static_cast<int>(ItemKind::kPlaceholder)]},
             {"solids", kinds[static_cast<int>(ItemKind::kSolid)]},
             {"compositions", kinds[static_cast<int>(ItemKind::kComposition)]},
             {"layers", static_cast<int64_t>(s.layers.size())},
             {"effects", static_cast<int64_t>(s.applied.size())},
             {"keyframes", keyframes},
             {"markers", markers},
             {"skipped_in_roots", s.finder.skipped()}}};
}

std::vector<FileWarning> FileWarnings(const HostState& s) {
    // The latest source time each footage item's layers reach (in and out
    // points are times in the source).
    std::vector<double> needed(s.items.size() + 1, 0.0);
    for (const Layer& layer : s.layers) {
        if (layer.source < 1 || static_cast<size_t>(layer.source) > s.items.size()) continue;
        double& need = needed[static_cast<size_t>(layer.source)];
        need = std::max({need, SecondsOf(layer.in_point), SecondsOf(layer.out_point)});
    }
    std::vector<FileWarning> warnings;
    for (const Item& item : s.items) {
        if (item.kind != ItemKind::kFootage) continue;
        const FileLookup* lookup = LookupOf(s, item);
        if (lookup == nullptr) continue;
        const double file = SecondsOf(lookup->file_duration);
        const double need = needed[static_cast<size_t>(item.id)];
        // A still (no length) lasts as long as asked; a millisecond is rounding.
        if (file > 0 && need > file + 0.0005) {
            warnings.push_back(
                {item.id, "short",
                 "the file is " + SecondsText(file) + ", clips need up to " + SecondsText(need)});
        }
        const std::vector<std::string>& others = lookup->trace.others;
        if (!others.empty()) {
            std::string detail = std::to_string(others.size() + 1) +
                                 " files match the path: chose " +
                                 LocalTextAsUtf8(lookup->trace.file) + ", not ";
            for (size_t i = 0; i < others.size(); ++i)
                detail += (i == 0 ? "" : ", ") + LocalTextAsUtf8(others[i]);
            warnings.push_back({item.id, "several", detail});
        }
    }
    return warnings;
}

std::vector<EffectSearch> MissingEffectSearches(const HostState& s) {
    std::vector<EffectSearch> searches = s.missing_effects;
    if (s.effect_search_open) searches.push_back(s.effect_search);
    return searches;
}

const FileLookup* LookupOf(const HostState& s, const Item& item) {
    const Footage& f = s.footage[static_cast<size_t>(item.footage)];
    return f.lookup >= 0 ? &s.lookups[static_cast<size_t>(f.lookup)] : nullptr;
}

std::string HexBytes(std::string_view bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

namespace {

using Json = nlohmann::ordered_json;

constexpr size_t kIndentLimit = 20000;

// The compact document written straight into one text through a cursor
// (the text's room grows by doubling, rarely: it is sized from the tables
// first). Integers by std::to_chars; numbers with a fraction by the JSON
// library's own shortest-digits conversion, so that they read back as they
// were; ASCII texts escaped in place as the library escapes them; only texts
// with bytes above ASCII still go through the library's serializer (for its
// UTF-8 checks and replacement). Finish() gives the text its length.
class CompactWriter {
public:
    CompactWriter(std::string& out, int32_t codepage)
        : out_(out),
          codepage_(codepage),
          serializer_(nlohmann::detail::output_adapter<char, std::string>(scratch_), ' ',
                      Json::error_handler_t::replace) {
        const size_t used = out_.size();
        out_.resize(out_.capacity() > used + kSlack ? out_.capacity() : used + kSlack);
        at_ = out_.data() + used;
        end_ = out_.data() + out_.size();
    }
    CompactWriter(const CompactWriter&) = delete;
    CompactWriter& operator=(const CompactWriter&) = delete;

    // Cuts the text to what was written; nothing may be written after it.
    void Finish() { out_.resize(static_cast<size_t>(at_ - out_.data())); }

    // A literal's length is known where it is written: nothing measures it,
    // and its copy is a few moves (a call of the C library for each would
    // cost more than the bytes; under wine both are byte loops).
    template <size_t N>
    void Raw(const char (&text)[N]) {
        Put(text, N - 1);
    }
    void Raw(std::string_view text) { Put(text.data(), text.size()); }
    void Raw(char c) {
        Need(1);
        *at_++ = c;
    }
    // `"key":` after a comma unless it is the first key of its object.
    template <size_t N>
    void Key(const char (&key)[N], bool first = false) {
        Need(N + 3);
        if (!first) *at_++ = ',';
        *at_++ = '"';
        std::memcpy(at_, key, N - 1);
        at_ += N - 1;
        *at_++ = '"';
        *at_++ = ':';
    }
    void Key(std::string_view key, bool first = false) {
        const size_t n = key.size();
        Need(n + 4);
        if (!first) *at_++ = ',';
        *at_++ = '"';
        std::memcpy(at_, key.data(), n);
        at_ += n;
        *at_++ = '"';
        *at_++ = ':';
    }
    void Int(int64_t value) {
        Need(24);
        at_ = std::to_chars(at_, at_ + 24, value).ptr;
    }
    void Double(double value) {
        if (!std::isfinite(value)) {
            Put("null", 4);
            return;
        }
        Need(kNumberRoom);
        // A whole number of at most 15 digits (most of a document's: scales,
        // positions, colours) comes out of the library's conversion as its
        // digits and ".0"; written so without the search for digits.
        const double magnitude = std::fabs(value);
        if (magnitude < 1e15 && magnitude == std::floor(magnitude)) {
            if (std::signbit(value)) *at_++ = '-';
            at_ = std::to_chars(at_, at_ + 24, static_cast<int64_t>(magnitude)).ptr;
            *at_++ = '.';
            *at_++ = '0';
            return;
        }
        at_ = nlohmann::detail::to_chars(at_, at_ + kNumberRoom, value);
    }
    // A text that is meant to be UTF-8 already (the host's own, local paths).
    void Text(std::string_view text) {
        const size_t n = text.size();
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        size_t i = 0;
        while (i < n && kPlain[bytes[i]]) ++i;
        if (i == n) {
            Need(n + 2);
            *at_++ = '"';
            std::memcpy(at_, text.data(), n);
            at_ += n;
            *at_++ = '"';
            return;
        }
        for (size_t j = i; j < n; ++j) {
            if (bytes[j] >= 0x80) {
                scratch_.clear();
                serializer_.dump(Json(std::string(text)), false, false, 0);
                Put(scratch_.data(), scratch_.size());
                return;
            }
        }
        // ASCII with escapes: at most six bytes for one.
        Need(6 * n + 2);
        *at_++ = '"';
        std::memcpy(at_, text.data(), i);
        at_ += i;
        for (; i < n; ++i) {
            const unsigned char c = bytes[i];
            if (kPlain[c]) {
                *at_++ = static_cast<char>(c);
                continue;
            }
            *at_++ = '\\';
            switch (c) {
                case '"':
                    *at_++ = '"';
                    break;
                case '\\':
                    *at_++ = '\\';
                    break;
                case '\b':
                    *at_++ = 'b';
                    break;
                case '\f':
                    *at_++ = 'f';
                    break;
                case '\n':
                    *at_++ = 'n';
                    break;
                case '\r':
                    *at_++ = 'r';
                    break;
                case '\t':
                    *at_++ = 't';
                    break;
                default: {
                    static const char kHex[] = "0123456789abcdef";
                    *at_++ = 'u';
                    *at_++ = '0';
                    *at_++ = '0';
                    *at_++ = kHex[c >> 4];
                    *at_++ = kHex[c & 15];
                }
            }
        }
        *at_++ = '"';
    }
    // A text of the project, in the code page in force; false when some of
    // its bytes have no character there.
    bool ProjectText(std::string_view text) {
        if (IsPlain(text)) {
            Text(text);
            return true;
        }
        const bool whole = CodepageToUtf8(codepage_, text, &converted_);
        Text(converted_);
        return whole;
    }
    void ProjectTexts(const std::vector<std::string>& texts) {
        Raw('[');
        for (size_t i = 0; i < texts.size(); ++i) {
            if (i != 0) Raw(',');
            (void)ProjectText(texts[i]);
        }
        Raw(']');
    }
    void Texts(const std::vector<std::string>& texts) {
        Raw('[');
        for (size_t i = 0; i < texts.size(); ++i) {
            if (i != 0) Raw(',');
            Text(texts[i]);
        }
        Raw(']');
    }
    // `"key":text` of the project, with `"key_bytes":"hex"` after it when some
    // of its bytes have no character in the code page.
    void Name(const char* key, std::string_view text, bool first = false) {
        Key(key, first);
        if (ProjectText(text)) return;
        Raw(",\"");
        Raw(key);
        Raw("_bytes\":\"");
        const std::string hex = HexBytes(text);
        Put(hex.data(), hex.size());
        Raw('"');
    }
    void Time(const ZvTime& t) {
        Put("{\"value\":", 9);
        Int(t.value);
        Put(",\"scale\":", 9);
        Int(t.scale);
        Raw('}');
    }
    void Ratio(const ZvRatio& r) {
        Put("{\"num\":", 7);
        Int(r.num);
        Put(",\"den\":", 7);
        Int(r.den);
        Raw('}');
    }
    void Doubles(const double* values, size_t n) {
        Raw('[');
        for (size_t i = 0; i < n; ++i) {
            if (i != 0) Raw(',');
            Double(values[i]);
        }
        Raw(']');
    }
    void Color(const ZvColor& c) {
        const double values[4] = {c.alpha, c.red, c.green, c.blue};
        Doubles(values, 4);
    }

private:
    // Room first: a document's opening; numbers: what the library's
    // conversion asks for.
    static constexpr size_t kSlack = 4096;
    static constexpr size_t kNumberRoom = 64;

    // The bytes a JSON text holds as they are: printable ASCII but `"` and `\`.
    static constexpr std::array<bool, 256> kPlain = [] {
        std::array<bool, 256> t{};
        for (int c = 0x20; c < 0x80; ++c) t[static_cast<size_t>(c)] = c != '"' && c != '\\';
        return t;
    }();

    static bool IsPlain(std::string_view text) {
        for (const char c : text)
            if (!kPlain[static_cast<unsigned char>(c)]) return false;
        return true;
    }

    void Need(size_t n) {
        if (static_cast<size_t>(end_ - at_) < n) Grow(n);
    }
    void Grow(size_t n) {
        const size_t used = static_cast<size_t>(at_ - out_.data());
        out_.resize(2 * out_.size() > used + n + kSlack ? 2 * out_.size() : used + n + kSlack);
        at_ = out_.data() + used;
        end_ = out_.data() + out_.size();
    }
    void Put(const char* bytes, size_t n) {
        Need(n);
        std::memcpy(at_, bytes, n);
        at_ += n;
    }

    std::string& out_;
    int32_t codepage_;
    char* at_ = nullptr;
    char* end_ = nullptr;
    std::string converted_;
    std::string scratch_;
    nlohmann::detail::serializer<Json> serializer_;
};

// The last export of the composition (the MLT file) and what it could not
// carry exactly, layer by layer.
void WriteExport(CompactWriter& w, const HostState& s) {
    const ExportRecord& e = s.exported;
    w.Raw(",\"export\":{\"format\":\"mlt\"");
    w.Key("file");
    w.Text(e.file);
    w.Key("composition");
    w.Int(e.composition);
    w.Key("video_tracks");
    w.Int(e.video_tracks);
    w.Key("other_tracks");
    w.Int(e.other_tracks);
    w.Key("entries");
    w.Int(e.entries);
    const auto notes = [&](const char* key, const std::vector<ExportNote>& list, const char* what) {
        w.Key(key);
        w.Raw('[');
        for (size_t i = 0; i < list.size(); ++i) {
            const Layer& layer = s.layers[static_cast<size_t>(list[i].layer)];
            if (i != 0) w.Raw(',');
            w.Raw("{\"layer\":");
            (void)w.ProjectText(layer.name);
            w.Key("made");
            w.Int(layer.made);
            if (what != nullptr) {
                w.Key(what);
                w.Text(list[i].what);
            }
            w.Raw('}');
        }
        w.Raw(']');
    };
    notes("effects_not_carried", e.effects, "match_name");
    notes("rounded", e.rounded, nullptr);
    notes("shortened", e.shortened, nullptr);
    notes("skipped", e.skipped, "reason");
    notes("unreachable", e.unreachable, "reason");
    w.Raw('}');
}

void WritePlace(CompactWriter& w, const FilePlace& place, bool first) {
    w.Key("offset", first);
    w.Int(place.offset);
    w.Key("line");
    w.Int(place.line);
    w.Key("section");
    if (place.section.empty()) {
        w.Raw("null");
    } else {
        w.Text(place.section);
    }
    w.Key("text");
    w.Text(place.text);
}

// A cause's own keys after its words: the code page it reads as, its place.
void WriteCauseFields(CompactWriter& w, const DiagnosisCause& cause) {
    if (cause.codepage != 0) {
        w.Key("codepage");
        w.Int(cause.codepage);
    }
    if (cause.has_place) WritePlace(w, cause.place, false);
    if (!cause.reads_as.empty()) {
        w.Key("reads_as");
        w.Text(cause.reads_as);
    }
}

// Where reading stopped in the project file of a failed import, and what its
// bytes point to.
void WriteDiagnosis(CompactWriter& w, const ProjectDiagnosis& d) {
    w.Key("diagnosis");
    w.Raw("{\"file\":");
    w.Text(LocalTextAsUtf8(d.file));
    w.Key("size");
    if (d.size < 0) {
        w.Raw("null");
    } else {
        w.Int(d.size);
    }
    w.Key("read");
    w.Raw("{\"reads\":");
    w.Int(d.reads.reads);
    w.Key("bytes");
    w.Int(d.reads.bytes);
    w.Key("end");
    w.Int(d.reads.end);
    w.Key("refused");
    w.Int(d.reads.refused);
    w.Key("stopped");
    if (d.has_stopped) {
        w.Raw('{');
        WritePlace(w, d.stopped, true);
        w.Raw('}');
    } else {
        w.Raw("null");
    }
    w.Raw("},\"causes\":[");
    bool first = true;
    for (const DiagnosisCause& cause : d.causes) {
        if (!first) w.Raw(',');
        first = false;
        w.Raw("{\"cause\":");
        w.Text(cause.cause);
        w.Key("message");
        w.Text(cause.message);
        WriteCauseFields(w, cause);
        w.Raw('}');
    }
    w.Raw("]}");
}

// What did not carry over, and what did: every footage item with where it came
// from, every placeholder with where its file was looked for and why it was not
// opened, the effects searched for and not installed, the messages and counts.
void WriteReport(CompactWriter& w, const HostState& s) {
    w.Raw("{\"found\":[");
    bool first = true;
    for (const Item& item : s.items) {
        if (item.kind != ItemKind::kFootage) continue;
        const FileLookup* lookup = LookupOf(s, item);
        const bool probed = lookup != nullptr && !lookup->from_manifest;
        if (!first) w.Raw(',');
        first = false;
        w.Raw("{\"item\":");
        w.Int(item.id);
        w.Name("name", item.name);
        w.Name("path", item.path);
        w.Key("source");
        w.Raw(probed ? "\"probe\"" : "\"manifest\"");
        if (probed) {
            w.Key("file");
            w.Text(lookup->trace.file);
            if (lookup->trace.codepage_bytes) {
                // Its name is no UTF-8: the bytes as they stand on disk.
                w.Key("file_bytes");
                w.Text(HexBytes(lookup->trace.file));
            }
            w.Key("format");
            w.Text(lookup->media.format);
            // Which form of the name is on disk: as converted to UTF-8, or the
            // code page's own bytes (an archive unpacked by an old tool).
            w.Key("name_form");
            w.Raw(lookup->trace.codepage_bytes ? "\"codepage_bytes\"" : "\"utf8\"");
            w.Key("others");
            w.Texts(lookup->trace.others);
        }
        w.Key("width");
        w.Int(item.width);
        w.Key("height");
        w.Int(item.height);
        w.Key("pixel_aspect");
        w.Ratio(item.pixel_aspect);
        w.Key("duration");
        w.Time(item.duration);
        w.Key("frame_rate");
        if (probed && lookup->media.has_frame_rate) {
            w.Ratio(lookup->media.frame_rate);
        } else {
            w.Raw("null");
        }
        w.Key("still");
        w.Raw(probed && lookup->media.still ? "true" : "false");
        w.Raw('}');
    }
    w.Raw("],\"placeholders\":[");
    first = true;
    for (const Item& item : s.items) {
        if (item.kind != ItemKind::kPlaceholder) continue;
        const FileLookup* lookup = LookupOf(s, item);
        if (!first) w.Raw(',');
        first = false;
        w.Raw("{\"item\":");
        w.Int(item.id);
        w.Name("name", item.name);
        if (lookup == nullptr) {
            w.Name("path", item.path);
            w.Raw(",\"mapped\":null,\"roots\":[],\"reason\":\"no_request\",\"detail\":");
            w.Text("the plug-in made this placeholder without asking the host for a file");
        } else {
            w.Name("path", lookup->path);
            w.Key("mapped");
            if (lookup->trace.mapped.empty()) {
                w.Raw("null");
            } else {
                w.Text(lookup->trace.mapped);
            }
            w.Key("roots");
            w.Texts(lookup->trace.roots);
            if (!lookup->trace.file.empty()) {
                w.Key("file");
                w.Text(lookup->trace.file);
            }
            w.Key("reason");
            w.Text(MediaProblemCode(lookup->problem));
            w.Key("detail");
            w.Text(lookup->detail);
        }
        w.Raw('}');
    }
    w.Raw("],\"warnings\":[");
    first = true;
    for (const FileWarning& warning : FileWarnings(s)) {
        if (!first) w.Raw(',');
        first = false;
        const Item& item = s.items[static_cast<size_t>(warning.item - 1)];
        w.Raw("{\"item\":");
        w.Int(item.id);
        w.Name("name", item.name);
        w.Name("path", item.path);
        w.Key("warning");
        w.Text(warning.code);
        w.Key("detail");
        w.Text(warning.detail);
        w.Raw('}');
    }
    // What the project file's own bytes call for: no item, the file's path.
    for (const DiagnosisCause& warning : s.diagnosis.warnings) {
        if (!first) w.Raw(',');
        first = false;
        w.Raw("{\"item\":null,\"name\":null,\"path\":");
        w.Text(LocalTextAsUtf8(s.diagnosis.file));
        w.Key("warning");
        w.Text(warning.cause);
        w.Key("detail");
        w.Text(warning.message);
        WriteCauseFields(w, warning);
        w.Raw('}');
    }
    w.Raw("],\"missing_effects\":[");
    first = true;
    for (const EffectSearch& search : MissingEffectSearches(s)) {
        if (!first) w.Raw(',');
        first = false;
        if (search.layer >= 0 && static_cast<size_t>(search.layer) < s.layers.size()) {
            const Layer& layer = s.layers[static_cast<size_t>(search.layer)];
            w.Raw("{\"composition\":");
            w.Int(s.comps[static_cast<size_t>(layer.comp)].item);
            w.Key("layer");
            (void)w.ProjectText(layer.name);
            w.Key("made");
            w.Int(layer.made);
        } else {
            w.Raw("{\"composition\":null,\"layer\":null,\"made\":null");
        }
        w.Key("match_name");
        if (search.named) {
            (void)w.ProjectText(search.match_name);
        } else {
            w.Raw("null");
        }
        w.Raw('}');
    }
    w.Raw("],\"messages\":");
    w.ProjectTexts(s.messages);
    if (s.diagnosis.failed) WriteDiagnosis(w, s.diagnosis);
    w.Raw(",\"counts\":{");
    first = true;
    for (const auto& total : ReportCounts(s)) {
        w.Key(total.first, first);
        first = false;
        w.Int(total.second);
    }
    w.Raw('}');
    if (s.exported.made) WriteExport(w, s);
    w.Raw('}');
}

void WriteItem(CompactWriter& w, const Item& item) {
    w.Raw("{\"id\":");
    w.Int(item.id);
    w.Key("kind");
    w.Text(ItemKindName(item.kind));
    w.Name("name", item.name);
    w.Key("parent");
    if (item.parent == 0) {
        w.Raw("null");
    } else {
        w.Int(item.parent);
    }
    const bool footage = item.kind == ItemKind::kFootage || item.kind == ItemKind::kPlaceholder;
    if (footage) w.Name("path", item.path);
    if (item.kind != ItemKind::kFolder) {
        w.Key("width");
        w.Int(item.width);
        w.Key("height");
        w.Int(item.height);
    }
    if (footage || item.kind == ItemKind::kComposition) {
        w.Key("duration");
        w.Time(item.duration);
    }
    if (item.has_layer_id) {
        w.Key("layer_id");
        w.Int(item.layer_id);
    }
    if (item.kind == ItemKind::kSolid) {
        w.Key("color");
        w.Color(item.color);
    }
    w.Raw('}');
}

void WriteLayer(CompactWriter& w, const HostState& s, const Layer& layer) {
    w.Raw("{\"made\":");
    w.Int(layer.made);
    w.Name("name", layer.name);
    w.Key("source");
    w.Int(layer.source);
    w.Key("flags");
    w.Int(layer.flags);
    w.Key("in_point");
    w.Time(layer.in_point);
    w.Key("out_point");
    w.Time(layer.out_point);
    w.Key("start_time");
    w.Time(layer.start_time);
    w.Key("stretch");
    w.Ratio(layer.stretch);
    w.Key("scale");
    w.Doubles(layer.scale.data(), 3);
    w.Key("position");
    w.Doubles(layer.position.data(), 3);
    w.Key("markers");
    w.Raw('[');
    bool first_marker = true;
    for (const Marker& m : layer.markers) {
        if (!first_marker) w.Raw(',');
        first_marker = false;
        w.Raw("{\"time\":");
        w.Time(m.time);
        w.Key("texts");
        w.Raw('[');
        for (size_t t = 0; t < m.texts.size(); ++t) {
            if (t != 0) w.Raw(',');
            (void)w.ProjectText(m.texts[t]);
        }
        w.Raw("]}");
    }
    w.Raw(']');
    w.Key("effects");
    w.Raw('[');
    for (size_t e = 0; e < layer.effects.size(); ++e) {
        const AppliedEffect& applied = s.applied[static_cast<size_t>(layer.effects[e])];
        if (e != 0) w.Raw(',');
        w.Raw("{\"match_name\":");
        w.Text(s.effects[static_cast<size_t>(applied.installed)].match_name);
        w.Key("keyframes");
        w.Raw('[');
        bool first = true;
        for (const auto& param : applied.keys) {
            for (const ParamKey& key : param.second) {
                if (!first) w.Raw(',');
                first = false;
                w.Raw("{\"param\":");
                w.Int(param.first);
                w.Key("time");
                w.Time(key.time);
                w.Key("value");
                w.Doubles(key.value.data(), 4);
                w.Raw('}');
            }
        }
        w.Raw("]}");
    }
    w.Raw("]}");
}

}  // namespace

std::array<std::pair<const char*, int64_t>, 10> AuditCounts(const HostState& s) {
    return {{{"suites_held", s.held_suites},
             {"memory_handles", s.live_mem + s.live_core},
             {"core_handles", s.live_core},
             {"files_open", s.open_files},
             {"file_objects", s.live_files},
             {"quiet_sections_open", static_cast<int64_t>(s.quiet_open.size())},
             {"streams", s.live_streams},
             {"stream_values", s.live_stream_values},
             {"effect_refs", s.live_effect_refs},
             {"string_tables", s.live_tables}}};
}

namespace {

std::string CompactDocument(const HostState& s) {
    std::string out;
    // 300 to 370 bytes per item and per layer: one allocation for most projects.
    out.reserve(4096 + 384 * (s.items.size() + s.layers.size()));
    CompactWriter w(out, s.codepage);
    w.Raw("{\"messages\":");
    w.ProjectTexts(s.messages);
    w.Key("beeps");
    w.Int(s.beeps);
    w.Key("verification_reports");
    w.ProjectTexts(s.verification_reports);
    w.Key("violations");
    w.ProjectTexts(s.violations);
    w.Key("file_types");
    w.Raw('[');
    for (size_t i = 0; i < s.file_types.size(); ++i) {
        const FileType& t = s.file_types[i];
        if (i != 0) w.Raw(',');
        w.Raw('{');
        w.Name("name", t.name, true);
        w.Key("codes");
        w.ProjectTexts(t.codes);
        w.Key("extensions");
        w.ProjectTexts(t.extensions);
        w.Raw('}');
    }
    w.Raw(']');
    w.Key("items");
    w.Raw('[');
    for (size_t i = 0; i < s.items.size(); ++i) {
        if (i != 0) w.Raw(',');
        WriteItem(w, s.items[i]);
    }
    w.Raw(']');
    w.Key("compositions");
    w.Raw('[');
    for (size_t i = 0; i < s.comps.size(); ++i) {
        const Composition& c = s.comps[i];
        if (i != 0) w.Raw(',');
        w.Raw("{\"item\":");
        w.Int(c.item);
        w.Name("name", s.items[static_cast<size_t>(c.item - 1)].name);
        w.Key("width");
        w.Int(c.width);
        w.Key("height");
        w.Int(c.height);
        w.Key("pixel_aspect");
        w.Ratio(c.pixel_aspect);
        w.Key("frame_rate");
        w.Ratio(c.frame_rate);
        w.Key("duration");
        w.Time(c.duration);
        w.Key("background");
        w.Color(c.background);
        w.Key("layers");
        w.Raw('[');
        // Top of the stack first: the layer made last.
        bool first = true;
        for (auto it = c.layers.rbegin(); it != c.layers.rend(); ++it) {
            if (!first) w.Raw(',');
            first = false;
            WriteLayer(w, s, s.layers[static_cast<size_t>(*it)]);
        }
        w.Raw("]}");
    }
    w.Raw(']');
    w.Key("audit");
    w.Raw('{');
    bool first = true;
    for (const auto& entry : AuditCounts(s)) {
        w.Key(entry.first, first);
        first = false;
        w.Int(entry.second);
    }
    w.Raw('}');
    w.Key("report");
    WriteReport(w, s);
    w.Raw('}');
    w.Finish();
    return out;
}

// The compact text laid out as nlohmann's dump with an indentation of 2 lays
// it out: a line per member and element, "key": value, empty objects and
// arrays as {} and [], texts copied as they are.
// Lays the compact text out into `out` when it is given, else only counts the
// bytes that the layout takes: the same walk both times, so that the text is
// written once into a block of its exact size.
size_t LayOut(const std::string& in, char* out) {
    // The bytes that lay the text out; everything else is copied in runs.
    static const auto kLayout = [] {
        std::array<bool, 256> t{};
        for (unsigned char c : std::string("\"{}[],:")) t[c] = true;
        return t;
    }();
    size_t size = 0;
    const auto put = [&](const char* from, size_t count) {
        if (out != nullptr) std::memcpy(out + size, from, count);
        size += count;
    };
    const auto put_char = [&](char c) {
        if (out != nullptr) out[size] = c;
        ++size;
    };
    int depth = 0;
    const auto new_line = [&](int d) {
        put_char('\n');
        const size_t spaces = static_cast<size_t>(2 * d);
        if (out != nullptr) std::memset(out + size, ' ', spaces);
        size += spaces;
    };
    const size_t n = in.size();
    const char* text = in.data();
    size_t i = 0;
    while (i < n) {
        const char c = text[i];
        switch (c) {
            case '"': {
                size_t j = i + 1;
                while (j < n && text[j] != '"') j += text[j] == '\\' ? 2 : 1;
                const size_t end = j < n ? j + 1 : n;
                put(text + i, end - i);
                i = end;
                break;
            }
            case '{':
            case '[': {
                const char close = c == '{' ? '}' : ']';
                put_char(c);
                if (i + 1 < n && text[i + 1] == close) {
                    put_char(close);
                    ++i;
                } else {
                    new_line(++depth);
                }
                ++i;
                break;
            }
            case '}':
            case ']':
                new_line(--depth);
                put_char(c);
                ++i;
                break;
            case ',':
                put_char(',');
                new_line(depth);
                ++i;
                break;
            case ':':
                put(": ", 2);
                ++i;
                break;
            default: {
                size_t j = i + 1;
                while (j < n && !kLayout[static_cast<unsigned char>(text[j])]) ++j;
                put(text + i, j - i);
                i = j;
                break;
            }
        }
    }
    return size;
}

std::string Indented(const std::string& in) {
    std::string out(LayOut(in, nullptr), '\0');
    (void)LayOut(in, out.data());
    return out;
}

}  // namespace

// The project's texts are converted from the code page in force to UTF-8
// (U+FFFD for bytes with no character there, the bytes kept beside a name or
// path in hex); the host's own texts and local paths are UTF-8 already, an
// invalid byte among them becomes U+FFFD. Large projects are written without
// indentation; the indented document is the compact one laid out.
std::string DocumentJson(const HostState& s) {
    if (s.items.size() + s.layers.size() > kIndentLimit) return CompactDocument(s);
    return Indented(CompactDocument(s));
}

std::string CompactDocumentJson(const HostState& s) { return CompactDocument(s); }

std::string ReportDocumentJson(const HostState& s) {
    std::string compact = "{\"report\":";
    CompactWriter w(compact, s.codepage);
    WriteReport(w, s);
    w.Raw('}');
    w.Finish();
    return Indented(compact);
}

std::string CallLogJson(const HostState& s) {
    Json log = Json::array();
    std::vector<uint32_t> counts(kCallCount, 0);
    size_t restart = 0;
    for (size_t i = 0; i < s.call_log.size(); ++i) {
        if (restart < s.call_log_restarts.size() && s.call_log_restarts[restart] == i) {
            counts.assign(kCallCount, 0);
            ++restart;
        }
        const auto id = static_cast<CallId>(s.call_log[i]);
        log.push_back(std::string(Call(id).rule) + "@" + std::to_string(++counts[id]));
    }
    return log.dump();
}

}  // namespace zvh
