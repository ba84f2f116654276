#include "text/byte_diagnosis.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

#include "text/host_text.h"
#include "text/text_rules.h"

namespace zvh {
namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
// The bytes of a line shown, at most.
constexpr size_t kShownLine = 120;
// The lines with bytes above ASCII that the code-page guess reads, at most:
// enough to tell, and a project of a million Japanese names costs no more.
constexpr int kMostGuessLines = 2000;

bool IsLineEnd(char c) { return c == kCR || c == kLF; }

// The end of the line that starts at `start` (its first line-end byte, or the
// end), and the start of the next: CR LF, LF or CR end a line.
size_t LineEndAt(std::string_view bytes, size_t start) {
    size_t end = start;
    while (end < bytes.size() && !IsLineEnd(bytes[end])) ++end;
    return end;
}
size_t NextLineAt(std::string_view bytes, size_t end) {
    if (end < bytes.size() && bytes[end] == kCR) ++end;
    if (end < bytes.size() && bytes[end] == kLF) ++end;
    return end;
}

// "TRK1" of a line "[TRK1]"; "" for a line that is no tag.
std::string TagOf(std::string_view line) {
    if (line.size() < 3 || line.front() != '[' || line.back() != ']' || line.size() > 10) return "";
    for (size_t i = 1; i + 1 < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (!(std::isalnum(c) || c == '_')) return "";
    }
    return std::string(line.substr(1, line.size() - 2));
}

// The line as a person sees it: UTF-8 of the code page, cut to kShownLine
// bytes at a character's start, its line end shown as \r and \n.
std::string Shown(std::string_view bytes, size_t start, int32_t codepage) {
    const size_t end = LineEndAt(bytes, start);
    size_t cut = start;
    while (cut < end && cut - start < kShownLine) {
        cut += IsLeadByteIn(codepage, static_cast<uint8_t>(bytes[cut])) && cut + 1 < end ? 2 : 1;
    }
    std::string text;
    (void)CodepageToUtf8(codepage, bytes.substr(start, cut - start), &text);
    if (cut < end) text += "...";
    const size_t next = NextLineAt(bytes, end);
    for (size_t i = end; i < next; ++i) text += bytes[i] == kCR ? "\\r" : "\\n";
    return text;
}

int64_t ToOffset(size_t at) { return static_cast<int64_t>(at); }

// The code points of a UTF-8 text (valid, as the conversion gives it).
template <typename F>
void ForEachCodePoint(const std::string& utf8, F f) {
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        uint32_t cp = b;
        size_t length = 1;
        if (b >= 0xF0) {
            cp = b & 0x07u;
            length = 4;
        } else if (b >= 0xE0) {
            cp = b & 0x0Fu;
            length = 3;
        } else if (b >= 0xC0) {
            cp = b & 0x1Fu;
            length = 2;
        }
        for (size_t k = 1; k < length && i + k < utf8.size(); ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        }
        f(cp);
        i += length;
    }
}

bool IsKana(uint32_t cp) { return cp >= 0x3041 && cp <= 0x30FA; }
bool IsHangul(uint32_t cp) { return cp >= 0xAC00 && cp <= 0xD7A3; }
bool IsIdeograph(uint32_t cp) {
    return (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF);
}

// A 1252 letter above ASCII (À to ÿ but × and ÷, and Š Œ Ž š œ ž Ÿ).
bool IsLatinLetter(uint8_t b) {
    if (b >= 0xC0) return b != 0xD7 && b != 0xF7;
    return b == 0x8A || b == 0x8C || b == 0x8E || b == 0x9A || b == 0x9C || b == 0x9E || b == 0x9F;
}

// A line that reads as Western text in 1252: every byte above ASCII a
// letter, and none beside another ("Café", "Mañana"). Text of a double-byte
// code page puts its bytes above ASCII side by side or makes them symbols.
bool ReadsAsLatin(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i) {
        const auto b = static_cast<uint8_t>(line[i]);
        if (b < 0x80) continue;
        if (!IsLatinLetter(b)) return false;
        if (i + 1 < line.size() && static_cast<uint8_t>(line[i + 1]) >= 0x80) return false;
    }
    return true;
}

// Every double-byte character of the line in the core that both GB2312 and
// KS X 1001 share (both bytes from 0xA1), where Simplified Chinese and
// Korean names lie: bytes of other code pages read as GBK or as the Korean
// extensions mostly fall outside it (Japanese kana read as code page 949 are
// Hangul of its extension).
bool InEucCore(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i) {
        const auto b = static_cast<uint8_t>(line[i]);
        if (b < 0x80) continue;
        if (i + 1 >= line.size()) return false;
        const auto t = static_cast<uint8_t>(line[i + 1]);
        if (b < 0xA1 || b > 0xFE || t < 0xA1 || t > 0xFE) return false;
        ++i;
    }
    return true;
}

// How much a line read in `codepage` looks like that code page's own script:
// kana and ideographs for 932, Hangul for 949 and ideographs for 936 (each
// inside its core) and 950. -1 when the line has bytes with no character
// there.
int ScriptScore(int32_t codepage, std::string_view line, std::string* utf8) {
    utf8->clear();
    if (!CodepageToUtf8(codepage, line, utf8)) return -1;
    if ((codepage == 936 || codepage == 949) && !InEucCore(line)) return 0;
    int score = 0;
    ForEachCodePoint(*utf8, [&](uint32_t cp) {
        if (codepage == 932) {
            score += IsKana(cp) ? 2 : (IsIdeograph(cp) ? 1 : 0);
        } else if (codepage == 949) {
            score += IsHangul(cp) ? 2 : 0;
        } else if (IsIdeograph(cp)) {
            score += 1;
        }
    });
    return score;
}

constexpr int32_t kDoubleByte[] = {932, 936, 949, 950};

bool HasHighByte(std::string_view line) {
    for (char c : line) {
        if (static_cast<uint8_t>(c) >= 0x80) return true;
    }
    return false;
}

// The code page that the file's texts read as, when it is another than the
// one in force and they read clearly so: a cause (message, place) or false.
bool GuessCodepage(std::string_view bytes, int32_t codepage, DiagnosisCause* out) {
    // Any byte above ASCII at all? Most files have none: one pass decides.
    uint8_t any = 0;
    for (char c : bytes) any |= static_cast<uint8_t>(c);
    if ((any & 0x80) == 0) return false;
    int score[4] = {0, 0, 0, 0};
    bool alive[4] = {true, true, true, true};
    int in_force = 0;
    size_t first_line[4] = {0, 0, 0, 0};
    bool has_first[4] = {false, false, false, false};
    int lines = 0;
    std::string utf8;
    for (size_t start = 0; start < bytes.size() && lines < kMostGuessLines;) {
        const size_t end = LineEndAt(bytes, start);
        const std::string_view line = bytes.substr(start, end - start);
        const size_t here = start;
        start = NextLineAt(bytes, end);
        if (start == here) start = end + 1;  // never stays
        if (!HasHighByte(line)) continue;
        if (!HasLeadBytes(codepage) && ReadsAsLatin(line)) continue;
        ++lines;
        if (HasLeadBytes(codepage)) in_force += std::max(0, ScriptScore(codepage, line, &utf8));
        for (int k = 0; k < 4; ++k) {
            if (!alive[k] || kDoubleByte[k] == codepage) continue;
            const int s = ScriptScore(kDoubleByte[k], line, &utf8);
            if (s < 0) {
                alive[k] = false;
                continue;
            }
            score[k] += s;
            if (s > 0 && !has_first[k]) {
                has_first[k] = true;
                first_line[k] = here;
            }
        }
    }
    int best = -1;
    for (int k = 0; k < 4; ++k) {
        if (!alive[k] || kDoubleByte[k] == codepage || score[k] < 2 || score[k] <= in_force)
            continue;
        if (best < 0 || score[k] > score[best]) best = k;
    }
    if (best < 0) return false;
    const int32_t guess = kDoubleByte[best];
    out->cause = "codepage";
    out->codepage = guess;
    out->message = "looks like code page " + std::to_string(guess) + " (" +
                   CodepageLanguage(guess) + "): try --codepage " + std::to_string(guess);
    out->has_place = true;
    out->place = PlaceIn(bytes, ToOffset(first_line[best]), codepage);
    out->reads_as = Shown(bytes, first_line[best], guess);
    return true;
}

// A file that ends inside a section: in the middle of a line, or before a
// key that the section of the same tag before it has.
bool Truncated(std::string_view bytes, int32_t codepage, DiagnosisCause* out) {
    if (bytes.empty()) return false;
    const int64_t last = ToOffset(bytes.size() - 1);
    if (!IsLineEnd(bytes.back())) {
        out->cause = "truncated";
        out->has_place = true;
        out->place = PlaceIn(bytes, last, codepage);
        out->message =
            "the file ends in the middle of line " + std::to_string(out->place.line) +
            (out->place.section.empty() ? "" : ", inside section [" + out->place.section + "]") +
            ": it is cut short";
        return true;
    }
    // The keys of the last section, and of the latest section before it of
    // each tag: the editor writes the records of one kind with the same keys.
    std::map<std::string, std::vector<std::string>> latest;
    std::string current;
    std::vector<std::string> keys;
    for (size_t start = 0; start < bytes.size();) {
        const size_t end = LineEndAt(bytes, start);
        const std::string_view line = bytes.substr(start, end - start);
        const size_t next = NextLineAt(bytes, end);
        start = next > start ? next : end + 1;
        std::string line_tag = TagOf(line);
        if (!line_tag.empty()) {
            if (!current.empty()) latest[current] = std::move(keys);
            current = std::move(line_tag);
            keys.clear();
            continue;
        }
        const size_t eq = line.find('=');
        if (eq != std::string_view::npos && eq > 0) keys.emplace_back(line.substr(0, eq));
    }
    const auto found = latest.find(current);
    if (current.empty()) return false;
    if (found == latest.end()) {
        // The first section of its kind: no keys to hold it to. A project
        // without a single track section has lost its timeline's end.
        for (const auto& kind : latest) {
            if (kind.first.compare(0, 3, "TRK") == 0) return false;
        }
        if (current.compare(0, 3, "TRK") == 0) return false;
        out->cause = "truncated";
        out->has_place = true;
        out->place = PlaceIn(bytes, last, codepage);
        out->message = "the file holds no track section ([TRK0] and on) and ends inside section [" +
                       current + "] at line " + std::to_string(out->place.line) +
                       ": it seems cut short";
        return true;
    }
    const std::vector<std::string>& before = found->second;
    if (keys.size() >= before.size()) return false;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] != before[i]) return false;
    }
    out->cause = "truncated";
    out->has_place = true;
    out->place = PlaceIn(bytes, last, codepage);
    out->message = "the file ends inside section [" + current + "] at line " +
                   std::to_string(out->place.line) + ", before its key \"" + before[keys.size()] +
                   "\": it is cut short";
    return true;
}

// The first line that ends in LF alone in a file that also holds a CR.
bool MixedLineEnds(std::string_view bytes, int32_t codepage, DiagnosisCause* out) {
    if (std::memchr(bytes.data(), kCR, bytes.size()) == nullptr) return false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != kLF || (i > 0 && bytes[i - 1] == kCR)) continue;
        out->cause = "lf_line_ends";
        out->has_place = true;
        out->place = PlaceIn(bytes, ToOffset(i), codepage);
        out->message = "line " + std::to_string(out->place.line) +
                       " ends in LF alone where other lines end in CR LF: a tool rewrote some "
                       "of the file's line ends";
        return true;
    }
    return false;
}

}  // namespace

const char* CodepageLanguage(int32_t codepage) {
    switch (codepage) {
        case 932:
            return "Japanese";
        case 936:
            return "Simplified Chinese";
        case 949:
            return "Korean";
        case 950:
            return "Traditional Chinese";
        case 1252:
            return "Western";
        default:
            return "";
    }
}

FilePlace PlaceIn(std::string_view bytes, int64_t offset, int32_t codepage) {
    FilePlace place;
    size_t at = offset < 0 ? 0 : static_cast<size_t>(offset);
    if (at >= bytes.size()) at = bytes.empty() ? 0 : bytes.size() - 1;
    place.offset = ToOffset(at);
    place.line = 1;
    size_t line_start = 0;
    for (size_t start = 0; start < bytes.size();) {
        const size_t end = LineEndAt(bytes, start);
        size_t next = NextLineAt(bytes, end);
        if (next == start) next = end + 1;
        const std::string tag = TagOf(bytes.substr(start, end - start));
        if (!tag.empty()) place.section = tag;
        line_start = start;
        if (at < next) break;
        start = next;
        ++place.line;
    }
    place.text = Shown(bytes, line_start, codepage);
    return place;
}

std::vector<DiagnosisCause> DiagnoseProjectBytes(std::string_view bytes, int32_t codepage) {
    std::vector<DiagnosisCause> causes;
    DiagnosisCause cause;
    if (bytes.size() < 6 || bytes.compare(0, 6, "[HEAD]") != 0) {
        cause.cause = "not_a_project";
        if (bytes.empty()) {
            cause.message = "the file is empty (0 bytes): not a project file";
        } else if (bytes.compare(0, 4, std::string_view("PK\x03\x04", 4)) == 0) {
            cause.message =
                "not a project file but a ZIP archive: unpack it and import the .vlj inside";
        } else {
            cause.message =
                "not a project file: it does not start with the [HEAD] section of a Velmora "
                "project";
        }
        if (!bytes.empty()) {
            cause.has_place = true;
            cause.place = PlaceIn(bytes, 0, codepage);
        }
        causes.push_back(cause);
        return causes;
    }
    if (Truncated(bytes, codepage, &cause)) causes.push_back(cause);
    cause = DiagnosisCause();
    if (GuessCodepage(bytes, codepage, &cause)) causes.push_back(cause);
    cause = DiagnosisCause();
    if (MixedLineEnds(bytes, codepage, &cause)) causes.push_back(cause);
    return causes;
}

std::vector<DiagnosisCause> WarnProjectBytes(std::string_view bytes, int32_t codepage) {
    std::vector<DiagnosisCause> warnings;
    DiagnosisCause cause;
    if (GuessCodepage(bytes, codepage, &cause)) warnings.push_back(cause);
    if (!bytes.empty() && std::memchr(bytes.data(), kCR, bytes.size()) == nullptr &&
        std::memchr(bytes.data(), kLF, bytes.size()) != nullptr) {
        warnings.push_back(LfLineEndsWarning());
    }
    return warnings;
}

DiagnosisCause LfLineEndsWarning() {
    DiagnosisCause lf;
    lf.cause = "lf_line_ends";
    lf.message = "the file's lines end in LF alone, not CR LF: read with LF as the line end";
    return lf;
}

}  // namespace zvh
