// Host-effect filters for seeds and hostile projects, written by the
// project's own writer: this file only maps the compact description of the
// harness onto it.
#include "filter_text.h"

#include "filter_sections.h"
#include "record_writer.h"

namespace vlmh {
namespace {

// The first unit of a letter's value piece takes the filter's value, cut to
// what that unit holds.
vljw::FilterParam ParamOf(char letter, int32_t number, int32_t value) {
    vljw::FilterParam p;
    p.letter = letter;
    p.number = number;
    p.host_type = HostParamTypeOfLetter(letter);
    const std::vector<vljw::UnitShape> units = vljw::DescribeUnits(vljw::ValuePieceFormat(letter));
    if (units.empty()) return p;  // a letter without a value format
    const vljw::UnitShape first = units.front();
    if (first.array) return p;
    if (first.letter == 'L') p.values.push_back(int64_t{value});
    if (first.letter == 'C') p.values.push_back(int64_t{value & 0xff});
    if (first.letter == 'F') p.values.push_back(static_cast<double>(value));
    if (first.letter == 'S') p.values.push_back(int64_t{value & 0x7fff});
    return p;
}

vljw::HostEffectFilter WriterFilter(const HostEffectFilter& f) {
    vljw::HostEffectFilter out;
    for (int32_t time : f.times) {
        vljw::FilterEntry entry;
        entry.time = time;
        entry.file_id = f.file_id;
        for (size_t j = 0; j < f.letters.size(); ++j)
            entry.params.push_back(ParamOf(f.letters[j], static_cast<int32_t>(j + 1), f.value));
        out.entries.push_back(std::move(entry));
    }
    out.entry_count_override = f.declared_entries;
    if (f.declared_params) out.param_count_overrides.push_back(*f.declared_params);
    return out;
}

}  // namespace

int32_t HostParamTypeOfLetter(char letter) {
    switch (letter) {
        case 'A':
            return 3;
        case 'B':
            return 4;
        case 'C':
            return 5;
        case 'D':
            return 10;
        case 'F':
            return 2;
        case 'H':
            return 12;
        case 'I':
            return 1;
        case 'L':
            return 0;
        case 'P':
            return 7;
        case 'R':
            return 11;
        case 'T':
            return 6;
        default:
            return -1;
    }
}

std::string OtherFilterSections() {
    vljw::HostEffectFilter other;
    other.host_effect = false;
    return vljw::WriteFilter(other);
}

std::string HostEffectFilterSections(const HostEffectFilter& f) {
    return vljw::WriteFilter(WriterFilter(f));
}

std::string FilterListSections(const std::vector<HostEffectFilter>& filters) {
    std::vector<vljw::HostEffectFilter> written;
    written.reserve(filters.size());
    for (const HostEffectFilter& f : filters) written.push_back(WriterFilter(f));
    return vljw::WriteFilterSections(written);
}

}  // namespace vlmh
