// The number, text, code and slot letters over a broad table of value texts,
// against outputs recorded from the letter readers before they read in place
// (value_table.inc): the record's bytes, the result, where the cursor stops and
// how many messages were shown. Any change of a wrap, a sign, the 255-byte
// bound or a float's rounding shows here as a changed line.
//
// To record the table again (only when a change of the outputs is meant):
//   VLM_RECORD_VALUE_TABLE=tests/format/value_table.inc
//   build/ci/bin/format_tests --gtest_filter=ValueTable.*
// (the variable set for the second command).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "parser_fixture.h"

namespace format_test {
namespace {

struct Recorded {
    const char* key;
    const char* outcome;
};

const Recorded kRecorded[] = {
#include "value_table.inc"
    {"", ""},  // the end of the table
};

struct Letter {
    const char* format;
    std::vector<int32_t> packing;  // without the closing 0
};

// Every reading letter, alone, repeated and as an array, followed by an "L"
// that shows where the next value is found.
const std::vector<Letter>& Letters() {
    static const std::vector<Letter> kLetters = {
        {"LL", {4, 4}},        {"IL", {4, 4}},         {"SL", {2, 4}},
        {"BL", {1, 4}},        {"FL", {4, 4}},         {"CL", {1, 4}},
        {"L2L", {4, 4, 4}},    {"S3L", {2, 2, 2, 4}},  {"F2L", {4, 4, 4}},
        {"C3L", {1, 1, 1, 4}}, {"L[3]L", {12, 4}},     {"F[2]L", {8, 4}},
        {"B[4]L", {4, 4}},     {"C[6]L", {6, 4}},      {"PL", {8, 4}},
        {"RL", {16, 4}},       {"P[2]L", {16, 4}},     {"TL", {4, 4}},
    };
    return kLetters;
}

// Value texts: signs, spaces, wraps, the 255-byte bound, fractions and
// exponents at the edges of single precision, lists, and text that is no
// number.
std::vector<std::string> Texts() {
    std::vector<std::string> t = {
        "",
        "0",
        "7",
        "-7",
        "+7",
        "--7",
        "-+7",
        "+-7",
        " 7",
        "\t-7",
        "- 7",
        "7 ",
        "7x",
        "x7",
        "12,34",
        "12,,34",
        ",5",
        "-",
        "+",
        "2147483647",
        "2147483648",
        "-2147483648",
        "-2147483649",
        "4294967295",
        "4294967296",
        "4294967297",
        "99999999999999999999",
        "-99999999999999999999",
        "255",
        "256",
        "-1",
        "65535",
        "65536",
        "-32769",
        "1.5",
        "-1.5",
        ".5",
        "5.",
        ".",
        "-.",
        "1e3",
        "1E3",
        "1e+3",
        "1e-3",
        "1e",
        "1e+",
        "e5",
        "-e5",
        "0.1",
        "0.3",
        "3.14159265358979323846",
        "3.4028234e38",
        "3.4028235e38",
        "3.40282357e38",
        "3.4028236e38",
        "-3.4028236e38",
        "1e39",
        "-1e39",
        "1e308",
        "1e309",
        "1e-38",
        "1.17549435e-38",
        "1.4e-45",
        "7e-46",
        "8e-46",
        "1e-400",
        "0e999999",
        "1e999999999999",
        "inf",
        "nan",
        "0x1F",
        "1,2,3,4,5,6,7,8",
        "-1,-2,-3,-4",
        "1.5,2.5,-3.5",
        "ab,cd",
        "PROJ",
        "TS1",
        "ABCDEFG",
        "a\tb",
        "\xE9\xE8",
        std::string(254, '1'),
        std::string(255, '1'),
        std::string(256, '1'),
        std::string(300, '1'),
        std::string(254, ' ') + "5",
        std::string(255, ' ') + "5",
        std::string(254, '0') + "9",
        std::string(255, '0') + "9",
        "-" + std::string(253, '0') + "9",
        "-" + std::string(254, '0') + "9",
        "0." + std::string(250, '0') + "1",
        "1." + std::string(253, '9') + "e5",
        std::string(40, '9') + "." + std::string(40, '9'),
        "1" + std::string(300, '0'),
        "0." + std::string(300, '3'),
    };
    // Decimal fractions of every length up to nine digits, whose rounding to
    // single precision goes through double precision first.
    uint32_t seed = 12345u;
    for (int i = 0; i < 60; ++i) {
        seed = seed * 1103515245u + 12345u;
        const uint32_t whole = (seed >> 8) % 100000u;
        seed = seed * 1103515245u + 12345u;
        const uint32_t part = (seed >> 4) % 1000000000u;
        const int digits = 1 + i % 9;
        uint32_t modulus = 1;
        for (int d = 0; d < digits; ++d) modulus *= 10u;
        char text[64];
        std::snprintf(text, sizeof text, "%s%u.%0*u", (i % 3 == 0) ? "-" : "", whole, digits,
                      part % modulus);
        t.push_back(text);
    }
    return t;
}

// How the value's line ends and what follows it.
struct Ending {
    const char* name;
    std::string after;
};
const std::vector<Ending>& Endings() {
    static const std::vector<Ending> kEndings = {
        {"crlf", "\r\nB=9\r\nC=8\r\n"},
        {"cr", "\rB=9\rC=8\r"},
        {"lf", "\nB=9\nC=8\n"},
        {"digits", "\r\n5\r\n6\r\n"},
        {"end", ""},
    };
    return kEndings;
}

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

// A key that names the case without the text's bytes (some are long).
std::string Key(size_t letter, size_t text, size_t ending) {
    return Letters()[letter].format + std::string("/") + std::to_string(text) + "/" +
           Endings()[ending].name;
}

class ValueTable : public ParserTest {
protected:
    std::string Outcome(const Letter& letter, const std::string& input) {
        std::vector<int32_t> packing = letter.packing;
        packing.push_back(0);
        int32_t size = 0;
        for (int32_t p : letter.packing) size += p;
        std::string record(static_cast<size_t>(size), '\xAA');
        vlm::StreamCursor cursor = Over(input);
        vlm::StructSpec spec(&record[0], letter.format, packing.data());
        const size_t before = Messages().size();
        const ZvErr err = parser_->ReadStruct(cursor, 0, spec);
        const size_t shown = Messages().size() - before;
        if (shown != 0) {
            // A fresh host, so that the document stays small.
            TearDown();
            SetUp();
        }
        return Hex(record) + " err=" + std::to_string(err) + " pos=" + std::to_string(cursor.pos) +
               " msgs=" + std::to_string(shown);
    }
};

TEST_F(ValueTable, EveryLetterGivesTheRecordedOutputs) {
    const char* record_to = std::getenv("VLM_RECORD_VALUE_TABLE");
    std::FILE* out = record_to ? std::fopen(record_to, "w") : nullptr;
    if (record_to) {
        ASSERT_NE(out, nullptr) << record_to;
    }

    std::vector<std::pair<std::string, std::string>> expected;
    for (const Recorded& r : kRecorded) {
        if (r.key[0] != '\0') expected.emplace_back(r.key, r.outcome);
    }
    const std::vector<std::string> texts = Texts();
    size_t index = 0;
    for (size_t l = 0; l < Letters().size(); ++l) {
        for (size_t t = 0; t < texts.size(); ++t) {
            for (size_t e = 0; e < Endings().size(); ++e) {
                const std::string input = "A=" + texts[t] + Endings()[e].after;
                const std::string key = Key(l, t, e);
                const std::string outcome = Outcome(Letters()[l], input);
                if (out) {
                    std::fprintf(out, "{\"%s\", \"%s\"},\n", key.c_str(), outcome.c_str());
                } else {
                    ASSERT_LT(index, expected.size()) << "the table has fewer cases";
                    EXPECT_EQ(key, expected[index].first);
                    EXPECT_EQ(outcome, expected[index].second)
                        << key << " text \"" << texts[t] << "\"";
                }
                ++index;
            }
        }
    }
    if (out) {
        std::fclose(out);
        GTEST_SKIP() << "recorded " << index << " cases to " << record_to;
    }
    EXPECT_EQ(index, expected.size()) << "the table has more cases";
}

}  // namespace
}  // namespace format_test
