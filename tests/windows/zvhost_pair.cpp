/*
 * Runs one argument list through the native zvhost and through zvhost.exe under wine, and reports
 * where the two results part. Each runner puts its own plug-in module into the arguments and hands
 * them to the shared runner with its own command. The comparison first makes sure that both runs
 * gave a document, then checks the exit status, then walks both JSON trees together and collects
 * one line per difference. An empty text therefore means agreement.
 */
#include "zvhost_pair.h"

#include "windows_env.h"

namespace vlm_windows {
namespace {

// Inside single quotes the shell takes everything literally except the quote itself, so each one
// closes the text, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

void Differences(const nlohmann::json& native, const nlohmann::json& wine, const std::string& where,
                 std::vector<std::string>& out) {
    const auto both = [&] { return native.dump() + " native, " + wine.dump() + " wine"; };
    // Types are compared before values because the JSON library's == calls 1 and 1.0 equal; here
    // that pair is a difference.
    if (native.type() != wine.type()) {
        out.push_back(where + ": " + both());
    } else if (native.is_object()) {
        for (auto it = native.begin(); it != native.end(); ++it) {
            if (!wine.contains(it.key())) {
                out.push_back(where + "/" + it.key() + ": missing under wine");
            } else {
                Differences(it.value(), wine[it.key()], where + "/" + it.key(), out);
            }
        }
        // The first pass sees only native keys, so a second one is needed for keys that wine alone
        // has.
        for (auto it = wine.begin(); it != wine.end(); ++it) {
            if (!native.contains(it.key()))
                out.push_back(where + "/" + it.key() + ": only under wine");
        }
    } else if (native.is_array()) {
        if (native.size() != wine.size()) {
            out.push_back(where + ": " + std::to_string(native.size()) + " elements native, " +
                          std::to_string(wine.size()) + " wine");
        }
        // After a size mismatch the common leading elements are still compared: with 3 and 5
        // elements, indexes 0 to 2.
        for (size_t i = 0; i < std::min(native.size(), wine.size()); ++i) {
            Differences(native[i], wine[i], where + "/" + std::to_string(i), out);
        }
    } else if (native != wine) {
        out.push_back(where + ": " + both());
    }
}

}  // namespace

vlm_test::ZvhostRun RunNative(std::vector<std::string> args, const std::string& plugin) {
    // The command word must be there, since the insertion point is one past the first element:
    // import p.vlj becomes import --plugin MODULE p.vlj.
    args.insert(args.begin() + 1, {"--plugin", plugin.empty() ? VLM_NATIVE_PLUGIN : plugin});
    return vlm_test::RunZvhostWith(ShellQuote(VLM_NATIVE_ZVHOST), args);
}

vlm_test::ZvhostRun RunWine(std::vector<std::string> args, const std::string& plugin) {
    args.insert(args.begin() + 1,
                {"--plugin", plugin.empty() ? WindowsBin() + "/VlmImport.ZVX" : plugin});
    // Passed unquoted, unlike the native path, because the variable holds a command and not just a
    // file name.
    return vlm_test::RunZvhostWith(WineZvhostCommand(), args);
}

std::string TestModule(const std::string& name) {
    return WindowsBin() + "/test-modules/" + name + ".ZVX";
}

std::vector<std::string> DocumentDifferences(const nlohmann::json& native,
                                             const nlohmann::json& wine) {
    std::vector<std::string> out;
    Differences(native, wine, "", out);
    return out;
}

std::string RunDifferences(const vlm_test::ZvhostRun& native, const vlm_test::ZvhostRun& wine,
                           size_t limit) {
    if (native.json.is_null()) return "native zvhost gave no document: " + native.err;
    if (wine.json.is_null()) return "zvhost.exe gave no document: " + wine.err + wine.out;
    std::string text;
    if (native.exit_code != wine.exit_code) {
        text += "\n  exit status " + std::to_string(native.exit_code) + " native, " +
                std::to_string(wine.exit_code) + " wine";
    }
    const std::vector<std::string> differences = DocumentDifferences(native.json, wine.json);
    // The limit counts document differences only, not the exit status line: 25 of them with a
    // limit of 20 give 20 lines and "... 5 more".
    for (size_t i = 0; i < differences.size() && i < limit; ++i) text += "\n  " + differences[i];
    if (differences.size() > limit) {
        text += "\n  ... " + std::to_string(differences.size() - limit) + " more";
    }
    return text;
}

}  // namespace vlm_windows
