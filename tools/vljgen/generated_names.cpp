#include "generated_names.h"

namespace vljgen {

uint64_t Random::Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

namespace {

const char* const kWords[] = {"Beach",  "City",     "Night", "Forest", "Harbour", "Studio",
                              "Street", "Mountain", "River", "Office", "Market",  "Bridge"};

// Code page 932 characters (lead, trail). The trail bytes 0x5B '[' and 0x5C
// '\' are what a reader that ignores the code page gets wrong.
const unsigned char kDoubleByte[][2] = {
    {0x95, 0x5C},  // a kanji whose second byte is '\'
    {0x83, 0x5B},  // katakana whose second byte is '['
    {0x8E, 0xA6}, {0x89, 0x66}, {0x8A, 0x43}, {0x93, 0xFA}, {0x96, 0x7B}, {0xE0, 0x40},
};

}  // namespace

std::string NameMaker::Word(int32_t number) {
    if (double_byte_ && random_.Below(3) == 0) {
        std::string text;
        const int32_t chars = random_.Between(2, 5);
        for (int32_t i = 0; i < chars; ++i) {
            const unsigned char* c = kDoubleByte[random_.Below(8)];
            text += static_cast<char>(c[0]);
            text += static_cast<char>(c[1]);
        }
        // A plain character after the run: a trail byte '\' right before a
        // real separator would be folded with it by the path cleaning.
        return text + "_" + std::to_string(number);
    }
    return std::string(kWords[random_.Below(12)]) + " " + std::to_string(number);
}

std::string NameMaker::MediaFolder(int32_t number) {
    return "C:\\Media\\Reel " + std::to_string(number % 40) + "\\" + Word(number) + "_d\\";
}

}  // namespace vljgen
