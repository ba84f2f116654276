/*
 * Turns one run of the host into indented plain text on an output stream, either from a JSON
 * document or from a RunOutcome that already carries prepared text. The JSON path goes from a
 * heading through file types, items and compositions to messages and problem lists, and ends with
 * the report. Helpers in the unnamed namespace format numbers, times and ratios; a composition's
 * frame rate is handed down to them so that layer times show frames beside seconds. No state is
 * kept between calls, so the output depends on the arguments alone, and the order of the writes is
 * the order of the text.
 */
#include "readable_view.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "zv_substitute.h"

namespace zvhost {
namespace {

using Json = nlohmann::ordered_json;

// Whole values below 1e15 print without a decimal point, so 240.0 gives "240". The rest keep four
// significant digits, so 0.333333 gives "0.3333" and 23.976 gives "23.98".
std::string Number(double v) {
    char text[64];
    if (std::floor(v) == v && std::fabs(v) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", v);
    } else {
        std::snprintf(text, sizeof text, "%.4g", v);
    }
    return text;
}

// Times are fractions, value over scale: 60060 over 30000 is 2.002 s. A missing value counts as 0
// and a missing scale as 1, and a scale of 0 gives 0 s instead of a division by zero.
double Seconds(const Json& t) {
    const double scale = t.value("scale", 1.0);
    return scale == 0 ? 0.0 : t.value("value", 0.0) / scale;
}

// "8.000 s (240 f)" at the frame rate of the composition.
std::string TimeText(const Json& t, double fps) {
    char text[96];
    const double s = Seconds(t);
    // The frame count is rounded to hundredths first, so that a product such as 239.9999999
    // becomes exactly 240 and Number prints it as a whole number.
    std::snprintf(text, sizeof text, "%.3f s (%s f)", s,
                  Number(std::round(s * fps * 100.0) / 100.0).c_str());
    return text;
}

// The ratio is printed as stored, not reduced: 16 over 18 stays "16/18". Missing parts read as
// 0/1.
std::string RatioText(const Json& r) {
    return std::to_string(r.value("num", 0)) + "/" + std::to_string(r.value("den", 1u));
}

// Joins any array of numbers with commas, so it also serves scales, positions and keyframe values.
// Number never returns an empty text, so an empty `text` marks the first element, which gets no
// comma.
std::string ColorText(const Json& c) {
    std::string text;
    for (const Json& v : c) text += (text.empty() ? "" : ",") + Number(v.get<double>());
    return text;
}

// Id, kind and name are required; the other fields are printed when their key is present. Width
// stands for the pair, so an item with a width must have a height too. Depth 0 is indented by two
// spaces and each further level by two more.
void PrintItem(const Json& item, int depth, std::ostream& out) {
    out << std::string(static_cast<size_t>(2 + 2 * depth), ' ') << "[" << item["id"].get<int>()
        << "] " << item["kind"].get<std::string>() << " \"" << item["name"].get<std::string>()
        << "\"";
    if (item.contains("path")) out << "  " << item["path"].get<std::string>();
    if (item.contains("width"))
        out << "  " << item["width"].get<int>() << " x " << item["height"].get<int>();
    if (item.contains("duration")) out << "  " << Number(Seconds(item["duration"])) << " s";
    if (item.contains("layer_id")) out << "  layer " << item["layer_id"].get<int>();
    if (item.contains("color")) out << "  colour " << ColorText(item["color"]);
    out << "\n";
}

// Groups item positions by parent id, then walks down from id 0, which stands for the top level
// and for a null parent. An item is printed when its chain of parents leads to 0.
void PrintTree(const Json& items, std::ostream& out) {
    std::map<int, std::vector<size_t>> children;  // parent id (0: top) -> item positions
    for (size_t i = 0; i < items.size(); ++i) {
        const Json& parent = items[i]["parent"];
        children[parent.is_null() ? 0 : parent.get<int>()].push_back(i);
    }
    // Depth-first without recursion: nesting comes from the imported file.
    std::vector<std::pair<size_t, int>> stack;
    const auto push_children = [&](int parent, int depth) {
        const auto found = children.find(parent);
        if (found == children.end()) return;
        // The stack gives back the last entry first, so siblings are pushed in reverse to come out
        // in document order: children 3, 5, 9 are pushed as 9, 5, 3 and 3 is printed first.
        for (auto it = found->second.rbegin(); it != found->second.rend(); ++it)
            stack.emplace_back(*it, depth);
    };
    push_children(0, 0);
    while (!stack.empty()) {
        // The pair is copied out before the pop, because pushing the children afterwards reuses or
        // reallocates the stack's storage.
        const auto [index, depth] = stack.back();
        stack.pop_back();
        PrintItem(items[index], depth, out);
        // Pushing the children right after their parent is printed puts a folder's whole subtree
        // ahead of its next sibling.
        push_children(items[index]["id"].get<int>(), depth + 1);
    }
}

// `position` is the caller's count within the composition, not a field of the layer, and `fps`
// must be the rate of that same composition, since the frame counts of the layer, its markers and
// its keyframes are worked out from it.
void PrintLayer(const Json& layer, size_t position, double fps, std::ostream& out) {
    out << "  " << position << ". \"" << layer["name"].get<std::string>() << "\"  made "
        << layer["made"].get<int>() << ", source [" << layer["source"].get<int>() << "], flags "
        << layer["flags"].get<int>() << "\n";
    out << "     in " << TimeText(layer["in_point"], fps) << ", out "
        << TimeText(layer["out_point"], fps) << ", start " << TimeText(layer["start_time"], fps)
        << ", stretch " << RatioText(layer["stretch"]) << "\n";
    out << "     scale " << ColorText(layer["scale"]) << ", position "
        << ColorText(layer["position"]) << "\n";
    for (const Json& m : layer["markers"]) {
        out << "     marker at " << TimeText(m["time"], fps) << ":";
        for (const Json& t : m["texts"]) out << " \"" << t.get<std::string>() << "\"";
        out << "\n";
    }
    for (const Json& e : layer["effects"]) {
        out << "     effect \"" << e["match_name"].get<std::string>() << "\"\n";
        for (const Json& k : e["keyframes"]) {
            out << "       param " << k["param"].get<int>() << " at " << TimeText(k["time"], fps)
                << " = " << ColorText(k["value"]) << "\n";
        }
    }
}

// An empty list prints nothing, not even its title, so a run without messages or violations shows
// no empty headings.
void PrintList(const char* title, const Json& list, std::ostream& out) {
    if (list.empty()) return;
    out << title << ":\n";
    for (const Json& text : list) out << "  " << text.get<std::string>() << "\n";
}

// Just 1 takes the singular, so zero reads "0 files".
std::string Plural(long long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "720 x 480, pixel aspect 8/9, 2.002 s, 29.97 fps".
std::string FoundText(const Json& f) {
    std::string text = std::to_string(f["width"].get<int>()) + " x " +
                       std::to_string(f["height"].get<int>());
    // A width of 0 means there is no picture, so the size text built above is replaced, not
    // extended.
    if (f["width"].get<int>() == 0) text = "sound";
    text += ", pixel aspect " + RatioText(f["pixel_aspect"]);
    if (f.value("still", false)) {
        text += ", still";
    } else {
        char seconds[48];
        std::snprintf(seconds, sizeof seconds, ", %.3f s", Seconds(f["duration"]));
        text += seconds;
        // The exact fraction follows the rounded seconds, as in "2.002 s (60060/30000)", so that
        // differences below a millisecond remain visible.
        text += " (" + std::to_string(f["duration"]["value"].get<long long>()) + "/" +
                std::to_string(f["duration"]["scale"].get<long long>()) + ")";
    }
    // The rate is left out when it is not an object, such as null, or when its denominator is 0.
    // Otherwise 30000/1001 is rounded to 29.97 and printed as "29.97 fps".
    const Json& rate = f["frame_rate"];
    if (rate.is_object() && rate["den"].get<double>() != 0) {
        text += ", " + Number(std::round(rate["num"].get<double>() / rate["den"].get<double>() * 1000) /
                              1000) +
                " fps";
    }
    return text;
}

}  // namespace

std::string ResultText(int32_t code) {
    return std::to_string(code) + " (" + ZVSUB_ResultName(code) + ")";
}

void PrintReport(const Json& doc, bool with_messages, std::ostream& out) {
    if (!doc.contains("report")) return;
    const Json& r = doc["report"];
    // A file ends up either found or as a placeholder, so the sum is the number looked for: 3
    // found and 1 placeholder read "found 3 of 4 files".
    const size_t asked = r["found"].size() + r["placeholders"].size();
    out << "report:\n";
    out << "  found " << r["found"].size() << " of " << Plural(static_cast<long long>(asked), "file", "files")
        << "\n";
    for (const Json& f : r["found"]) {
        out << "    [" << f["item"].get<int>() << "] " << f["path"].get<std::string>();
        // The file and format keys are read for probed entries alone; an entry from another source
        // is shown as coming from the manifest.
        if (f["source"] == "probe") {
            out << "  <- " << f["file"].get<std::string>() << " (" << f["format"].get<std::string>()
                << ")";
        } else {
            out << "  (manifest)";
        }
        out << "  " << FoundText(f) << "\n";
    }
    if (!r["placeholders"].empty()) {
        out << "  " << Plural(static_cast<long long>(r["placeholders"].size()), "placeholder", "placeholders")
            << ":\n";
        for (const Json& p : r["placeholders"]) {
            out << "    [" << p["item"].get<int>() << "] " << p["path"].get<std::string>() << ": "
                << p["reason"].get<std::string>() << ", " << p["detail"].get<std::string>() << "\n";
            if (p.contains("file")) out << "        file " << p["file"].get<std::string>() << "\n";
            // "mapped" is tested for its type rather than its presence, so a null value is passed
            // over, while "file" above may be absent altogether.
            if (p["mapped"].is_string())
                out << "        mapped to " << p["mapped"].get<std::string>() << "\n";
            if (!p["roots"].empty()) {
                out << "        searched by name under";
                for (const Json& root : p["roots"]) out << " " << root.get<std::string>();
                out << "\n";
            }
        }
    }
    if (!r["missing_effects"].empty()) {
        out << "  " << Plural(static_cast<long long>(r["missing_effects"].size()), "effect", "effects")
            << " not installed:\n";
        for (const Json& e : r["missing_effects"]) {
            out << "    "
                << (e["match_name"].is_string() ? "\"" + e["match_name"].get<std::string>() + "\""
                                                 : std::string("an effect (no effect is installed, so "
                                                               "the plug-in named none)"));
            // The composition and the made number are read just when a layer name is given;
            // otherwise the effect stands alone on its line.
            if (e["layer"].is_string()) {
                out << " for layer \"" << e["layer"].get<std::string>() << "\" (made "
                    << e["made"].get<int>() << ") of composition [" << e["composition"].get<int>()
                    << "]";
            }
            out << "\n";
        }
    }
    // A caller that has already listed the messages passes false and gets a count pointing back to
    // them; a report printed by itself passes true and lists them here.
    if (with_messages) {
        for (const Json& m : r["messages"]) out << "  message: " << m.get<std::string>() << "\n";
    } else if (!r["messages"].empty()) {
        out << "  " << Plural(static_cast<long long>(r["messages"].size()), "message", "messages")
            << " shown (above)\n";
    }
    const Json& c = r["counts"];
    const auto n = [&](const char* key) { return c[key].get<long long>(); };
    out << "  made " << Plural(n("items"), "item", "items") << " ("
        << Plural(n("folders"), "folder", "folders") << ", " << n("footage") << " footage, "
        << Plural(n("placeholders"), "placeholder", "placeholders") << ", "
        << Plural(n("solids"), "solid", "solids") << ", "
        << Plural(n("compositions"), "composition", "compositions") << "), "
        << Plural(n("layers"), "layer", "layers") << ", " << Plural(n("effects"), "effect", "effects")
        << ", " << Plural(n("keyframes"), "keyframe", "keyframes") << ", "
        << Plural(n("markers"), "marker", "markers") << "\n";
    if (r.contains("export")) {
        const Json& e = r["export"];
        out << "  exported composition [" << e["composition"].get<int>() << "] to MLT "
            << e["file"].get<std::string>() << ": "
            << Plural(e["video_tracks"].get<long long>(), "video track", "video tracks") << ", "
            << Plural(e["other_tracks"].get<long long>(), "hidden or sound track",
                      "hidden or sound tracks")
            << ", " << Plural(e["entries"].get<long long>(), "entry", "entries") << "\n";
        // Prints one array of the export notes, or nothing when it is empty. `what` names the
        // extra field and also decides its place: a match name goes before the layer, a reason
        // after it. It may be null, which has to be tested before a std::string is built from it.
        const auto notes = [&](const char* key, const char* head, const char* what) {
            if (e[key].empty()) return;
            out << "    " << head << ":\n";
            for (const Json& note : e[key]) {
                out << "      ";
                if (what != nullptr && std::string(what) == "match_name")
                    out << "\"" << note[what].get<std::string>() << "\" on ";
                out << "layer \"" << note["layer"].get<std::string>() << "\" (made "
                    << note["made"].get<int>() << ")";
                if (what != nullptr && std::string(what) == "reason")
                    out << ": " << note[what].get<std::string>();
                out << "\n";
            }
        };
        notes("effects_not_carried", "effects not carried", "match_name");
        notes("rounded", "start or end rounded to the nearest frame", nullptr);
        notes("shortened", "cut at the end of their source", nullptr);
        notes("skipped", "not written", "reason");
    }
}

void PrintReadable(const Json& doc, const std::string& command, const std::string& file,
                   std::ostream& out) {
    out << "zvhost " << command << " " << file << "\n";
    out << "result " << ResultText(doc["result"].get<int32_t>()) << ", start-up result "
        << ResultText(doc["startup_result"].get<int32_t>());
    if (doc.contains("can_import"))
        out << ", can import: " << (doc["can_import"].get<bool>() ? "yes" : "no");
    out << "\n";
    for (const Json& t : doc["file_types"]) {
        out << "file type \"" << t["name"].get<std::string>() << "\" codes";
        for (const Json& c : t["codes"]) out << " '" << c.get<std::string>() << "'";
        out << " extensions";
        for (const Json& e : t["extensions"]) out << " " << e.get<std::string>();
        out << "\n";
    }
    if (!doc["items"].empty()) {
        out << "project:\n";
        PrintTree(doc["items"], out);
    }
    for (const Json& c : doc["compositions"]) {
        const Json& rate = c["frame_rate"];
        // The denominator is checked before dividing and then read as a double, so 30000/1001
        // gives 29.97 and not 29. A zero denominator gives 0 fps, and the frame counts of that
        // composition then print as 0.
        const double fps =
            rate.value("den", 1u) == 0 ? 0.0 : rate.value("num", 0) / rate.value("den", 1.0);
        out << "composition [" << c["item"].get<int>() << "] \"" << c["name"].get<std::string>()
            << "\"  " << c["width"].get<int>() << " x " << c["height"].get<int>()
            << ", pixel aspect " << RatioText(c["pixel_aspect"]) << ", " << Number(fps)
            << " fps, duration " << TimeText(c["duration"], fps) << ", background "
            << ColorText(c["background"]) << "\n";
        // Layers are numbered from 1, starting again in each composition.
        size_t position = 1;
        for (const Json& layer : c["layers"]) PrintLayer(layer, position++, fps, out);
    }
    PrintList("messages", doc["messages"], out);
    if (doc["beeps"].get<int>() != 0) out << "beeps: " << doc["beeps"].get<int>() << "\n";
    PrintList("verification reports", doc["verification_reports"], out);
    // A first pass looks for a nonzero count so that the heading appears only when something
    // follows it; the second pass prints those counts and skips the zeros.
    bool held = false;
    for (auto it = doc["audit"].begin(); it != doc["audit"].end(); ++it)
        held = held || it.value().get<long long>() != 0;
    if (held) {
        out << "left held:";
        for (auto it = doc["audit"].begin(); it != doc["audit"].end(); ++it) {
            if (it.value().get<long long>() != 0)
                out << " " << it.key() << " " << it.value().get<long long>();
        }
        out << "\n";
    }
    PrintList("contract violations", doc["violations"], out);
    // The messages were listed above, so the report is asked for their count alone.
    PrintReport(doc, false, out);
}

// Writes the heading in the same form as the JSON overload, then copies text that the run has
// already prepared. Whether the import question is answered depends on `importing`, not on a key
// in a document.
bool PrintReadable(const RunOutcome& outcome, const std::string& command, const std::string& file,
                   std::ostream& out) {
    out << "zvhost " << command << " " << file << "\n";
    out << "result " << ResultText(outcome.result) << ", start-up result "
        << ResultText(outcome.startup_result);
    if (!outcome.importing) out << ", can import: " << (outcome.can_import ? "yes" : "no");
    out << "\n";
    // Written by length rather than as a C string, so a zero byte inside the text does not cut it
    // short.
    out.write(outcome.readable.data(), static_cast<std::streamsize>(outcome.readable.size()));
    // By now the heading and the part of the view that was made are already on the stream; false
    // tells the caller that the report was not added.
    if (!outcome.readable_stopped.empty()) return false;
    out.write(outcome.readable_report.data(),
              static_cast<std::streamsize>(outcome.readable_report.size()));
    return true;
}

}  // namespace zvhost
