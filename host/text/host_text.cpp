// Code-page texts as UTF-8. A text is walked character by character as the
// host's string functions walk it (a lead byte takes the next byte with it):
// ASCII is copied, each run of other characters goes to the system's
// conversion at once, and only a run that fails is taken apart, so that
// exactly the characters with no letter become U+FFFD.
//
// A character that the system gives as a C1 control (U+0080 to U+009F) or as
// a private-use character (U+E000 to U+F8FF) counts as none: those are the
// bytes the code pages leave undefined (0x81 in 1252, 0x80 in 932, the
// user-defined areas), which one system fills with stand-ins and another
// refuses, and a reader can tell nothing from them either way.
#include "text/host_text.h"

#include <nlohmann/json.hpp>

#include "text/codepage_run.h"
#include "text/text_rules.h"

namespace zvh {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool IsAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// The bytes of the character at i: two for a lead byte that has a byte after it.
size_t CharLength(int32_t codepage, std::string_view text, size_t i) {
    return IsLeadByteIn(codepage, static_cast<uint8_t>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

// Whether UTF-8 holds a C1 control or a private-use character.
bool HoldsStandIns(std::string_view utf8) {
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0xC2 || i + 1 >= utf8.size()) continue;
        const auto next = static_cast<unsigned char>(utf8[i + 1]);
        if (b == 0xC2 && next <= 0x9F) return true;  // U+0080 to U+009F
        if (b == 0xEE) return true;                  // U+E000 to U+EFFF
        if (b == 0xEF && next <= 0xA3) return true;  // U+F000 to U+F8FF
    }
    return false;
}

// Appends the run as UTF-8 when the system converts all of it to letters.
bool ConvertRun(int32_t codepage, std::string_view run, std::string* out) {
    const size_t before = out->size();
    if (!ConvertCodepageRun(codepage, run, out)) return false;
    if (!HoldsStandIns(std::string_view(*out).substr(before))) return true;
    out->resize(before);
    return false;
}

}  // namespace

bool CodepageToUtf8(int32_t codepage, std::string_view text, std::string* out) {
    size_t i = 0;
    while (i < text.size() && IsAscii(text[i])) ++i;
    if (i == text.size()) {
        out->assign(text.data(), text.size());
        return true;
    }
    out->clear();
    out->reserve(text.size() + text.size() / 2 + kReplacement.size());
    bool whole = true;
    size_t from = 0;  // the ASCII not yet copied starts here
    while (i < text.size()) {
        out->append(text.data() + from, i - from);
        // The run of characters that are not ASCII (a second byte may be).
        size_t end = i;
        while (end < text.size() && !IsAscii(text[end])) end += CharLength(codepage, text, end);
        const std::string_view run = text.substr(i, end - i);
        if (!ConvertRun(codepage, run, out)) {
            for (size_t k = 0; k < run.size();) {
                const size_t length = CharLength(codepage, run, k);
                if (!ConvertRun(codepage, run.substr(k, length), out)) {
                    out->append(kReplacement);
                    whole = false;
                }
                k += length;
            }
        }
        from = end;
        i = end;
        while (i < text.size() && IsAscii(text[i])) ++i;
    }
    out->append(text.data() + from, i - from);
    return whole;
}

std::string LocalTextAsUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsAscii(text[i])) ++i;
    if (i == text.size()) return std::string(text);
    // The JSON document's own replacement, so that every output shows a
    // local text as the document gives it back.
    using Json = nlohmann::json;
    const std::string literal =
        Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
    return Json::parse(literal).get<std::string>();
}

}  // namespace zvh
