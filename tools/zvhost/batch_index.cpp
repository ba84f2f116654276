/*
 * Builds a single HTML page that carries its data as JSON and leaves the drawing to a script in
 * the browser. Open writes the head up to the start of the rows' array, each AddProject call
 * appends one row and adds to the running totals, and Finish closes the array, writes the totals
 * and the media rows, then the script, and commits. The calls must come in that order, because
 * each one writes the next piece of the same document. Only the counters stay in memory, so the
 * rows cost nothing once written.
 */
#include "batch_index.h"

#include "batch.h"

namespace zvhost {

using Json = nlohmann::ordered_json;

std::string ScriptJson(const Json& value) {
    // The replace handler puts U+FFFD where a string holds invalid UTF-8; the default handler
    // would throw on such a path and end the page there.
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '<') {
            out += "\\u003c";
        } else {
            out += c;
        }
    }
    return out;
}

// Works on bytes, so a character of several UTF-8 bytes becomes several escapes: "a b/é" gives
// "a%20b/%C3%A9". The slash stays, since it separates the folders of the link.
std::string LinkTo(const std::string& relative_path) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because a negative char would make the shift below index before the start of kHex.
    for (unsigned char c : relative_path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

namespace {

// Ends inside the rows' script element, just after the "[" that Finish closes.
const char kHead[] = R"HTML(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Archive import</title>
<style>
body{font:14px/1.4 "DejaVu Sans",sans-serif;margin:1.5em;color:#222;background:#fafafa}
h1{font-size:1.4em}h2{font-size:1.15em;margin-top:1.5em}
table{border-collapse:collapse;background:#fff}
th,td{border:1px solid #ccc;padding:.25em .5em;text-align:left;vertical-align:top}
th{background:#eee;cursor:pointer;user-select:none;white-space:nowrap}
th.sorted-up::after{content:" \25B2"}th.sorted-down::after{content:" \25BC"}
td.n{text-align:right;font-variant-numeric:tabular-nums}
tr.imported td.status{color:#1a6b1a}tr.not-imported td.status{color:#a11;font-weight:bold}
#totals th{cursor:default;text-align:left}
#filter{width:24em;margin:.5em 0}.more{margin:.5em 0}
</style></head>
<body>
<h1>Archive import</h1>
<section id="totals"><h2>Totals</h2><table><tbody id="totals-list"></tbody></table></section>
<section><h2>Projects</h2>
<input id="filter" type="search" placeholder="filter: failed, crashed, timeout, memory, missing, or any text">
<p id="shown"></p>
<table id="projects"><thead><tr></tr></thead><tbody></tbody></table>
<button id="more" class="more" hidden>Show more</button></section>
<section><h2>Media</h2>
<table id="media"><thead><tr><th>path</th><th>projects</th><th>status</th><th>where</th><th>reason</th><th>candidates</th></tr></thead><tbody></tbody></table>
</section>
<script type="application/json" id="rows">[)HTML";

// Values go in through textContent, so markup in a path shows as text. Missing values sort last in
// both directions, because their comparison leaves out sortDir. The filter word "failed" takes
// every status except "imported", so it also shows crashes and timeouts, while "crashed" or
// "timeout" take that status alone; other text is searched in path, status, result and detail.
// draw counts all matches but builds rows only up to shown, which a new sort or filter sets back
// to PAGE. The keys in cols must match those that AddProject writes.
const char kScript[] = R"HTML(<script>
(function(){
"use strict";
var rows=JSON.parse(document.getElementById("rows").textContent);
var totals=JSON.parse(document.getElementById("totals-data").textContent);
var media=JSON.parse(document.getElementById("media-data").textContent);
var PAGE=1000;
var cols=[["path","project"],["header_version","version"],["status","status"],
 ["result_name","result"],["clips","clips"],["layers","layers"],["footage","footage"],
 ["placeholders","missing media"],["effects_not_carried","effects not carried"],
 ["markers","markers"],["warnings","warnings"],["time_s","time (s)"],["detail","detail"]];
function el(tag,text,cls){var e=document.createElement(tag);
 if(text!==undefined&&text!==null)e.textContent=String(text);if(cls)e.className=cls;return e;}
function value(r,k){var v=r[k];if(k==="warnings")return v?v.length:0;return v;}
var dl=document.getElementById("totals-list");
totals.forEach(function(t){var tr=document.createElement("tr");tr.className="total";
 tr.appendChild(el("th",t[0]));tr.appendChild(el("td",t[1],"n"));dl.appendChild(tr);});
var head=document.querySelector("#projects thead tr");
var sortKey=null,sortDir=1;
cols.forEach(function(c){var th=el("th",c[1]);th.dataset.key=c[0];
 th.addEventListener("click",function(){sortDir=sortKey===c[0]?-sortDir:1;sortKey=c[0];
  rows.sort(function(a,b){var x=value(a,sortKey),y=value(b,sortKey);
   if(x===y)return 0;if(x===null||x===undefined)return 1;if(y===null||y===undefined)return -1;
   if(typeof x==="number"&&typeof y==="number")return (x-y)*sortDir;
   return String(x)<String(y)?-sortDir:sortDir;});
  Array.prototype.forEach.call(head.children,function(h){h.className=h.dataset.key===sortKey?
   (sortDir>0?"sorted-up":"sorted-down"):"";});
  shown=PAGE;draw();});head.appendChild(th);});
var filter=document.getElementById("filter");
function matches(r,f){if(!f)return true;
 var s=r.status||"";
 if(f==="failed")return s!=="imported";
 if(f==="imported"||f==="crashed"||f==="timeout"||f==="memory"||f==="error")return s===f;
 if(f==="missing")return (r.placeholders||0)>0;
 var low=f.toLowerCase();
 return [r.path,r.status,r.result_name,r.detail].some(function(v){
  return v!==null&&v!==undefined&&String(v).toLowerCase().indexOf(low)>=0;});}
var shown=PAGE;
var body=document.querySelector("#projects tbody");
function draw(){var f=filter.value.trim();body.textContent="";var n=0,total=0;
 for(var i=0;i<rows.length;i++){var r=rows[i];if(!matches(r,f))continue;total++;
  if(n>=shown)continue;n++;
  var tr=document.createElement("tr");tr.className=r.status==="imported"?"imported":"not-imported";
  tr.dataset.path=r.path;tr.dataset.status=r.status||"";
  cols.forEach(function(c){var v=value(r,c[0]);
   var td=el("td",undefined,typeof v==="number"?"n":(c[0]==="status"?"status":""));
   if(c[0]==="path"&&r.page){var a=el("a",v);a.href=r.page;td.appendChild(a);}
   else if(v!==null&&v!==undefined)td.textContent=String(v);
   tr.appendChild(td);});
  body.appendChild(tr);}
 document.getElementById("shown").textContent=n+" of "+total+" projects shown"+
  (total<rows.length?" (filter: "+f+")":"");
 document.getElementById("more").hidden=n>=total;}
document.getElementById("more").addEventListener("click",function(){shown+=PAGE;draw();});
function fromAddress(){var h=decodeURIComponent(location.hash.replace(/^#/,""));
 filter.value=h;shown=PAGE;draw();}
filter.addEventListener("input",function(){shown=PAGE;draw();});
window.addEventListener("hashchange",fromAddress);
var mb=document.querySelector("#media tbody");
media.forEach(function(m){var tr=document.createElement("tr");tr.className=m.status;
 [m.path,m.projects,m.status,m.where,m.reason].forEach(function(v){
  tr.appendChild(el("td",v,typeof v==="number"?"n":""));});
 var td=el("td");m.candidates.forEach(function(c){td.appendChild(el("div",c.text));});
 tr.appendChild(td);mb.appendChild(tr);});
fromAddress();
})();
</script>
</body></html>
)HTML";

}  // namespace

bool IndexPage::Open(const std::filesystem::path& path, std::string* error) {
    if (!file_.Open(path, error)) return false;
    file_.Put(kHead);
    return true;
}

// The line must be an object that holds "placeholders" and "effects_not_carried", and
// "result_name" when the status is "failed": they are read with [] on a const value, which does
// not check for the key.
void IndexPage::AddProject(const Json& line) {
    Json row = Json::object();
    // A key absent from the line becomes null, which the script shows as an empty cell.
    for (const char* key :
         {"path", "header_version", "status", "result_name", "clips", "layers", "footage",
          "placeholders", "effects_not_carried", "markers", "warnings", "time_s", "detail"})
        row[key] = line.contains(key) ? line[key] : Json();
    // The link exists only when "html" is among the project's outputs; otherwise page is null and
    // the script shows the path as plain text.
    bool page = false;
    for (const Json& f : line.value("outputs", Json::array())) page = page || f == "html";
    row["page"] = page ? Json(LinkTo(MirrorOf(line.value("path", "")) + ".html")) : Json();
    // The comma goes before each row but the first, so the array is valid JSON with no need to
    // know which row is last.
    file_.Put((projects_ == 0 ? "\n" : ",\n") + ScriptJson(row));
    ++projects_;
    const std::string status = line.value("status", "");
    if (status == "imported") {
        ++imported_;
    } else {
        // A failure is counted by its result, other statuses by name alone: "failed" with the
        // result "BadFile" counts under "failed: BadFile", and "timeout" under "timeout".
        std::string reason = status;
        if (status == "failed" && line["result_name"].is_string())
            reason += ": " + line["result_name"].get<std::string>();
        ++failed_by_reason_[reason];
    }
    if (line["placeholders"].is_number()) missing_media_ += line["placeholders"].get<size_t>();
    if (line["effects_not_carried"].is_number())
        effects_not_carried_ += line["effects_not_carried"].get<size_t>();
}

bool IndexPage::Finish(const Json& media_rows, std::string* error) {
    // Since totals is an array, each pair below becomes a two-element array, which the script
    // reads as t[0] and t[1].
    Json totals = Json::array();
    totals.push_back({"projects", projects_});
    totals.push_back({"imported", imported_});
    size_t failed = 0;
    for (const auto& [reason, n] : failed_by_reason_) failed += n;
    totals.push_back({"not imported", failed});
    // The indented lines break down the "not imported" line above them and add up to it.
    for (const auto& [reason, n] : failed_by_reason_) totals.push_back({"  " + reason, n});
    totals.push_back({"missing media (placeholders)", missing_media_});
    size_t missing_files = 0;
    // Counts distinct media files, while the placeholders above are summed over the projects, so
    // the two numbers can differ.
    for (const Json& m : media_rows) missing_files += m.value("status", "") == "missing";
    totals.push_back({"media files missing", missing_files});
    totals.push_back({"effects not carried", effects_not_carried_});
    // The ids written here and in kHead are the ones the script looks up, and the data must stand
    // before the script, which reads it as soon as it runs.
    file_.Put("\n]</script>\n<script type=\"application/json\" id=\"totals-data\">" +
              ScriptJson(totals) +
              "</script>\n<script type=\"application/json\" id=\"media-data\">" +
              ScriptJson(media_rows) + "</script>\n");
    file_.Put(kScript);
    return file_.Commit(error);
}

}  // namespace zvhost
