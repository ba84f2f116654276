// Text functions of the core library. A source longer than the capacity is
// cut to capacity - 1 bytes and terminated, and the call still returns 0: the
// plug-in relies on this to fill fixed-size fields. The host never writes past
// the capacity nor reads a source further than it needs.
#include <cstring>
#include <string>

#include "state/host_state.h"
#include "text/text_rules.h"
#include "zelvane/zelvcore1.h"

using namespace zvh;

namespace {

bool IsLead(uint8_t byte) { return IsLeadByteIn(Host().codepage, byte); }

// Writes source (at most its first n bytes) into destination of capacity bytes.
void CopyCut(const char* source, size_t n, int32_t capacity, char* destination) {
    const size_t room = static_cast<size_t>(capacity) - 1;
    const size_t count = n < room ? n : room;
    std::memmove(destination, source, count);
    destination[count] = '\0';
}

}  // namespace

ZVCORE_API ZvErr ZVCALL U_CopyString(const char* source, int32_t capacity, char* destination) {
    HostState& h = Host();
    if (h.Enter(kCopyString)) return kHostErrInjected;
    if (source == nullptr || destination == nullptr)
        return h.Violation(kCopyString, "null source or destination");
    if (capacity < 1)
        return h.Violation(kCopyString, "capacity " + std::to_string(capacity) + " below 1");
    CopyCut(source, BoundedLength(source, static_cast<size_t>(capacity)), capacity, destination);
    return kZvErrNone;
}

ZVCORE_API ZvErr ZVCALL U_ConcatString(const char* source, int32_t capacity, char* destination) {
    HostState& h = Host();
    if (h.Enter(kConcatString)) return kHostErrInjected;
    if (source == nullptr || destination == nullptr)
        return h.Violation(kConcatString, "null source or destination");
    if (capacity < 1)
        return h.Violation(kConcatString, "capacity " + std::to_string(capacity) + " below 1");
    const size_t have = BoundedLength(destination, static_cast<size_t>(capacity));
    if (have == static_cast<size_t>(capacity)) {
        return h.Violation(kConcatString, "destination has no end within its capacity");
    }
    const int32_t room = capacity - static_cast<int32_t>(have);
    CopyCut(source, BoundedLength(source, static_cast<size_t>(room)), room, destination + have);
    return kZvErrNone;
}

ZVCORE_API ZvErr ZVCALL U_SubString(char* destination, int32_t capacity, const char* template_text,
                                    const char* text1, const char* text2) {
    HostState& h = Host();
    if (h.Enter(kSubString)) return kHostErrInjected;
    if (destination == nullptr || template_text == nullptr) {
        return h.Violation(kSubString, "null destination or template");
    }
    if (capacity < 1)
        return h.Violation(kSubString, "capacity " + std::to_string(capacity) + " below 1");
    const size_t limit = static_cast<size_t>(capacity);
    std::string result;
    for (const char* p = template_text; *p != '\0' && result.size() < limit; ++p) {
        if (p[0] == '^' && (p[1] == '1' || p[1] == '2')) {
            const char* text = p[1] == '1' ? text1 : text2;
            if (text == nullptr)
                return h.Violation(kSubString, std::string("null text for ^") + p[1]);
            result.append(text, BoundedLength(text, limit));
            ++p;
        } else {
            result += *p;
        }
    }
    CopyCut(result.data(), result.size(), capacity, destination);
    return kZvErrNone;
}

ZVCORE_API ZvErr ZVCALL U_TruncateString(int32_t length, char* text) {
    HostState& h = Host();
    if (h.Enter(kTruncateString)) return kHostErrInjected;
    if (text == nullptr) return h.Violation(kTruncateString, "null text");
    if (length < 1)
        return h.Violation(kTruncateString, "length " + std::to_string(length) + " below 1");
    // At most length - 1 bytes stay; a double-byte character is kept whole or dropped.
    const size_t keep = static_cast<size_t>(length) - 1;
    if (!HasLeadBytes(h.codepage)) {
        text[BoundedLength(text, keep)] = '\0';
        return kZvErrNone;
    }
    size_t i = 0;
    while (text[i] != '\0') {
        const size_t width = (IsLead(static_cast<uint8_t>(text[i])) && text[i + 1] != '\0') ? 2 : 1;
        if (i + width > keep) break;
        i += width;
    }
    text[i] = '\0';
    return kZvErrNone;
}

ZVCORE_API int32_t ZVCALL U_stricmp(const char* a, const char* b) {
    HostState& h = Host();
    if (a == nullptr || b == nullptr) {
        h.Violation(kStricmp, "null text");
        return a == b ? 0 : (a == nullptr ? -1 : 1);
    }
    // During a search through the installed effects the plug-in compares each
    // effect's name with the one it looks for: that other text names the
    // effect, should none be applied.
    if (h.effect_search_open && h.match_name_out != nullptr &&
        (a == h.match_name_out || b == h.match_name_out)) {
        const char* sought = a == h.match_name_out ? b : a;
        h.effect_search.named = true;
        h.effect_search.match_name.assign(sought, BoundedLength(sought, kZvMatchNameSize));
        h.match_name_out = nullptr;
    }
    const auto lower = [](uint8_t c) {
        return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c - 'A' + 'a') : c;
    };
    if (!HasLeadBytes(h.codepage)) {
        // No byte leads a double-byte character in this code page.
        for (size_t i = 0;; ++i) {
            const uint8_t ca = lower(static_cast<uint8_t>(a[i]));
            const uint8_t cb = lower(static_cast<uint8_t>(b[i]));
            if (ca != cb) return ca < cb ? -1 : 1;
            if (ca == 0) return 0;
        }
    }
    // The second byte of a double-byte character is compared as it is.
    for (size_t i = 0;; ++i) {
        uint8_t ca = static_cast<uint8_t>(a[i]);
        uint8_t cb = static_cast<uint8_t>(b[i]);
        const bool lead = IsLead(ca) && ca == cb;
        if (!lead) {
            if (ca >= 'A' && ca <= 'Z') ca = static_cast<uint8_t>(ca - 'A' + 'a');
            if (cb >= 'A' && cb <= 'Z') cb = static_cast<uint8_t>(cb - 'A' + 'a');
        }
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
        if (lead) {
            ++i;
            const uint8_t ta = static_cast<uint8_t>(a[i]);
            const uint8_t tb = static_cast<uint8_t>(b[i]);
            if (ta != tb) return ta < tb ? -1 : 1;
            if (ta == 0) return 0;
        }
    }
}

// The search steps over double-byte characters, so a second byte that equals
// the character (a '\\' inside a Japanese name) is never found.
static const char* Search(const char* text, int32_t character, bool last) {
    const char c = static_cast<char>(character);
    if (!HasLeadBytes(Host().codepage)) {
        return last ? std::strrchr(text, static_cast<unsigned char>(c))
                    : std::strchr(text, static_cast<unsigned char>(c));
    }
    const char* found = nullptr;
    for (const char* p = text;; ++p) {
        if (*p == c) {
            found = p;
            if (!last || c == '\0') return found;
        }
        if (*p == '\0') return found;
        if (IsLead(static_cast<uint8_t>(*p)) && p[1] != '\0') ++p;
    }
}

ZVCORE_API char* ZVCALL U_strchr(const char* text, int32_t character) {
    if (text == nullptr) {
        Host().Violation(kStrchr, "null text");
        return nullptr;
    }
    return const_cast<char*>(Search(text, character, false));
}

ZVCORE_API char* ZVCALL U_strrchr(const char* text, int32_t character) {
    if (text == nullptr) {
        Host().Violation(kStrrchr, "null text");
        return nullptr;
    }
    return const_cast<char*>(Search(text, character, true));
}

#if !defined(_WIN32)
ZVCORE_API int32_t ZVCALL ZV_IsDBCSLeadByte(uint8_t byte) { return IsLead(byte) ? 1 : 0; }
#endif
