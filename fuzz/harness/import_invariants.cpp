#include "import_invariants.h"

#include <regex>

namespace vlmh {
namespace {

// The plug-in's message table and the one text it shows outside it.
const char* const kTableTexts[] = {
    "Velmora Project",
    "Timeline markers",
    "Only projects created with Velmora 5.x and Velmora 6.0 are supported.",
    "Error reading project file.",
    "Internal processing error.",
    "Some effects are missing and cannot be applied.",
    "Error reading effect info. Some effects will be skipped.",
    "No footage items found. No layers will be added to the comp.",
    "Cannot acquire a required suite.",
};

const char* const kZeroRateReport =
    "Velmora Import:HandleTimeAndDimensionsStretch: time stretch can't be zero!";
const char* const kReadError = "Error reading project file.";
const char* const kInternalError = "Internal processing error.";

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The host's error codes (none of them the plug-in's own).
constexpr int32_t kHostErrFirst = 0x5A01;
constexpr int32_t kHostErrLast = 0x5A0E;
constexpr int32_t kHostErrBadHandle = 0x5A02;
constexpr int32_t kHostErrWrongKind = 0x5A03;
constexpr int32_t kHostErrBadState = 0x5A04;
constexpr int32_t kHostErrInjected = 0x5A05;

// Bad input is reported (1), is no project (-39) or meets a host refusal that
// is passed on. A null pointer (3), a missing suite (13), exhausted memory (4)
// or a handle misused point at a fault of the plug-in, unless the host was made
// to fail. Any other code is none that the plug-in or the host gives.
bool IsKnownResult(int32_t result, bool host_fault) {
    if (result == 0 || result == 1 || result == -39) return true;
    if (result == 3) return false;
    if (result == 4 || result == 13 || result == kHostErrInjected) return host_fault;
    if (result == kHostErrBadHandle || result == kHostErrWrongKind || result == kHostErrBadState) {
        return false;
    }
    return result >= kHostErrFirst && result <= kHostErrLast;
}

}  // namespace

bool IsAllowedMessage(const std::string& text) {
    for (const char* allowed : kTableTexts) {
        if (text == allowed) return true;
    }
    // "Context: message": the context names a class and an operation.
    static const std::regex with_context(R"(^Vlm_[A-Za-z0-9_]+::[A-Za-z0-9_]+: (.*)$)");
    std::smatch match;
    if (std::regex_match(text, match, with_context)) {
        const std::string inner = match[1].str();
        for (const char* allowed : kTableTexts) {
            if (inner == allowed) return true;
        }
    }
    return false;
}

std::vector<std::string> Problems(const nlohmann::json& doc, int32_t startup_result, int32_t result,
                                  bool host_fault, bool one_import) {
    std::vector<std::string> problems;
    if (!doc.is_object()) {
        problems.push_back("host document is not JSON");
        return problems;
    }
    if (doc.contains("audit") && doc["audit"].is_object()) {
        for (const auto& [key, value] : doc["audit"].items()) {
            if (!value.is_number() || value.get<int64_t>() != 0) {
                problems.push_back("audit " + key + " = " + value.dump());
            }
        }
    } else {
        problems.push_back("document has no audit");
    }
    if (doc.contains("violations") && doc["violations"].is_array()) {
        for (const auto& v : doc["violations"]) problems.push_back("violation: " + v.dump());
    }
    // An internal null pointer is reported through the verification channel.
    // One report is the plug-in's documented answer to a file: a clip rate of
    // 0 ends the layer walk with 3 and no message of its table.
    bool zero_rate = false;
    if (doc.contains("verification_reports") && doc["verification_reports"].is_array()) {
        for (const auto& v : doc["verification_reports"]) {
            if (v.is_string() && v.get<std::string>() == kZeroRateReport) {
                zero_rate = true;
                continue;
            }
            problems.push_back("verification report: " + v.dump());
        }
    }
    int error_messages = 0;
    if (doc.contains("messages") && doc["messages"].is_array()) {
        for (const auto& m : doc["messages"]) {
            if (!m.is_string() || !IsAllowedMessage(m.get<std::string>())) {
                problems.push_back("message outside the table: " + m.dump());
                continue;
            }
            const std::string text = m.get<std::string>();
            // Effect application reports a bad filter of each clip and goes on
            // with the next clip: those may repeat.
            if (text.rfind("Vlm_Importer6::ApplyEffects:", 0) == 0) continue;
            // The layer walk names its own step after a failed footage or
            // record step that has already told the user why.
            if (error_messages == 1 &&
                text == "Vlm_Importer::ConvertTrackClipsToLayers: Internal processing error.")
                continue;
            if (EndsWith(text, kReadError) || EndsWith(text, kInternalError)) ++error_messages;
        }
    }
    // The first error is shown once and its callers show nothing more.
    if (one_import && error_messages > 1) {
        problems.push_back(std::to_string(error_messages) + " error messages in one run");
    }
    if (host_fault ? !IsKnownResult(startup_result, true) : startup_result != 0) {
        problems.push_back("start-up returned " + std::to_string(startup_result));
    }
    if (!IsKnownResult(result, host_fault) && !(zero_rate && result == 3)) {
        problems.push_back("callback returned " + std::to_string(result));
    }
    return problems;
}

std::vector<std::string> Notes(const nlohmann::json& doc, int32_t result) {
    std::vector<std::string> notes;
    if (result == 1 && doc.is_object()) {
        const auto& messages = doc.value("messages", nlohmann::json::array());
        if (messages.empty()) notes.push_back("result 1 without any message");
    }
    return notes;
}

std::string Describe(const std::vector<std::string>& problems) {
    std::string text;
    for (const auto& p : problems) {
        if (!text.empty()) text += "; ";
        text += p;
    }
    return text;
}

}  // namespace vlmh
