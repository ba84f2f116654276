/*
 * Writes the filter sections of a track clip as text. WriteFilterSections puts a count first and
 * calls WriteFilter for each filter, which adds a descriptor line and a keyframe record for host
 * effects. The descriptor, the record's format string and its values come from separate walks over
 * the same entries and parameters, so all three must keep the same order and the same piece
 * layouts.
 */
#include "filter_sections.h"

#include <cmath>

namespace vljw {

namespace {

// Scales to 16.16 fixed point and rounds to nearest, halves away from zero: 1.5 becomes 98304.
int64_t Fixed1616(double v) { return static_cast<int64_t>(std::llround(v * 65536.0)); }

FilterParam Make(char letter, int32_t host_type, std::vector<Value> values) {
    FilterParam p;
    p.letter = letter;
    p.host_type = host_type;
    p.values = std::move(values);
    return p;
}

// WriteFilter sets fields in these heads by fixed offsets, 0 and 5 here and 4 in the parameter
// head, so a change to either string must keep those places or move the offsets.
const char* const kEntryHead = "LLLLLLLLL[127]";
const char* const kParamHead = "LLSSLC[32]LL";

std::string Eol(const WriteOptions& options) { return LineEndText(options.line_end); }

}  // namespace

FilterParam FilterParam::Integer(int64_t v, int32_t t) { return Make('I', t, {v}); }
FilterParam FilterParam::Fixed(double v, int32_t t) { return Make('F', t, {Fixed1616(v)}); }
FilterParam FilterParam::Angle(double v, int32_t t) { return Make('A', t, {Fixed1616(v)}); }
FilterParam FilterParam::Boolean(int64_t v, int32_t t) { return Make('B', t, {v}); }
FilterParam FilterParam::Popup(int64_t v, int32_t t) { return Make('P', t, {v}); }
FilterParam FilterParam::Color(uint8_t a, uint8_t b, uint8_t c, uint8_t d, int32_t t) {
    return Make('C', t, {int64_t{a}, int64_t{b}, int64_t{c}, int64_t{d}});
}
FilterParam FilterParam::PointXY(double x, double y, int32_t t) {
    return Make('T', t, {Fixed1616(x), Fixed1616(y)});
}
// The one value passed on as a double; the other kinds are stored as integers.
FilterParam FilterParam::Float(double v, int32_t t) { return Make('D', t, {v}); }
FilterParam FilterParam::HandleId(int64_t v, int32_t t) { return Make('H', t, {v}); }
FilterParam FilterParam::Layer() { return Make('L', 0, {}); }
FilterParam FilterParam::Rectangle() { return Make('R', 0, {}); }

// Letters without a case get an empty piece: such a parameter still has its head in the record,
// but its values are not written.
std::string ValuePieceFormat(char letter) {
    switch (letter) {
        case 'L':
            return "LLLLLLLRLL[8]LW";
        case 'I':
            return "LC[32]C[32]LLLLLW";
        case 'F':
            return "LC[32]C[32]LLLLLSS";
        case 'A':
            return "LLW";
        case 'B':
            return "LCCSW";
        case 'C':
            return "CCCCCCCCW";
        case 'T':
            return "LLC[3]CLLW";
        case 'P':
            return "LSSW";
        case 'D':
            return "FFC[32]FFFFFSSLFW";
        case 'R':
            return "SSWWLW";
        case 'H':
            return "LLLW";
        default:
            return "";
    }
}

// One entry with a single F parameter numbered 0 gives Desc="1;0;0;0;1;F0;". Overrides replace
// only the printed counts; the codes listed here and the keyframe record still follow the real
// entries.
std::string DescriptorLine(const HostEffectFilter& filter) {
    const int32_t n =
        filter.entry_count_override.value_or(static_cast<int32_t>(filter.entries.size()));
    std::string text = "Desc=\"" + std::to_string(n) + ";0;";
    for (size_t i = 0; i < filter.entries.size(); ++i) {
        const FilterEntry& e = filter.entries[i];
        const int32_t m = i < filter.param_count_overrides.size()
                              ? filter.param_count_overrides[i]
                              : static_cast<int32_t>(e.params.size());
        text += "0;0;" + std::to_string(m) + ";";
        for (const FilterParam& p : e.params) {
            text += p.letter;
            text += std::to_string(p.number) + ";";
        }
    }
    return text + "\"";
}

std::string KeyframeDataFormat(const HostEffectFilter& filter) {
    std::string format = "TTLL";
    for (const FilterEntry& e : filter.entries) {
        format += kEntryHead;
        for (const FilterParam& p : e.params) format += kParamHead + ValuePieceFormat(p.letter);
    }
    return format;
}

std::string WriteFilter(const HostEffectFilter& filter, const WriteOptions& options) {
    const std::string eol = Eol(options);
    std::string out = "[VFID]" + eol + "Id=1" + eol + "[VFNM]" + eol + "Name=filter" + eol;
    // Such a filter ends here, and any entries it holds are ignored.
    if (!filter.host_effect) return out + "[VFPR]" + eol + "Value=1" + eol;
    out += "[ZVSK]" + eol + "[ZVPR]" + eol + "[ZVPS]" + eol + DescriptorLine(filter) + eol;

    const std::string format = KeyframeDataFormat(filter);
    const std::vector<UnitShape> shapes = DescribeUnits(format);
    std::vector<Value> units;
    units.reserve(shapes.size());
    // Each unit starts with a default of its own shape, so only the fields that matter are set
    // below.
    for (const UnitShape& s : shapes) units.push_back(DefaultValue(s));
    units[0] = Code{"VLMF"};
    units[1] = Code{"KEYS"};
    // Skips the four units of "TTLL". The first entry's time thus lands in unit 4 and its file ID
    // in unit 9.
    size_t u = 4;
    const size_t param_head_units = DescribeUnits(kParamHead).size();
    for (const FilterEntry& e : filter.entries) {
        units[u] = int64_t{e.time};
        units[u + 5] = int64_t{e.file_id};
        u += DescribeUnits(kEntryHead).size();
        for (const FilterParam& p : e.params) {
            units[u + 4] = int64_t{p.host_type};
            u += param_head_units;
            const size_t piece_units = DescribeUnits(ValuePieceFormat(p.letter)).size();
            // Stops at the end of the piece, so surplus values cannot spill into the next head;
            // with fewer values, as with the four of a colour, the remaining units keep their
            // defaults.
            for (size_t k = 0; k < p.values.size() && k < piece_units; ++k)
                units[u + k] = p.values[k];
            u += piece_units;
        }
    }
    return out + WriteSection("ZVSD", format, units, options);
}

std::string WriteFilterSections(const std::vector<HostEffectFilter>& filters,
                                const WriteOptions& options) {
    std::string out =
        "[RBPT]" + Eol(options) + "Count=" + std::to_string(filters.size()) + Eol(options);
    for (const HostEffectFilter& f : filters) out += WriteFilter(f, options);
    return out;
}

}  // namespace vljw
