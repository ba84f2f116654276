/*
 * Writes the text of version-5 projects for the tests. Section does the basic work: it walks a
 * format with the same parser type the format library offers, writes one "V=" line per unit, and
 * fills in defaults for fields the caller leaves out. The other functions choose a tag, a format
 * and field numbers, and return text to be joined. Nothing is stored between calls, so the caller
 * alone decides the order of the sections, and the loader depends on that order.
 */
#include "project_text.h"

#include <cstdio>

#include "format/packing.h"

namespace model_test {
namespace {

std::string Zeros(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? ",0" : "0");
    return s;
}

// The text of a unit at its default.
std::string DefaultUnit(const vlm::FormatItem& item) {
    // The defaults must have as many numbers as the unit holds: two for each P and four for each
    // R, so R[16] needs 64 zeros. An array of C is text and is left empty, while H gets -1 where
    // HText would put a length.
    switch (item.letter) {
        case 'C':
            return item.array ? "" : "0";
        case 'P':
            return Zeros(2 * (item.array ? item.count : 1));
        case 'R':
            return Zeros(4 * (item.array ? item.count : 1));
        case 'H':
            return "-1";
        default:
            return item.array ? Zeros(item.count) : "0";
    }
}

}  // namespace

std::string Section(const std::string& tag, const std::string& format, const Fields& fields) {
    std::string text = "[" + tag + "]\r\n";
    // Fields count from 1 in units: L6 is six fields, but C[32] is one. In the FDAT format below,
    // this makes the final C[256] field 27. A number past the end of the format is ignored without
    // notice.
    int field = 0;
    const char* f = format.c_str();
    while (*f) {
        const vlm::FormatItem item = vlm::ParseFormatItem(f);
        for (int u = 0; u < item.units; ++u) {
            ++field;
            const auto it = fields.find(field);
            text += "V=" + (it != fields.end() ? it->second : DefaultUnit(item)) + "\r\n";
        }
        f += item.length;
    }
    return text;
}

std::string CodeNumber(const std::string& code) {
    // The first character lands in the highest byte and a short code is padded with zero bytes:
    // "AB" becomes 0x41420000, written as 1094844416. The result is printed as signed, so a first
    // byte of 0x80 or more gives a negative number.
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v = (v << 8) | (i < code.size() ? static_cast<uint8_t>(code[i]) : 0u);
    return std::to_string(static_cast<int32_t>(v));
}

// The length includes the terminator, so "Bin" is written as "4,Bin".
std::string HText(const std::string& text) { return std::to_string(text.size() + 1) + "," + text; }

std::string Settings(int32_t timebase, int32_t width, int32_t height) {
    return Section("PTYP", "LLYLLLLLLLCLL", {{5, std::to_string(timebase)}}) +
           Section("PVID", "LYLLLLLLLCLLLL[256]",
                   {{3, std::to_string(width)}, {4, std::to_string(height)}, {6, "30"}});
}

std::string File(const FileSpec& file) {
    std::string text = Section(
        "FILE", "SB[16]LC[1]C[1]CLIZC[32]",
        {{1, std::to_string(file.id)}, {3, CodeNumber(file.type)}, {8, std::to_string(file.kind)}});
    // Modules carry their name in MNAM; the volume and the windows flag of the FileSpec are not
    // used for them.
    const bool module = file.type == "VFlt" || file.type == "AFlt" || file.type == "SPFx";
    if (module) {
        text += Section("MNAM", "C[32]", {{1, file.name}});
    } else {
        if (!file.windows) text += Section("VNAM", "C[256]", {{1, file.volume}});
        text += Section("FNAM", "C[256]", {{1, file.name}});
    }
    // FDAT completes the record; the loader drops a file that lacks it.
    text += Section("FDAT", "RL6S4C5LC6LC[32]C[32]C[256]", {{1, "0,0,320,240"}, {27, "junk"}});
    return text;
}

std::string Clip(const ClipSpec& clip) {
    // Field 14 is an array of twelve numbers: the in and out points, then ten numbered points.
    // Missing ones are written as -1 and any beyond the tenth are left out.
    std::string points = std::to_string(clip.in_point) + "," + std::to_string(clip.out_point);
    for (int k = 0; k < 10; ++k) {
        const int32_t v = k < static_cast<int>(clip.numbered.size()) ? clip.numbered[k] : -1;
        points += "," + std::to_string(v);
    }
    char rate[32];
    std::snprintf(rate, sizeof rate, "%g", clip.rate);
    return Section("CLIP", "LLLL2LSS5FL[12]L5L2CC[14]LC[32]LSWWL",
                   {{2, "1"},
                    {6, std::to_string(clip.clip_id)},
                    {7, std::to_string(clip.file_id)},
                    {13, rate},
                    {14, points},
                    {17, std::to_string(clip.duration)},
                    {18, std::to_string(clip.scale)}});
}

std::string Count(const std::string& tag, int n) {
    return Section(tag, "S", {{1, std::to_string(n)}});
}

static const char* const kProjFormat = "LLS3MCCPWOHRC[256]C[256]C[256]C[256]R[16]S[16]S2L[3]";

// Without a name, field 12 keeps its default of -1. Passing the empty string through HText would
// write a length of 1 instead.
std::string ItemClip(int32_t clip_id, const std::string& name) {
    Fields fields{{2, std::to_string(clip_id)}};
    if (!name.empty()) fields[12] = HText(name);
    return Section("PRJL", kProjFormat, fields);
}

// This is the folder's own record only. The caller must follow it with a PJLN count and that many
// items, or the items after it are taken for something else.
std::string ItemFolder(const std::string& name) {
    return Section("PRJL", kProjFormat, {{2, "0"}, {3, "1"}, {12, HText(name)}});
}

// The record has the same tag as the track's count section, so a track is one count followed by
// clips under an identical heading.
std::string TrackClip(const std::string& tag, int32_t clip_id, int32_t start, int32_t end) {
    return Section(
        tag, "LSL2WWL2S5P[4]C8C3S3LP3WWOOLWLS2C3W",
        {{1, std::to_string(clip_id)}, {3, std::to_string(start)}, {4, std::to_string(end)}});
}

std::string Track(const std::string& tag, const std::vector<int32_t>& clip_ids) {
    std::string text = Count(tag, static_cast<int>(clip_ids.size()));
    for (int32_t id : clip_ids) text += TrackClip(tag, id);
    return text;
}

}  // namespace model_test
