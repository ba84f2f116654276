/*
 * Turns a JSON configuration into host state, refusing the whole document at the first thing it
 * does not accept. One loop sends each top-level key to its own parser, and these report through a
 * shared pattern: return false and leave a readable sentence in the error text. Most values go
 * into the state as they are read, so after a failure the state is partly filled and must be
 * dropped. Media roots and map rules are collected aside and handed to the state's finder once
 * every key has been accepted.
 */
#include "config/host_config.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "config/manifest_file.h"
#include "media/media_lookup.h"
#include "media/media_probe.h"
#include "text/text_rules.h"

namespace zvh {
namespace {

using nlohmann::json;

// Returning false lets a caller set the message and leave in one statement, as in return
// Fail(...).
bool Fail(std::string* error, const std::string& text) {
    *error = text;
    return false;
}

// Takes JSON integers only, so 2.0 and true are refused, and both bounds are allowed values. The
// output is untouched on failure.
bool GetInt(const json& j, int64_t lo, int64_t hi, int64_t* out) {
    if (!j.is_number_integer()) return false;
    const int64_t v = j.get<int64_t>();
    if (v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Appends to the effects already in the state, so a list in the configuration and one from an
// effects file add up. An entry without "params" is accepted and gets no parameters.
bool ParseEffects(const json& list, HostState* s, std::string* error) {
    if (!list.is_array()) return Fail(error, "\"effects\" is not an array");
    for (size_t i = 0; i < list.size(); ++i) {
        const json& e = list[i];
        // Positions in messages count from zero, so the third entry is reported as effects[2].
        const std::string where = "effects[" + std::to_string(i) + "]";
        if (!e.is_object() || !e.contains("match_name") || !e["match_name"].is_string()) {
            return Fail(error, where + " has no text \"match_name\"");
        }
        InstalledEffect effect;
        effect.match_name = e["match_name"].get<std::string>();
        if (e.contains("params")) {
            if (!e["params"].is_array()) return Fail(error, where + ".params is not an array");
            for (const json& p : e["params"]) {
                int64_t type = 0;
                if (!GetInt(p, INT32_MIN, INT32_MAX, &type))
                    return Fail(error, where + ".params holds a non-number");
                effect.params.push_back(static_cast<int32_t>(type));
            }
        }
        s->effects.push_back(effect);
    }
    return true;
}

// A local path: a JSON text, or (for a name that is not UTF-8, which a JSON
// text cannot hold) the array of its bytes. False for anything else or an
// empty path.
bool LocalPath(const json& v, std::string* path) {
    path->clear();
    if (v.is_string()) {
        *path = v.get<std::string>();
    } else if (v.is_array()) {
        for (const json& b : v) {
            int64_t byte = 0;
            // Zero is refused because it would end the path early in calls that take a C string.
            // The array [47, 109] gives the path /m.
            if (!GetInt(b, 1, 255, &byte)) return false;
            *path += static_cast<char>(byte);
        }
    } else {
        return false;
    }
    // An empty text and an empty array both end here and are refused alike.
    return !path->empty();
}

// Why a media root or map target cannot be searched; empty when it is a folder.
std::string NotAFolder(const std::string& path) {
    std::error_code ec;
    std::filesystem::file_status status;
    try {
        // The error code takes up failures of the file system, but turning the text into a path
        // can still throw, hence the try around it.
        status = std::filesystem::status(std::filesystem::u8path(path), ec);
    } catch (const std::exception&) {
        return "cannot be named on this system";  // no UTF-8 where the system needs it
    }
    if (std::filesystem::is_directory(status)) return "";
    // The second code arises when a part in the middle of the path is a file, and for the user
    // that too means the folder is not there.
    if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)
        return "does not exist";
    // What remains with an error set is, for example, a folder behind one that may not be entered.
    // Without an error the path exists but is something else, such as a file.
    if (ec) return "cannot be reached: " + ec.message();
    return "is not a folder";
}

// A rule's prefix as it is compared with the project's paths.
std::vector<std::string> LowerComponents(const std::string& path) {
    // Comparing part by part in lower case makes C:\Media and c:\media the same prefix.
    std::vector<std::string> parts = PathComponents(path);
    for (std::string& part : parts) part = LowerAscii(part);
    return parts;
}

// Each root is checked when the configuration is read, so a mistyped folder is reported at once
// and not later as media that cannot be found. The roots keep the order in which they are listed.
bool ParseRoots(const json& list, std::vector<std::string>* roots, std::string* error) {
    if (!list.is_array()) return Fail(error, "\"media_roots\" is not an array");
    for (const json& root : list) {
        std::string path;
        if (!LocalPath(root, &path))
            return Fail(error, "\"media_roots\" holds something that is not a folder's path");
        const std::string wrong = NotAFolder(path);
        if (!wrong.empty()) return Fail(error, "media root \"" + path + "\" " + wrong);
        roots->push_back(path);
    }
    return true;
}

bool ParseMaps(const json& list, std::vector<MediaMapRule>* maps, std::string* error) {
    if (!list.is_array()) return Fail(error, "\"media_map\" is not an array");
    for (size_t i = 0; i < list.size(); ++i) {
        const json& e = list[i];
        const std::string where = "media_map[" + std::to_string(i) + "]";
        std::string to;
        // The order of these tests matters: each key is looked for only once the entry is known to
        // be an object, and read only once it is known to be there. The last test also fills the
        // target path.
        if (!e.is_object() || !e.contains("from") || !e["from"].is_string() || !e.contains("to") ||
            !LocalPath(e["to"], &to)) {
            return Fail(error, where + " is not {\"from\": text, \"to\": a folder's path}");
        }
        MediaMapRule rule{e["from"].get<std::string>(), to};
        const std::vector<std::string> from = LowerComponents(rule.from);
        // A prefix without any parts is refused, even if its text is not empty.
        if (from.empty()) return Fail(error, where + ": the path it maps from is empty");
        const std::string wrong = NotAFolder(rule.to);
        if (!wrong.empty())
            return Fail(error,
                        "map " + rule.from + "=" + rule.to + ": \"" + rule.to + "\" " + wrong);
        // Two rules for one prefix would leave one of them unused without a word.
        for (const MediaMapRule& earlier : *maps) {
            // The comparison uses the split, lower-case form, so rules that differ just in the
            // case of their letters count as duplicates. Both spellings go into the message as the
            // user wrote them.
            if (LowerComponents(earlier.from) == from) {
                return Fail(error, "map " + rule.from + "=" + rule.to + ": a second rule for \"" +
                                       rule.from + "\" (the first maps \"" + earlier.from +
                                       "\" to \"" + earlier.to + "\")");
            }
        }
        maps->push_back(rule);
    }
    return true;
}

// The key serves only the messages. The caller picks the rule set, which is how "fail" and
// "fail_startup" share this code. An error inside a rule is worded by ParseFaultRule.
bool ParseRules(const json& list, const char* key, FaultRules* rules, std::string* error) {
    if (!list.is_array()) return Fail(error, std::string("\"") + key + "\" is not an array");
    for (const json& rule : list) {
        if (!rule.is_string()) return Fail(error, std::string("\"") + key + "\" holds a non-text");
        if (!ParseFaultRule(rule.get<std::string>(), rules, error)) return false;
    }
    return true;
}

}  // namespace

bool ParseFaultRule(const std::string& rule, FaultRules* rules, std::string* error) {
    std::string name = rule;
    // A rule without @ means the first call, so CALL and CALL@1 are the same rule.
    uint64_t nth = 1;
    const size_t at = rule.rfind('@');
    if (at != std::string::npos) {
        name = rule.substr(0, at);
        const std::string digits = rule.substr(at + 1);
        // Nine digits at most keep the number within 32 bits, 999999999 being the largest, so
        // stoull cannot throw and the cast below loses nothing. An empty part, a sign or a space
        // is refused here too.
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos) {
            return Fail(error,
                        "fault rule \"" + rule + "\": the part after @ is not a call number");
        }
        nth = std::stoull(digits);
        if (nth == 0) return Fail(error, "fault rule \"" + rule + "\": call numbers start at 1");
    }
    CallId id = kReservedSlot;
    // The name is checked after the number, so a rule with both wrong is reported for its number.
    if (!FindInjectableCall(name.c_str(), &id)) {
        return Fail(error,
                    "fault rule \"" + rule + "\": \"" + name + "\" is no host call that can fail");
    }
    // Rules for one call add up: CALL@2 and CALL@5 together mark both the second and the fifth
    // call.
    rules->nth[id].insert(static_cast<uint32_t>(nth));
    return true;
}

bool ParseConfig(const char* text, HostState* s, std::string* error) {
    // Returns before anything is touched, so the state keeps the defaults it was built with.
    if (text == nullptr || *text == '\0') return true;
    // With exceptions switched off, a syntax error gives a discarded value, which is tested next.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) return Fail(error, "the configuration is not JSON");
    if (!doc.is_object()) return Fail(error, "the configuration is not a JSON object");
    std::vector<std::string> roots;
    std::vector<MediaMapRule> maps;
    // The JSON library keeps an object's keys sorted, so they are handled in alphabetical order
    // whatever their order in the text: "codepage" comes before "media", and "effects" before
    // "effects_file".
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& key = it.key();
        const json& v = it.value();
        if (key == "media") {
            if (!TakeMediaList(v, s, error)) return false;
        } else if (key == "effects") {
            if (!ParseEffects(v, s, error)) return false;
        } else if (key == "media_file" || key == "effects_file") {
            std::string path;
            // Both file keys take the same forms of path as the media roots, a text or an array of
            // bytes.
            if (!LocalPath(v, &path)) return Fail(error, "\"" + key + "\" is not a file's path");
            if (key == "media_file") {
                if (!ReadMediaFile(path, s, error)) return false;
            } else {
                // The catalog is small: a document of its own, read as "effects".
                std::string bytes;
                if (!ReadWholeFile(path, &bytes))
                    return Fail(error, "cannot read the effects file " + path);
                json catalog;
                std::string syntax;
                if (!ParseJsonText(bytes, &catalog, &syntax))
                    return Fail(error, "the effects file " + path + " is not JSON: " + syntax);
                // The shape is checked here so that the message can name the file. Errors within
                // the list come from ParseEffects and give only the entry's position.
                if (!catalog.is_object() || !catalog.contains("effects") ||
                    !catalog["effects"].is_array()) {
                    return Fail(error, "the effects file " + path +
                                           " is not a JSON object with an array \"effects\"");
                }
                if (!ParseEffects(catalog["effects"], s, error)) return false;
            }
        } else if (key == "background") {
            double c[4] = {0, 0, 0, 0};
            if (!v.is_array() || v.size() != 4)
                return Fail(error, "\"background\" is not [a, r, g, b]");
            for (size_t i = 0; i < 4; ++i) {
                // Both ends of the range are allowed, and whole numbers count, so [1, 0, 0, 0.5]
                // is accepted.
                if (!v[i].is_number() || v[i].get<double>() < 0.0 || v[i].get<double>() > 1.0) {
                    return Fail(error, "\"background\" components must be numbers from 0 to 1");
                }
                // Components are gathered in a local array first, so a bad one leaves the
                // background in the state unchanged.
                c[i] = v[i].get<double>();
            }
            s->background = {c[0], c[1], c[2], c[3]};
        } else if (key == "without_suites") {
            if (!v.is_array()) return Fail(error, "\"without_suites\" is not an array");
            for (const json& name : v) {
                if (!name.is_string()) return Fail(error, "\"without_suites\" holds a non-text");
                // Names are stored as given, without a check that such a suite exists.
                s->without_suites.insert(name.get<std::string>());
            }
        } else if (key == "fail") {
            if (!ParseRules(v, "fail", &s->fail_callback, error)) return false;
        } else if (key == "fail_startup") {
            if (!ParseRules(v, "fail_startup", &s->fail_startup, error)) return false;
        } else if (key == "codepage") {
            int64_t cp = 0;
            // The range test comes first, so the value is known to fit 32 bits when it is cast for
            // the lookup.
            if (!GetInt(v, 0, 65535, &cp) || !IsKnownCodepage(static_cast<int32_t>(cp))) {
                return Fail(error, "\"codepage\" must be 1252, 932, 936, 949 or 950");
            }
            s->codepage = static_cast<int32_t>(cp);
        } else if (key == "media_roots" || key == "media_map") {
            // Without media probing these keys are an error, even with an empty list, so that
            // nobody takes them to have had an effect.
            if (!MediaProbeAvailable()) {
                return Fail(error, "\"" + key +
                                       "\": this build of the host cannot probe media files (" +
                                       MediaProbeUnavailableReason() + ")");
            }
            if (key == "media_roots" ? !ParseRoots(v, &roots, error) : !ParseMaps(v, &maps, error))
                return false;
        } else if (key == "probe_timeout_ms") {
            int64_t ms = 0;
            // Zero is accepted, and the upper bound of 3600000 is one hour in milliseconds.
            if (!GetInt(v, 0, 3600000, &ms))
                return Fail(error, "\"probe_timeout_ms\" must be a number from 0 to 3600000");
            s->probe_timeout_ms = static_cast<int32_t>(ms);
        } else {
            // An unknown key is an error, so a misspelt one cannot pass for a setting that was
            // applied.
            return Fail(error, "unknown configuration key \"" + key + "\"");
        }
    }
    // Runs after the loop because the finder takes both lists in one call, while each comes from a
    // key of its own. Without those keys it gets two empty lists.
    s->finder.Configure(std::move(roots), std::move(maps));
    return true;
}

}  // namespace zvh
