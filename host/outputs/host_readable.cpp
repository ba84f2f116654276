// The readable view of the host project (zvhost without --json), written
// straight from the tables. It shows what the JSON document holds, as that
// document reads back: every text as its JSON text decodes (the project's
// texts converted from the code page in force, the host's own with U+FFFD
// for a byte that is no UTF-8), every number with a fraction as it
// reads back (the JSON numbers round-trip), and a number that the document
// can only write as null (not finite) ends the view where a reader of the
// document would have stopped.
#include "outputs/host_readable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "outputs/editor_words.h"
#include "outputs/host_document.h"
#include "text/host_text.h"

namespace zvh {
namespace {

// A number that the document writes as null: a reader of the document stops
// there with this error.
struct NotANumber {};

const char kNotANumber[] = "[json.exception.type_error.302] type must be number, but is null";

// A text of the project as the document gives it back.
std::string Shown(const HostState& s, std::string_view text) {
    std::string utf8;
    (void)CodepageToUtf8(s.codepage, text, &utf8);
    return utf8;
}

// A text of the host's own or a local path as the document gives it back.
std::string Shown(const std::string& text) { return LocalTextAsUtf8(text); }

// Numbers as "%.0f" (whole numbers) or "%.4g" write them, through to_chars,
// which gives printf's digits in the "C" locale.
std::string Number(double v) {
    char text[64];
    std::to_chars_result r{};
    if (std::floor(v) == v && std::fabs(v) < 1e15) {
        if (v == 0 && std::signbit(v)) return "-0";
        r = std::to_chars(text, text + sizeof text, static_cast<int64_t>(v));
    } else {
        r = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 4);
    }
    return std::string(text, r.ptr);
}

double Seconds(const ZvTime& t) {
    const double scale = static_cast<double>(t.scale);
    return scale == 0 ? 0.0 : static_cast<double>(t.value) / scale;
}

// "8.000 s (240 f)" at the frame rate of the composition.
std::string TimeText(const ZvTime& t, double fps) {
    char text[64];
    const double s = Seconds(t);
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text, s, std::chars_format::fixed, 3);
    std::string out(text, r.ptr);
    out += " s (";
    out += Number(std::round(s * fps * 100.0) / 100.0);
    out += " f)";
    return out;
}

std::string RatioText(const ZvRatio& r) {
    return std::to_string(r.num) + "/" + std::to_string(r.den);
}

std::string DoublesText(const double* values, size_t n) {
    std::string text;
    for (size_t i = 0; i < n; ++i) {
        if (!std::isfinite(values[i])) throw NotANumber{};
        text += (text.empty() ? "" : ",") + Number(values[i]);
    }
    return text;
}

std::string ColorText(const ZvColor& c) {
    const double values[4] = {c.alpha, c.red, c.green, c.blue};
    return DoublesText(values, 4);
}

// Items nested deeper than this are indented as deep as this and say their
// depth: bins nested thousands deep would otherwise print gigabytes of blanks.
constexpr int kIndentCap = 32;

void PrintItem(const HostState& s, const Item& item, int depth, std::string& out) {
    out.append(static_cast<size_t>(2 + 2 * std::min(depth, kIndentCap)), ' ');
    if (depth > kIndentCap) out += "(depth " + std::to_string(depth) + ") ";
    out += "[" + std::to_string(item.id) + "] " + ItemKindName(item.kind) + " \"" +
           Shown(s, item.name) + "\"";
    const bool footage = item.kind == ItemKind::kFootage || item.kind == ItemKind::kPlaceholder;
    if (footage) out += "  " + Shown(s, item.path);
    if (item.kind != ItemKind::kFolder) {
        out += "  " + std::to_string(item.width) + " x " + std::to_string(item.height);
    }
    if (footage || item.kind == ItemKind::kComposition) {
        out += "  " + Number(Seconds(item.duration)) + " s";
    }
    if (item.has_layer_id) out += "  layer " + std::to_string(item.layer_id);
    if (item.kind == ItemKind::kSolid) {
        (void)ColorText(item.color);  // a colour the document cannot write stops here
        out += "  colour " + ColourText(item.color);
    }
    out += "\n";
}

void PrintTree(const HostState& s, std::string& out) {
    std::map<int, std::vector<size_t>> children;  // parent id (0: top) -> item positions
    for (size_t i = 0; i < s.items.size(); ++i) children[s.items[i].parent].push_back(i);
    // Depth-first without recursion: nesting comes from the imported file.
    std::vector<std::pair<size_t, int>> stack;
    const auto push_children = [&](int parent, int depth) {
        const auto found = children.find(parent);
        if (found == children.end()) return;
        for (auto it = found->second.rbegin(); it != found->second.rend(); ++it)
            stack.emplace_back(*it, depth);
    };
    push_children(0, 0);
    while (!stack.empty()) {
        const auto [index, depth] = stack.back();
        stack.pop_back();
        PrintItem(s, s.items[index], depth, out);
        push_children(s.items[index].id, depth + 1);
    }
}

// "00:00:10:00 (10.000 s)": timecode first where the composition has a rate.
std::string AtText(double seconds, double fps) {
    const std::string timecode = Timecode(seconds, fps);
    return timecode.empty() ? SecondsText(seconds) : timecode + " (" + SecondsText(seconds) + ")";
}

// "00:00:10:00 to 00:00:16:00 (10.000 s to 16.000 s)".
std::string FromToText(double from, double to, double fps) {
    const std::string a = Timecode(from, fps);
    const std::string b = Timecode(to, fps);
    const std::string seconds = SecondsText(from) + " to " + SecondsText(to);
    return a.empty() || b.empty() ? seconds : a + " to " + b + " (" + seconds + ")";
}

// Why a placeholder holds no file, as the report says it.
std::string MissingReason(const HostState& s, const Item& placeholder) {
    const FileLookup* lookup = LookupOf(s, placeholder);
    if (lookup == nullptr)
        return "no_request, the plug-in made this placeholder without asking the host for a file";
    return std::string(MediaProblemCode(lookup->problem)) + ", " + Shown(lookup->detail);
}

// What the layer shows: the file, the placeholder and why, the solid's colour.
std::string SourceText(const HostState& s, const Layer& layer) {
    const Item* source = SourceOf(s, layer);
    if (source == nullptr) return "source [" + std::to_string(layer.source) + "], no such item";
    std::string text = std::string(ItemKindName(source->kind)) + " [" + std::to_string(source->id) +
                       "] \"" + Shown(s, source->name) + "\"";
    switch (source->kind) {
        case ItemKind::kFootage:
            text += "  " + Shown(s, source->path);
            break;
        case ItemKind::kPlaceholder: {
            // The whole path the plug-in asked for, where it asked.
            const FileLookup* lookup = LookupOf(s, *source);
            text += "  " + Shown(s, lookup != nullptr ? lookup->path : source->path) + ": " +
                    MissingReason(s, *source);
            break;
        }
        case ItemKind::kSolid:
            (void)ColorText(source->color);
            text += "  " + ColourText(source->color);
            break;
        default:
            break;
    }
    return text;
}

// "0": text 1 "0"; the texts that are set, each named.
std::string MarkerTextsText(const HostState& s, const Marker& m) {
    std::string text;
    for (size_t t = 0; t < m.texts.size(); ++t) {
        if (m.texts[t].empty()) continue;
        text += (text.empty() ? "" : ", ") + std::string("text ") + std::to_string(t + 1) + " \"" +
                Shown(s, m.texts[t]) + "\"";
    }
    return text.empty() ? "no text" : text;
}

// fps is the composition's rate for its timecode; frames the rate the host's
// numbers are counted in frames at (as the document gives the rate).
void PrintLayer(const HostState& s, const Layer& layer, size_t position, double fps, double frames,
                bool raw, std::string& out) {
    // The host's own numbers, in the order the document writes them: one that
    // the document cannot write stops the view here, shown or not.
    std::string numbers = "     raw: made " + std::to_string(layer.made) + ", source [" +
                          std::to_string(layer.source) + "], flags " + std::to_string(layer.flags) +
                          ", in " + TimeText(layer.in_point, frames) + ", out " +
                          TimeText(layer.out_point, frames) + ", start " +
                          TimeText(layer.start_time, frames) + ", stretch " +
                          RatioText(layer.stretch) + ", scale ";
    numbers += DoublesText(layer.scale.data(), 3);
    numbers += ", position ";
    numbers += DoublesText(layer.position.data(), 3);
    numbers += "\n";

    const CompSpan span = LayerCompSpan(layer);
    out += "  " + std::to_string(position) + ". \"" + Shown(s, layer.name) + "\"  " +
           FromToText(span.from, span.to, fps);
    const std::string speed = SpeedText(layer.stretch);
    if (!speed.empty()) out += ", speed " + speed;
    if (Reversed(layer.stretch)) out += ", reversed";
    const std::string switches = SwitchesText(layer, SourceOf(s, layer));
    if (!switches.empty()) out += ", " + switches;
    out += "\n     " + SourceText(s, layer) + "\n";
    if (raw) out += numbers;
    for (const Marker& m : layer.markers) {
        out += "     marker at " + AtText(MarkerCompSeconds(layer, m), fps) + ": " +
               MarkerTextsText(s, m) + "\n";
        if (raw) {
            out += "       raw: time " + TimeText(m.time, frames) + ", texts";
            for (size_t t = 0; t < m.texts.size(); ++t) out += " \"" + Shown(s, m.texts[t]) + "\"";
            out += "\n";
        }
    }
    for (int32_t index : layer.effects) {
        const AppliedEffect& applied = s.applied[static_cast<size_t>(index)];
        out += "     effect \"" +
               Shown(s.effects[static_cast<size_t>(applied.installed)].match_name) + "\"\n";
        for (const auto& param : applied.keys) {
            for (const ParamKey& key : param.second) {
                // On the timeline, as the layer's markers are.
                const double at =
                    SecondsOf(layer.start_time) + SecondsOf(key.time) * RatioOf(layer.stretch, 1.0);
                out += "       param " + std::to_string(param.first) + " at " + AtText(at, fps) +
                       " = ";
                out += DoublesText(key.value.data(), 4);
                out += "\n";
                if (raw) out += "         raw: time " + TimeText(key.time, frames) + "\n";
            }
        }
    }
}

void PrintList(const HostState& s, const char* title, const std::vector<std::string>& list,
               std::string& out) {
    if (list.empty()) return;
    out += title;
    out += ":\n";
    for (const std::string& text : list) out += "  " + Shown(s, text) + "\n";
}

void PrintBody(const HostState& s, bool raw, std::string& out) {
    for (const FileType& t : s.file_types) {
        out += "file type \"" + Shown(s, t.name) + "\" codes";
        for (const std::string& c : t.codes) out += " '" + Shown(s, c) + "'";
        out += " extensions";
        for (const std::string& e : t.extensions) out += " " + Shown(s, e);
        out += "\n";
    }
    if (!s.items.empty()) {
        out += "project:\n";
        PrintTree(s, out);
    }
    for (const Composition& c : s.comps) {
        const double fps = FramesPerSecond(c);
        const double frames = RatioOf(c.frame_rate, 0.0);
        (void)ColorText(c.background);
        out += "composition [" + std::to_string(c.item) + "] \"" +
               Shown(s, s.items[static_cast<size_t>(c.item - 1)].name) + "\"  " +
               std::to_string(c.width) + " x " + std::to_string(c.height) + ", pixel aspect " +
               RatioText(c.pixel_aspect) + ", " + Number(RatioOf(c.frame_rate, 0.0)) +
               " fps, duration " + AtText(Seconds(c.duration), fps) + ", background " +
               ColourText(c.background) + "\n";
        if (raw) {
            out += "  raw: frame rate " + RatioText(c.frame_rate) + ", duration " +
                   TimeText(c.duration, frames) + ", background " + ColorText(c.background) + "\n";
        }
        // Top of the stack first: the layer made last.
        size_t position = 1;
        for (auto it = c.layers.rbegin(); it != c.layers.rend(); ++it) {
            PrintLayer(s, s.layers[static_cast<size_t>(*it)], position++, fps, frames, raw, out);
        }
    }
    PrintList(s, "messages", s.messages, out);
    if (s.beeps != 0) out += "beeps: " + std::to_string(s.beeps) + "\n";
    PrintList(s, "verification reports", s.verification_reports, out);
    bool held = false;
    for (const auto& entry : AuditCounts(s)) held = held || entry.second != 0;
    if (held) {
        out += "left held:";
        for (const auto& entry : AuditCounts(s)) {
            if (entry.second != 0)
                out += " " + std::string(entry.first) + " " + std::to_string(entry.second);
        }
        out += "\n";
    }
    PrintList(s, "contract violations", s.violations, out);
}

std::string Plural(long long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "720 x 480, pixel aspect 8/9, 2.002 s (2002/1000), 29.97 fps".
std::string FoundText(const Item& item, const FileLookup* probed) {
    std::string text = item.width == 0
                           ? std::string("sound")
                           : std::to_string(item.width) + " x " + std::to_string(item.height);
    text += ", pixel aspect " + RatioText(item.pixel_aspect);
    if (probed != nullptr && probed->media.still) {
        text += ", still";
    } else {
        char seconds[48];
        std::snprintf(seconds, sizeof seconds, ", %.3f s", Seconds(item.duration));
        text += seconds;
        text += " (" + std::to_string(item.duration.value) + "/" +
                std::to_string(item.duration.scale) + ")";
    }
    if (probed != nullptr && probed->media.has_frame_rate && probed->media.frame_rate.den != 0) {
        const ZvRatio& rate = probed->media.frame_rate;
        text += ", " +
                Number(std::round(static_cast<double>(rate.num) / static_cast<double>(rate.den) *
                                  1000) /
                       1000) +
                " fps";
    }
    return text;
}

// The last export, and each thing it could not carry exactly.
std::string ExportText(const HostState& s) {
    const ExportRecord& e = s.exported;
    std::string out = "  exported composition [" + std::to_string(e.composition) + "] to MLT " +
                      Shown(e.file) + ": " + Plural(e.video_tracks, "video track", "video tracks") +
                      ", " +
                      Plural(e.other_tracks, "hidden or sound track", "hidden or sound tracks") +
                      ", " + Plural(e.entries, "entry", "entries") + "\n";
    // What a note says stands before its layer (an effect on it) or after
    // it (why it was not written, or why its file could not be named).
    enum class What { kNone, kBefore, kAfter };
    const auto notes = [&](const std::vector<ExportNote>& list, const char* head, What what) {
        if (list.empty()) return;
        out += std::string("    ") + head + ":\n";
        for (const ExportNote& note : list) {
            const Layer& layer = s.layers[static_cast<size_t>(note.layer)];
            out += "      ";
            if (what == What::kBefore) out += "\"" + Shown(note.what) + "\" on ";
            out +=
                "layer \"" + Shown(s, layer.name) + "\" (made " + std::to_string(layer.made) + ")";
            if (what == What::kAfter) out += ": " + note.what;
            out += "\n";
        }
    };
    notes(e.effects, "effects not carried", What::kBefore);
    notes(e.rounded, "start or end between two frames, on the frames that start inside",
          What::kNone);
    notes(e.shortened, "shown only where their source has frames", What::kNone);
    notes(e.skipped, "not written", What::kAfter);
    notes(e.unreachable, "placeholders for files the MLT file cannot name", What::kAfter);
    return out;
}

}  // namespace

namespace {

// "line 58 (byte 1228) in section [CLIP]: "Name=beach.a""
std::string PlaceText(const FilePlace& place) {
    std::string text =
        "line " + std::to_string(place.line) + " (byte " + std::to_string(place.offset) + ")";
    if (!place.section.empty()) text += " in section [" + place.section + "]";
    return text + ": \"" + place.text + "\"";
}

// The place of a cause, and how its line reads in the code page it names.
std::string CauseLines(const DiagnosisCause& cause) {
    std::string out;
    if (cause.has_place) out += "        " + PlaceText(cause.place) + "\n";
    if (!cause.reads_as.empty()) {
        out += "        in code page " + std::to_string(cause.codepage) + ": \"" + cause.reads_as +
               "\"\n";
    }
    return out;
}

// Where reading stopped in the project file of a failed import, and what its
// bytes point to.
std::string DiagnosisText(const ProjectDiagnosis& d) {
    std::string out = "  diagnosis of " + Shown(d.file) + ":\n";
    if (d.size < 0) return out + "    the host cannot read the file itself\n";
    if (d.reads.reads == 0) {
        out += "    the plug-in read nothing of its " + Plural(d.size, "byte", "bytes");
    } else {
        out += "    the plug-in read up to byte " + std::to_string(d.reads.end) + " of " +
               std::to_string(d.size) + " (" + Plural(d.reads.reads, "read", "reads") + ", " +
               Plural(d.reads.bytes, "byte", "bytes") + " in all)";
    }
    if (d.reads.refused > 0) {
        out += ", and asked for more than remained " + Plural(d.reads.refused, "time", "times");
    }
    out += d.has_stopped ? "; the last byte read is on " + PlaceText(d.stopped) + "\n" : "\n";
    if (d.causes.empty()) {
        out += "    nothing in the file's bytes explains it: see the messages\n";
    }
    for (const DiagnosisCause& cause : d.causes) {
        out += "    " + cause.message + "\n" + CauseLines(cause);
    }
    return out;
}

}  // namespace

std::string ReadableReport(const HostState& s, bool list_messages, bool with_found) {
    std::string found;
    std::string placeholders;
    size_t found_count = 0;
    size_t placeholder_count = 0;
    for (const Item& item : s.items) {
        if (item.kind != ItemKind::kFootage && item.kind != ItemKind::kPlaceholder) continue;
        const FileLookup* lookup = LookupOf(s, item);
        if (item.kind == ItemKind::kFootage) {
            ++found_count;
            const FileLookup* probed =
                lookup != nullptr && !lookup->from_manifest ? lookup : nullptr;
            found += "    [" + std::to_string(item.id) + "] " + Shown(s, item.path);
            if (probed != nullptr) {
                // A name found as the code page's bytes reads in that code page.
                const std::string file = probed->trace.codepage_bytes ? Shown(s, probed->trace.file)
                                                                      : Shown(probed->trace.file);
                found += "  <- " + file + " (" + Shown(probed->media.format) + ")";
            } else {
                found += "  (manifest)";
            }
            found += "  " + FoundText(item, probed) + "\n";
            if (probed != nullptr && probed->trace.codepage_bytes) {
                found += "        found by the name's bytes in code page " +
                         std::to_string(s.codepage) + ", not by its UTF-8 form\n";
            }
            continue;
        }
        ++placeholder_count;
        placeholders += "    [" + std::to_string(item.id) + "] ";
        if (lookup == nullptr) {
            placeholders += Shown(s, item.path) +
                            ": no_request, the plug-in made this placeholder without asking the "
                            "host for a file\n";
            continue;
        }
        placeholders += Shown(s, lookup->path) + ": " + MediaProblemCode(lookup->problem) + ", " +
                        Shown(lookup->detail) + "\n";
        if (!lookup->trace.file.empty())
            placeholders += "        file " + Shown(lookup->trace.file) + "\n";
        if (!lookup->trace.mapped.empty())
            placeholders += "        mapped to " + Shown(lookup->trace.mapped) + "\n";
        if (!lookup->trace.roots.empty()) {
            placeholders += "        searched by name under";
            for (const std::string& root : lookup->trace.roots) placeholders += " " + Shown(root);
            placeholders += "\n";
        }
    }

    // Whether anything did not carry over: without it, the report says so.
    bool lost = placeholder_count != 0;
    std::string out = "report:\n";
    out += "  found " + std::to_string(found_count) + " of " +
           Plural(static_cast<long long>(found_count + placeholder_count), "file", "files") + "\n";
    if (with_found) out += found;
    if (placeholder_count != 0) {
        out += "  " +
               Plural(static_cast<long long>(placeholder_count), "placeholder", "placeholders") +
               ":\n";
        out += placeholders;
    }
    const std::vector<FileWarning> warnings = FileWarnings(s);
    const std::vector<DiagnosisCause>& project_warnings = s.diagnosis.warnings;
    if (!warnings.empty() || !project_warnings.empty()) {
        lost = true;
        out += "  " +
               Plural(static_cast<long long>(warnings.size() + project_warnings.size()), "warning",
                      "warnings") +
               ":\n";
        for (const FileWarning& warning : warnings) {
            const Item& item = s.items[static_cast<size_t>(warning.item - 1)];
            out += "    [" + std::to_string(item.id) + "] " + Shown(s, item.path) + ": " +
                   warning.code + ": " + Shown(warning.detail) + "\n";
        }
        for (const DiagnosisCause& warning : project_warnings) {
            out += "    the project file: " + warning.cause + ": " + warning.message + "\n" +
                   CauseLines(warning);
        }
    }
    const std::vector<EffectSearch> searches = MissingEffectSearches(s);
    if (!searches.empty()) {
        lost = true;
        out += "  " + Plural(static_cast<long long>(searches.size()), "effect", "effects") +
               " not installed:\n";
        for (const EffectSearch& search : searches) {
            out += "    ";
            out += search.named ? "\"" + Shown(s, search.match_name) + "\""
                                : std::string(
                                      "an effect (no effect is installed, so the plug-in "
                                      "named none)");
            if (search.layer >= 0 && static_cast<size_t>(search.layer) < s.layers.size()) {
                const Layer& layer = s.layers[static_cast<size_t>(search.layer)];
                out += " for layer \"" + Shown(s, layer.name) + "\" (made " +
                       std::to_string(layer.made) + ") of composition [" +
                       std::to_string(s.comps[static_cast<size_t>(layer.comp)].item) + "]";
            }
            out += "\n";
        }
    }
    lost = lost || !s.messages.empty();
    if (list_messages) {
        for (const std::string& message : s.messages) out += "  message: " + Shown(message) + "\n";
    } else if (!s.messages.empty()) {
        out += "  " + Plural(static_cast<long long>(s.messages.size()), "message", "messages") +
               " shown (above)\n";
    }
    if (s.diagnosis.failed) {
        lost = true;
        out += DiagnosisText(s.diagnosis);
    }
    // "made 16 items (2 folders, 3 footage, 1 placeholder, ...), 9 layers, ..."
    const auto counts = ReportCounts(s);
    const auto n = [&counts](size_t i) { return static_cast<long long>(counts[i].second); };
    if (with_found) {
        out +=
            "  made " + Plural(n(0), "item", "items") + " (" + Plural(n(1), "folder", "folders") +
            ", " + std::to_string(n(2)) + " footage, " +
            Plural(n(3), "placeholder", "placeholders") + ", " + Plural(n(4), "solid", "solids") +
            ", " + Plural(n(5), "composition", "compositions") + "), " +
            Plural(n(6), "layer", "layers") + ", " + Plural(n(7), "effect", "effects") + ", " +
            Plural(n(8), "keyframe", "keyframes") + ", " + Plural(n(9), "marker", "markers") + "\n";
    }
    if (n(10) > 0) {
        lost = true;
        out += "  skipped " + Plural(n(10), "entry", "entries") +
               " under the media roots that could not be read or vanished\n";
    }
    if (s.exported.made) {
        const ExportRecord& e = s.exported;
        lost = lost || !e.effects.empty() || !e.rounded.empty() || !e.shortened.empty() ||
               !e.skipped.empty();
        out += ExportText(s);
    }
    if (!lost && !with_found) out += "  nothing was lost: every file was found\n";
    return out;
}

std::string ReadableDocument(const HostState& s, bool raw, const char** stopped) {
    std::string out;
    out.reserve(4096 + 160 * (s.items.size() + 2 * s.layers.size()));
    *stopped = nullptr;
    try {
        PrintBody(s, raw, out);
    } catch (const NotANumber&) {
        *stopped = kNotANumber;
    }
    return out;
}

}  // namespace zvh
