#include "filter_text.h"

#include "record_writer.h"

namespace vlmh {
namespace {

// The value format of each parameter type, filling its 92-byte value area.
const char* ValuePiece(char letter) {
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

std::string Descriptor(const HostEffectFilter& f) {
    const int32_t entries =
        f.declared_entries >= 0 ? f.declared_entries : static_cast<int32_t>(f.times.size());
    std::string text = "Desc=x" + std::to_string(entries) + ";0;";
    for (size_t i = 0; i < f.times.size(); ++i) {
        const int32_t params = (i == 0 && f.declared_params >= 0)
                                   ? f.declared_params
                                   : static_cast<int32_t>(f.letters.size());
        text += "0;0;" + std::to_string(params) + ";";
        for (size_t j = 0; j < f.letters.size(); ++j) {
            text += f.letters[j];
            text += std::to_string(j + 1) + ";";
        }
    }
    return text + "\r\n";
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

std::string OtherFilterSections() { return "[VFID]\r\n[VFNM]\r\n[OTHR]\r\nV=0\r\n"; }

std::string HostEffectFilterSections(const HostEffectFilter& f) {
    std::string format = "TTLL";
    for (size_t i = 0; i < f.times.size(); ++i) {
        format += "LLLLLLLLL[127]";
        for (char letter : f.letters) format += std::string("LLSSLC[32]LL") + ValuePiece(letter);
    }
    vljw::Record record(format);
    // Field numbers: 4 of the header, then per entry 9 of its head and per
    // parameter 8 of its head and the units of its value piece.
    size_t field = 5;
    for (int32_t time : f.times) {
        record.Set(field, int64_t{time});
        record.Set(field + 5, int64_t{f.file_id});
        field += 9;
        for (char letter : f.letters) {
            record.Set(field + 4, int64_t{HostParamTypeOfLetter(letter)});
            field += 8;
            const std::vector<vljw::UnitShape> units = vljw::DescribeUnits(ValuePiece(letter));
            if (units.empty()) continue;  // a letter without a value format
            const size_t value_units = units.size();
            const vljw::UnitShape first = units.front();
            if (first.letter == 'L' && !first.array) record.Set(field, int64_t{f.value});
            if (first.letter == 'C' && !first.array) record.Set(field, int64_t{f.value & 0xff});
            if (first.letter == 'F') record.Set(field, static_cast<double>(f.value));
            if (first.letter == 'S') record.Set(field, int64_t{f.value & 0x7fff});
            field += value_units;
        }
    }
    return "[VFID]\r\n[VFNM]\r\n[ZVSK]\r\n[ZVSX]\r\n[ZVSP]\r\n" + Descriptor(f) +
           record.Section("ZVSD");
}

std::string FilterListSections(const std::vector<HostEffectFilter>& filters) {
    std::string text = "[RBPT]\r\n";
    for (const auto& f : filters) text += HostEffectFilterSections(f);
    return text;
}

}  // namespace vlmh
