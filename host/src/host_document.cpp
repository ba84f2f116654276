/*
 * Turns the host state into JSON text. DocumentJson builds the whole document as one tree in
 * memory, with small helpers for times, ratios, colours, items and layers, and dumps it once at
 * the end. The tree type keeps keys in the order they are assigned, so the order of the statements
 * is the order of the output. Records refer to each other by number, and those numbers are
 * followed unchecked, so the state must be consistent.
 */
#include "host_document.h"

#include <nlohmann/json.hpp>
#include <utility>

namespace zvh {
namespace {

using Json = nlohmann::ordered_json;

// Compared with items and layers together: 15000 items and 5000 layers still give indented text,
// one more of either gives a single line.
constexpr size_t kIndentLimit = 20000;

Json TimeJson(const ZvTime& t) { return Json{{"value", t.value}, {"scale", t.scale}}; }
Json RatioJson(const ZvRatio& r) { return Json{{"num", r.num}, {"den", r.den}}; }
Json ColorJson(const ZvColor& c) { return Json::array({c.alpha, c.red, c.green, c.blue}); }

const char* KindName(ItemKind kind) {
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

// Which keys appear depends on the kind, so a reader must test for them: a solid has size and
// colour but no duration, a folder has none of these.
Json ItemJson(const Item& item) {
    Json j;
    j["id"] = item.id;
    j["kind"] = KindName(item.kind);
    j["name"] = item.name;
    j["parent"] = item.parent == 0 ? Json(nullptr) : Json(item.parent);
    const bool footage = item.kind == ItemKind::kFootage || item.kind == ItemKind::kPlaceholder;
    if (footage) j["path"] = item.path;
    if (item.kind != ItemKind::kFolder) {
        j["width"] = item.width;
        j["height"] = item.height;
    }
    if (footage || item.kind == ItemKind::kComposition) j["duration"] = TimeJson(item.duration);
    if (item.has_layer_id) j["layer_id"] = item.layer_id;
    if (item.kind == ItemKind::kSolid) j["color"] = ColorJson(item.color);
    return j;
}

Json LayerJson(const HostState& s, const Layer& layer) {
    Json j;
    j["made"] = layer.made;
    j["name"] = layer.name;
    j["source"] = layer.source;
    j["flags"] = layer.flags;
    j["in_point"] = TimeJson(layer.in_point);
    j["out_point"] = TimeJson(layer.out_point);
    j["start_time"] = TimeJson(layer.start_time);
    j["stretch"] = RatioJson(layer.stretch);
    j["scale"] = Json::array({layer.scale[0], layer.scale[1], layer.scale[2]});
    j["position"] = Json::array({layer.position[0], layer.position[1], layer.position[2]});
    Json markers = Json::array();
    for (const Marker& m : layer.markers) {
        markers.push_back(
            Json{{"time", TimeJson(m.time)},
                 {"texts", Json::array({m.texts[0], m.texts[1], m.texts[2], m.texts[3]})}});
    }
    j["markers"] = std::move(markers);
    Json effects = Json::array();
    // Two zero-based lookups: the layer holds positions in s.applied, and each applied effect
    // holds in installed its position in s.effects, where the match name is.
    for (int32_t index : layer.effects) {
        const AppliedEffect& applied = s.applied[static_cast<size_t>(index)];
        Json keys = Json::array();
        // The keys of all parameters go into one flat list, so each entry repeats its parameter:
        // two parameters with 3 and 2 keys give 5 entries.
        for (const auto& param : applied.keys) {
            for (const ParamKey& key : param.second) {
                keys.push_back(Json{{"param", param.first},
                                    {"time", TimeJson(key.time)},
                                    {"value", Json::array({key.value[0], key.value[1], key.value[2],
                                                           key.value[3]})}});
            }
        }
        effects.push_back(
            Json{{"match_name", s.effects[static_cast<size_t>(applied.installed)].match_name},
                 {"keyframes", std::move(keys)}});
    }
    j["effects"] = std::move(effects);
    return j;
}

}  // namespace

std::string DocumentJson(const HostState& s) {
    Json doc;
    doc["messages"] = s.messages;
    doc["beeps"] = s.beeps;
    doc["verification_reports"] = s.verification_reports;
    doc["violations"] = s.violations;
    Json types = Json::array();
    for (const FileType& t : s.file_types) {
        types.push_back(Json{{"name", t.name}, {"codes", t.codes}, {"extensions", t.extensions}});
    }
    doc["file_types"] = std::move(types);
    Json items = Json::array();
    for (const Item& item : s.items) items.push_back(ItemJson(item));
    doc["items"] = std::move(items);
    Json comps = Json::array();
    for (const Composition& c : s.comps) {
        Json j;
        j["item"] = c.item;
        // Item numbers count from 1, so item 3 is s.items[2]; a composition's item must not be 0.
        j["name"] = s.items[static_cast<size_t>(c.item - 1)].name;
        j["width"] = c.width;
        j["height"] = c.height;
        j["pixel_aspect"] = RatioJson(c.pixel_aspect);
        j["frame_rate"] = RatioJson(c.frame_rate);
        j["duration"] = TimeJson(c.duration);
        j["background"] = ColorJson(c.background);
        Json layers = Json::array();
        // Top of the stack first: the layer made last.
        for (auto it = c.layers.rbegin(); it != c.layers.rend(); ++it) {
            // With c.layers holding 4 then 7, s.layers[7] is written before s.layers[4]; these
            // positions count from 0, unlike item numbers.
            layers.push_back(LayerJson(s, s.layers[static_cast<size_t>(*it)]));
        }
        j["layers"] = std::move(layers);
        comps.push_back(std::move(j));
    }
    doc["compositions"] = std::move(comps);
    // Core handles are counted in memory_handles too: live_mem 3 and live_core 2 give 5 and 2, so
    // the two figures must not be added.
    doc["audit"] = Json{{"suites_held", s.held_suites},
                        {"memory_handles", s.live_mem + s.live_core},
                        {"core_handles", s.live_core},
                        {"files_open", s.open_files},
                        {"file_objects", s.live_files},
                        {"quiet_sections_open", static_cast<int64_t>(s.quiet_open.size())},
                        {"streams", s.live_streams},
                        {"stream_values", s.live_stream_values},
                        {"effect_refs", s.live_effect_refs},
                        {"string_tables", s.live_tables}};
    // Texts are the plug-in's 8-bit texts: valid UTF-8 passes, any other byte
    // becomes U+FFFD. Large projects are written without indentation.
    const int indent = s.items.size() + s.layers.size() > kIndentLimit ? -1 : 2;
    // The false leaves non-ASCII characters as they are instead of escaping them. Without the
    // replace handler, dump would throw on text that is not valid UTF-8.
    return doc.dump(indent, ' ', false, Json::error_handler_t::replace);
}

// Each logged call becomes one string, its rule and number joined by @, as in x@12. Here dump
// keeps its defaults: a single line, and an exception if a rule is not valid UTF-8.
std::string CallLogJson(const HostState& s) {
    Json log = Json::array();
    for (const auto& call : s.call_log)
        log.push_back(std::string(Call(call.first).rule) + "@" + std::to_string(call.second));
    return log.dump();
}

}  // namespace zvh
