/*
 * Builds an HTML document from the host's tables and hands it to the caller's sink in buffered
 * pieces. WriteProjectPage drives it: head and summary first, then the inline SVG, three table
 * sections and the script. The helpers take the same Page, which collects text and remembers a
 * refusal, so the section writers return nothing and the outcome is read from the Page at the end.
 * Text from the project or the host is converted to UTF-8 first and escaped after that, while the
 * markup around it is written as it stands.
 */
#include "outputs/host_page.h"

#include <cmath>
#include <cstdio>

#include "media/media_probe.h"
#include "outputs/editor_words.h"
#include "outputs/host_document.h"
#include "outputs/xml_text.h"
#include "text/host_text.h"

namespace zvh {
namespace {

// Markup characters as references; control characters as blanks.
std::string Html(const std::string& utf8) {
    // Expects UTF-8, so callers convert before they escape. The eight spare bytes are only a
    // starting capacity, and the string grows when references need more.
    std::string out;
    out.reserve(utf8.size() + 8);
    AppendXmlEscaped(out, utf8, XmlControls::kAsBlanks);
    return out;
}

// Item ids count from 1 while the vector counts from 0: with five items, id 1 gives items[0], and
// ids 0 and 6 give null. The pointer points into the state and is not owned.
const Item* ItemAt(const HostState& s, int32_t id) {
    // The test for ids below 1 comes first because a negative id cast to size_t would turn into a
    // huge number.
    if (id < 1 || static_cast<size_t>(id) > s.items.size()) return nullptr;
    return &s.items[static_cast<size_t>(id - 1)];
}

// Why a placeholder has no file, as the report says it.
std::string MissingReason(const HostState& s, const Item& item, std::string* code) {
    // Gives two results: the reason code through `code` and the detail as the return value. Both
    // are unescaped, so callers pass them through Html.
    const FileLookup* lookup = LookupOf(s, item);
    if (lookup == nullptr) {
        *code = "no_request";
        return "the plug-in made this placeholder without asking the host for a file";
    }
    *code = MediaProblemCode(lookup->problem);
    return LocalTextAsUtf8(lookup->detail);
}

// Used by WriteProjectPage inside the head, which keeps the page free of a separate style sheet.
// The overflow and max-height on .picture make that box scroll, and the script's panning moves
// exactly those scroll offsets. The row class "missing" is shared by LayerTable and MediaTable.
const char kStyle[] = R"CSS(<style>
body{font:14px/1.45 "DejaVu Sans","Noto Sans CJK JP","Noto Sans CJK KR",sans-serif;margin:1.5em;color:#222;background:#fafafa}
h1{font-size:1.4em;margin-bottom:.2em}h2{font-size:1.15em;margin-top:1.6em}
table{border-collapse:collapse;background:#fff}
th,td{border:1px solid #ccc;padding:.25em .5em;text-align:left;vertical-align:top}
th{background:#eee}td.n{text-align:right;font-variant-numeric:tabular-nums}
tr.missing td{background:#fdf0ef}
.picture{overflow:auto;border:1px solid #bbb;background:#fff;max-height:70vh;cursor:grab}
.picture.dragging{cursor:grabbing}.picture svg{display:block}
.controls button{margin-right:.3em}.none{color:#666;font-style:italic}
</style>
)CSS";

// Changes the SVG's width and height, so the box's scroll range follows the zoom, kept between
// 0.25 and 40. In apply, cx is the point that stays put: scrolled to 100 with cx 200, growing by
// 1.5 gives (100 + 200) * 1.5 - 200 = 250. The wheel listener is not passive because it must stop
// the browser's own zoom. Move and mouseup are on the window so that a drag continues and ends
// outside the box too.
const char kScript[] = R"JS(<script>
(function(){
"use strict";
var box=document.getElementById("picture");var svg=box&&box.querySelector("svg");
if(!svg)return;
var w=parseFloat(svg.getAttribute("width")),h=parseFloat(svg.getAttribute("height"));
var zoom=1;
function apply(cx){var old=svg.getBoundingClientRect().width||w;
 svg.setAttribute("width",String(w*zoom));svg.setAttribute("height",String(h*zoom));
 if(cx!==undefined){var f=(w*zoom)/old;box.scrollLeft=(box.scrollLeft+cx)*f-cx;}
 document.getElementById("zoom-level").textContent=Math.round(zoom*100)+" %";}
function by(f,cx){zoom=Math.min(40,Math.max(0.25,zoom*f));apply(cx);}
document.getElementById("zoom-in").addEventListener("click",function(){by(1.5,box.clientWidth/2);});
document.getElementById("zoom-out").addEventListener("click",function(){by(1/1.5,box.clientWidth/2);});
document.getElementById("zoom-fit").addEventListener("click",function(){zoom=1;apply();box.scrollLeft=0;});
box.addEventListener("wheel",function(e){if(!e.ctrlKey&&!e.metaKey)return;e.preventDefault();
 by(e.deltaY<0?1.25:0.8,e.clientX-box.getBoundingClientRect().left);},{passive:false});
var drag=null;
box.addEventListener("mousedown",function(e){drag={x:e.clientX,y:e.clientY,l:box.scrollLeft,t:box.scrollTop};
 box.classList.add("dragging");e.preventDefault();});
window.addEventListener("mousemove",function(e){if(!drag)return;
 box.scrollLeft=drag.l-(e.clientX-drag.x);box.scrollTop=drag.t-(e.clientY-drag.y);});
window.addEventListener("mouseup",function(){drag=null;box.classList.remove("dragging");});
apply();
})();
</script>
)JS";

// Buffers the page's text in front of the sink. It holds the sink by reference, so the sink must
// outlive it, and it has no flush on destruction: the tail goes out only through an explicit
// Flush.
class Page {
public:
    explicit Page(const TextSink& sink) : sink_(sink) {}
    // Appends the whole text before looking at the size, so a piece given to the sink can exceed
    // 65536 bytes.
    void Put(const std::string& text) {
        out_ += text;
        if (out_.size() >= (1u << 16)) Flush();
    }
    // After one refusal the sink is not called again. The buffer is still cleared, so later Put
    // calls stay harmless and do not pile up text.
    void Flush() {
        if (ok_ && !out_.empty()) ok_ = sink_(out_);
        out_.clear();
    }
    bool ok() const { return ok_; }

private:
    const TextSink& sink_;
    std::string out_;
    bool ok_ = true;
};

// Writes one row for each layer of each composition. The data attributes carry the exact numbers,
// for tools that read the page, and the cells carry the readable forms.
void LayerTable(Page& p, const HostState& s) {
    p.Put(
        "<table id=\"layer-table\"><thead><tr><th>composition</th><th>#</th><th>name</th>"
        "<th>source</th><th>from</th><th>to</th><th>speed</th><th>reversed</th><th>missing</th>"
        "</tr></thead><tbody>\n");
    // Counts rows, not compositions, because a project can have compositions that hold no layers.
    size_t rows = 0;
    for (const Composition& comp : s.comps) {
        const double fps = FramesPerSecond(comp);
        const Item* comp_item = ItemAt(s, comp.item);
        const std::string comp_name = comp_item ? HostTextToUtf8(comp_item->name) : "";
        // Top of the stack first, as the picture and the document list them.
        for (auto it = comp.layers.rbegin(); it != comp.layers.rend(); ++it) {
            // A composition lists positions in s.layers, counted from 0, unlike item ids. They are
            // used unchecked, so they must be valid.
            const Layer& layer = s.layers[static_cast<size_t>(*it)];
            const Item* source = SourceOf(s, layer);
            const CompSpan span = LayerCompSpan(layer);
            const double from = span.from;
            const double to = span.to;
            // Only a placeholder counts as missing. A layer without a source item gets an empty
            // name and "none" instead.
            const bool missing = source != nullptr && source->kind == ItemKind::kPlaceholder;
            std::string code;
            // Runs as a statement of its own so that `code` is filled before the row below reads
            // it.
            const std::string why = missing ? MissingReason(s, *source, &code) : "";
            const std::string speed_text = SpeedText(layer.stretch);
            // An empty speed text stands for normal speed, which the table spells out.
            const std::string speed = speed_text.empty() ? "100 %" : speed_text;
            p.Put(std::string("<tr class=\"layer") + (missing ? " missing" : "") +
                  "\" data-composition=\"" + std::to_string(comp.item) + "\" data-made=\"" +
                  std::to_string(layer.made) + "\" data-source=\"" + std::to_string(layer.source) +
                  "\" data-from-seconds=\"" + ExactNumberText(from) + "\" data-to-seconds=\"" +
                  ExactNumberText(to) + "\" data-stretch=\"" +
                  ExactNumberText(RatioOf(layer.stretch, 1.0)) + "\"><td>" + Html(comp_name) +
                  "</td><td class=\"n\">" + std::to_string(layer.made) +
                  "</td><td class=\"name\">" + Html(HostTextToUtf8(layer.name)) +
                  "</td><td class=\"source\">" +
                  (source ? Html(HostTextToUtf8(source->name)) : "") + " <small>(" +
                  (source ? ItemKindName(source->kind) : "none") + ")</small></td><td>" +
                  Html(Timecode(from, fps)) + " <small>" + SecondsText(from) + "</small></td><td>" +
                  Html(Timecode(to, fps)) + " <small>" + SecondsText(to) +
                  "</small></td><td class=\"n\">" + speed + "</td><td>" +
                  (Reversed(layer.stretch) ? "reversed" : "") + "</td><td>" +
                  (missing ? Html(code + ": " + why) : "") + "</td></tr>\n");
            ++rows;
        }
    }
    // The span of 9 matches the nine header cells; a new column must change both.
    if (rows == 0) p.Put("<tr><td colspan=\"9\" class=\"none\">no layers were made</td></tr>\n");
    p.Put("</tbody></table>\n");
}

void Losses(Page& p, const HostState& s) {
    p.Put("<h3>Placeholders</h3>\n");
    // Rows are gathered before anything is written, since only then is it known whether a table or
    // the "none" line belongs here. The effects below reuse the string.
    std::string rows;
    for (const Item& item : s.items) {
        if (item.kind != ItemKind::kPlaceholder) continue;
        std::string code;
        const std::string why = MissingReason(s, item, &code);
        const FileLookup* lookup = LookupOf(s, item);
        // Prefers the path the plug-in asked for; without a request, the item's own path is the
        // one left to show.
        const std::string path = lookup ? HostTextToUtf8(lookup->path) : HostTextToUtf8(item.path);
        rows += "<tr class=\"placeholder\"><td>" + Html(HostTextToUtf8(item.name)) + "</td><td>" +
                Html(path) + "</td><td>" + Html(code) + "</td><td>" + Html(why) + "</td></tr>\n";
    }
    if (rows.empty()) {
        p.Put("<p class=\"none\">none: every file was found</p>\n");
    } else {
        p.Put(
            "<table id=\"placeholders\"><thead><tr><th>name</th><th>path</th><th>reason</th>"
            "<th>detail</th></tr></thead><tbody>\n" +
            rows + "</tbody></table>\n");
    }
    p.Put("<h3>Effects not carried</h3>\n");
    rows.clear();
    for (const EffectSearch& search : MissingEffectSearches(s)) {
        std::string layer_name;
        // A search need not belong to a layer: with an index outside the table the name cell stays
        // empty.
        if (search.layer >= 0 && static_cast<size_t>(search.layer) < s.layers.size())
            layer_name = HostTextToUtf8(s.layers[static_cast<size_t>(search.layer)].name);
        rows += "<tr class=\"effect\"><td>" + Html(layer_name) + "</td><td>" +
                Html(search.named ? LocalTextAsUtf8(search.match_name) : "(not named)") +
                "</td></tr>\n";
    }
    if (rows.empty()) {
        p.Put("<p class=\"none\">none</p>\n");
    } else {
        p.Put(
            "<table id=\"effects\"><thead><tr><th>layer</th><th>effect</th></tr></thead><tbody>\n" +
            rows + "</tbody></table>\n");
    }
    p.Put("<h3>Warnings</h3>\n");
    // Messages and violations share one list, so "none" needs both to be empty. They differ in
    // conversion: messages go through HostTextToUtf8, violations through LocalTextAsUtf8.
    if (s.messages.empty() && s.violations.empty()) {
        p.Put("<p class=\"none\">none</p>\n");
    } else {
        p.Put("<ul id=\"warnings\">\n");
        for (const std::string& m : s.messages) p.Put("<li>" + Html(HostTextToUtf8(m)) + "</li>\n");
        for (const std::string& v : s.violations)
            p.Put("<li class=\"violation\">" + Html(LocalTextAsUtf8(v)) + "</li>\n");
        p.Put("</ul>\n");
    }
}

// Lists footage and placeholders alike, so each file the project names appears with its status;
// other item kinds are passed over.
void MediaTable(Page& p, const HostState& s) {
    std::string rows;
    for (const Item& item : s.items) {
        if (item.kind != ItemKind::kFootage && item.kind != ItemKind::kPlaceholder) continue;
        const FileLookup* lookup = LookupOf(s, item);
        const bool found = item.kind == ItemKind::kFootage;
        std::string where;
        // A found file shows its traced location only when a lookup exists that did not come from
        // the manifest; otherwise the manifest is named as its origin.
        if (found) {
            where = lookup != nullptr && !lookup->from_manifest
                        ? LocalTextAsUtf8(lookup->trace.file)
                        : std::string("media manifest");
        } else {
            std::string code;
            where = "missing: " + MissingReason(s, item, &code);
        }
        char size[64] = "";
        // Width 0 leaves the size cell empty, as for footage that is only sound.
        if (found && item.width > 0)
            std::snprintf(size, sizeof size, "%d x %d", item.width, item.height);
        rows += std::string("<tr class=\"") + (found ? "found" : "missing") + "\"><td>" +
                Html(HostTextToUtf8(item.name)) + "</td><td>" + Html(HostTextToUtf8(item.path)) +
                "</td><td>" + (found ? "found" : "missing") + "</td><td>" + Html(where) +
                "</td><td>" + size + "</td><td>" +
                (found ? SecondsText(SecondsOf(item.duration)) : std::string()) + "</td></tr>\n";
    }
    if (rows.empty()) {
        p.Put("<p class=\"none\">the project names no media</p>\n");
        return;
    }
    p.Put(
        "<table id=\"media\"><thead><tr><th>name</th><th>path</th><th>status</th><th>where</th>"
        "<th>size</th><th>duration</th></tr></thead><tbody>\n" +
        rows + "</tbody></table>\n");
}

}  // namespace

bool WriteProjectPage(const HostState& s, const std::string& title, const TextSink& sink) {
    Page p(sink);
    const std::string path = LocalTextAsUtf8(title);
    // Accepts both separators, whatever the platform: "C:\work\a.x" and "work/a.x" both give
    // "a.x". Without a separator the whole path is the name. Searching after the conversion is
    // sound because no byte of a multibyte UTF-8 character equals a backslash or slash.
    const size_t cut = path.find_last_of("\\/");
    const std::string name = Html(cut == std::string::npos ? path : path.substr(cut + 1));
    p.Put(
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
        name + "</title>\n" + kStyle + "</head>\n<body>\n<h1>" + name +
        "</h1>\n<p id=\"project-path\">" + Html(path) + "</p>\n");
    size_t layers = 0, placeholders = 0;
    for (const Composition& comp : s.comps) layers += comp.layers.size();
    // The comparison adds 1 for a placeholder and 0 for other items.
    for (const Item& item : s.items) placeholders += item.kind == ItemKind::kPlaceholder;
    p.Put("<p id=\"summary\">" + std::to_string(s.comps.size()) + " composition" +
          (s.comps.size() == 1 ? "" : "s") + ", " + std::to_string(layers) + " layers, " +
          std::to_string(placeholders) + " placeholders, " +
          std::to_string(MissingEffectSearches(s).size()) + " effects not carried</p>\n");
    p.Put(
        "<section id=\"timeline\"><h2>Timeline</h2>\n<p class=\"controls\">"
        "<button id=\"zoom-in\" type=\"button\">Zoom in</button>"
        "<button id=\"zoom-out\" type=\"button\">Zoom out</button>"
        "<button id=\"zoom-fit\" type=\"button\">Fit</button> <span id=\"zoom-level\"></span>"
        " <small>drag to pan, Ctrl and the wheel to zoom</small></p>\n"
        "<div id=\"picture\" class=\"picture\">\n");
    // The picture as the --svg output draws it, without its XML declaration.
    bool first = true;
    // The drawing comes in pieces, and returning p.ok() lets it stop once the sink has refused.
    // Because of the buffer, a refusal shows only after the flush that met it.
    const bool drawn = WriteTimelineSvg(s, [&](std::string_view piece) {
        if (first) {
            first = false;
            // Only the first piece can begin with the declaration; a shorter or empty piece simply
            // compares unequal. The cut goes two characters past the position found, to drop the
            // closing mark itself.
            if (piece.compare(0, 5, "<?xml") == 0) {
                const size_t end = piece.find("?>");
                piece.remove_prefix(end == std::string_view::npos ? 0 : end + 2);
            }
        }
        p.Put(std::string(piece));
        return p.ok();
    });
    // Leaves without a flush, so text still buffered is dropped, though earlier pieces may already
    // have reached the sink.
    if (!drawn) return false;
    p.Put("</div></section>\n<section id=\"layers\"><h2>Layers</h2>\n");
    LayerTable(p, s);
    p.Put("</section>\n<section id=\"losses\"><h2>What did not carry over</h2>\n");
    Losses(p, s);
    p.Put("</section>\n<section id=\"project-media\"><h2>Media</h2>\n");
    MediaTable(p, s);
    p.Put("</section>\n");
    // Must follow the timeline section: the script runs as soon as it is parsed and looks up the
    // picture and buttons by id.
    p.Put(kScript);
    p.Put("</body></html>\n");
    // The last piece is usually below the buffer's limit and would be lost without this. It must
    // come before ok(), which then covers the final write too.
    p.Flush();
    return p.ok();
}

}  // namespace zvh
