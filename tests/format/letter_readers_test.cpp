// Every letter over small texts: what lands in the record, byte for byte.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "parser_fixture.h"

namespace format_test {
namespace {

// The expected record as little-endian pieces of given widths.
struct Bytes {
    std::vector<uint8_t> b;
    // Appends the low width bytes of v, lowest byte first, and returns the object so that calls
    // chain. A negative v gives its two's complement bytes: L(-12) adds F4 FF FF FF.
    Bytes& I(int64_t v, int width) {
        for (int i = 0; i < width; ++i) b.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& L(int64_t v) { return I(v, 4); }
    Bytes& S(int64_t v) { return I(v, 2); }
    Bytes& B(int64_t v) { return I(v, 1); }
    // Stores the bit pattern, not a converted number, so floats are compared bit for bit: -1.5f is
    // 0xBFC00000 and adds 00 00 C0 BF.
    Bytes& F(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return I(u, 4);
    }
    // Fills up to n with zeros and cuts at n without forcing a closing zero, so a case has to
    // spell out the text as the reader should have cut it: "abcd" in C[4] is expected as
    // Text("abc", 4).
    Bytes& Text(const std::string& t, size_t n) {
        for (size_t i = 0; i < n; ++i) b.push_back(i < t.size() ? static_cast<uint8_t>(t[i]) : 0);
        return *this;
    }
};

struct LetterCase {
    const char* name;
    const char* format;
    std::vector<int32_t> packing;  // without the closing 0
    std::string text;
    // Its size is also the size of the record that is read into, so it must cover every byte the
    // packing spans, gaps included. With fewer bytes the reader could write past the buffer.
    Bytes expected;
};

// The value of a number made of that many ones, modulo 2^32. The sum is unsigned because signed
// overflow would be undefined. Eleven ones, 11111111111, leave 2521176519, which is returned as
// -1773790777.
int32_t WrappedOnes(int digits) {
    uint32_t v = 0;
    for (int i = 0; i < digits; ++i) v = v * 10u + 1u;
    return static_cast<int32_t>(v);
}

// Many cases end with one more L: its value shows that the reader went on at the right line after
// cutting a text, a short code or a 300-digit number, of which the first 255 digits count.
std::vector<LetterCase> Cases() {
    // Narrow letters keep the low bits: 300 is 0x12C, so B stores 0x2C = 44, and 70000 in S leaves
    // 4464. T packs its characters from the highest byte down and fills with zeros, so "TS1" is
    // 0x54533100. An empty component in R is 0 and the rest keep their places, but S3 with an
    // empty first line gives 0, 0, 0 and not 0, 5, 6.
    return {
        {"L2 on two lines", "L2", {4, 4}, "A=1\r\nB=2\r\n", Bytes().L(1).L(2)},
        {"L2 on one line", "L2", {4, 4}, "A=1,2\r\n", Bytes().L(1).L(2)},
        {"L3 on digit lines", "L3", {4, 4, 4}, "A=1\r\n2\r\n-3\r\n", Bytes().L(1).L(2).L(-3)},
        {"L[3] over two lines", "L[3]", {12}, "A=1,2\r\n3\r\n", Bytes().L(1).L(2).L(3)},
        {"B keeps the low byte", "B", {1}, "A=300\r\n", Bytes().B(44)},
        {"S keeps the low 16 bits", "S", {2}, "A=70000\r\n", Bytes().S(70000 & 0xFFFF)},
        {"L negative", "L", {4}, "A=-12\r\n", Bytes().L(-12)},
        {"L plus sign and spaces", "L", {4}, "A=  +7\r\n", Bytes().L(7)},
        {"L wraps modulo 2^32", "L", {4}, "A=4294967297\r\n", Bytes().L(1)},
        {"L without digits", "L", {4}, "A=abc\r\n", Bytes().L(0)},
        {"I like L", "I", {4}, "A=-2147483648\r\n", Bytes().L(INT32_MIN)},
        {"F negative fraction", "F", {4}, "A=-1.5\r\n", Bytes().F(-1.5f)},
        {"F exponent", "F", {4}, "A=2.5e2\r\n", Bytes().F(250.0f)},
        {"F leading point", "F", {4}, "A=.25\r\n", Bytes().F(0.25f)},
        {"F not a number", "F", {4}, "A=inf\r\n", Bytes().F(0.0f)},
        {"F beyond single precision",
         "F",
         {4},
         "A=1e39\r\n",
         Bytes().F(std::numeric_limits<float>::infinity())},
        {"F beyond double precision",
         "F",
         {4},
         "A=-1e400\r\n",
         Bytes().F(-std::numeric_limits<float>::infinity())},
        {"F underflow", "F", {4}, "A=1e-400\r\n", Bytes().F(0.0f)},
        {"F[2] array", "F[2]", {8}, "A=0.5,-2\r\n", Bytes().F(0.5f).F(-2.0f)},
        {"S3 empty at the line end",
         "S3",
         {2, 2, 2},
         "A=\r\nB=5\r\nC=6\r\n",
         Bytes().S(0).S(0).S(0)},
        {"C8 on eight lines",
         "C8",
         {1, 1, 1, 1, 1, 1, 1, 1},
         "A=1\r\n0\r\n1\r\n0\r\n1\r\n0\r\n1\r\n0\r\n",
         Bytes().B(1).B(0).B(1).B(0).B(1).B(0).B(1).B(0)},
        {"C2 on key lines", "C2", {1, 1}, "A=258\r\nB=-1\r\n", Bytes().B(2).B(255)},
        {"C[4] text", "C[4]", {4}, "A=abc\r\n", Bytes().Text("abc", 4)},
        {"C[4] empty", "C[4]", {4}, "A=\r\n", Bytes().Text("", 4)},
        {"C[4] keeps three characters",
         "C[4]L",
         {4, 4},
         "A=abcd\r\nB=9\r\n",
         Bytes().Text("abc", 4).L(9)},
        {"C[3] over-long text", "C[3]L", {3, 4}, "A=abcdef\r\nB=7\r\n", Bytes().Text("ab", 3).L(7)},
        {"T code", "T", {4}, "A=PROJ\r\n", Bytes().L(0x50524F4A)},
        {"T empty", "TL", {4, 4}, "A=\r\nB=3\r\n", Bytes().L(0).L(3)},
        {"T short code ends at its line",
         "TL",
         {4, 4},
         "A=TS1\r\nB=3\r\n",
         Bytes().L(0x54533100).L(3)},
        {"P3 on one line",
         "P3",
         {8, 8, 8},
         "A=1,2,3,4,5,6\r\n",
         Bytes().L(1).L(2).L(3).L(4).L(5).L(6)},
        {"P[2] over two lines", "P[2]", {16}, "A=1,2\r\n3,4\r\n", Bytes().L(1).L(2).L(3).L(4)},
        {"R rectangle", "R", {16}, "A=0,0,720,480\r\n", Bytes().L(0).L(0).L(720).L(480)},
        {"R with an empty component", "R", {16}, "A=1,,3,4\r\n", Bytes().L(1).L(0).L(3).L(4)},
        {"unknown letter reads nothing", "LXL", {4, 4}, "A=1\r\nX=\r\nB=2\r\n", Bytes().L(1).L(2)},
        {"gaps of the packing", "SL", {4, 4}, "A=1\r\nB=2\r\n", Bytes().S(1).S(0).L(2)},
        {"300-byte number",
         "LL",
         {4, 4},
         "A=" + std::string(300, '1') + "\r\nB=5\r\n",
         Bytes().L(WrappedOnes(255)).L(5)},
        {"value at the end of the image", "L", {4}, "A=42", Bytes().L(42)},
    };
}

// A text and the handle's bytes that it must give (with the zero bytes);
// empty: no handle.
struct HandleCase {
    std::string text;
    // Contents with zero bytes need std::string's explicit length, since a plain literal would end
    // at its first zero. A handle that holds just a zero byte is thus std::string("\0", 1), which
    // differs from the empty string.
    std::string content;
};

class LetterTest : public ParserTest {
protected:
    // Returns void because the ASSERT macros leave the function with a plain return. The body
    // comes after HandleRecord and its packing, which it uses.
    void ExpectHandles(const char* format, const std::vector<HandleCase>& cases);
};

TEST_F(LetterTest, EveryLetterStoresItsValue) {
    for (const LetterCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> packing = c.packing;
        packing.push_back(0);
        // Starts as zeros, so bytes in a packing gap must stay untouched to match, as in the SL
        // case with a step of 4 after a 2-byte value.
        std::vector<uint8_t> record(c.expected.b.size(), 0);
        vlm::StreamCursor cursor = Over(c.text);
        // Built by hand rather than through Read, because the checks below look at where the
        // cursor and the format pointer stand after the call.
        vlm::StructSpec spec(record.data(), c.format, packing.data());
        ASSERT_EQ(parser_->ReadStruct(cursor, 0, spec), 0);
        EXPECT_EQ(record, c.expected.b);
        // The reader moves the format pointer along, so this shows that the whole description was
        // worked through, unknown letters too.
        EXPECT_EQ(*spec.format, '\0');
        // The cursor may reach the end of the image but not pass it, which matters for "A=42"
        // without a line end.
        EXPECT_LE(cursor.pos, cursor.size);
    }
    // Texts such as "abc" or "inf" count as the value 0, not as a file error, so nothing may be
    // shown.
    EXPECT_TRUE(Messages().empty());
}

// Slots and handles: records with pointer-sized fields.
struct SlotRecord {
    void* slot;
    int32_t after;
};

TEST_F(LetterTest, SlotsStoreNullAndSkipTheirLine) {
    for (const char* format : {"WL", "OL", "YL", "ZL"}) {
        SlotRecord rec;
        // Filled with ones so that a null slot must have been written by the reader.
        std::memset(&rec, 0xFF, sizeof rec);
        const int32_t packing[] = {static_cast<int32_t>(offsetof(SlotRecord, after)), 4, 0};
        // The slot's line holds two values. If just the first were skipped, the field after it
        // would get 12 instead of 5.
        ASSERT_EQ(Read("A=99,12\r\nB=5\r\n", format, packing, rec), 0) << format;
        EXPECT_EQ(rec.slot, nullptr);
        EXPECT_EQ(rec.after, 5);
    }
}

struct HandleRecord {
    ZvMemHandle handle;
    int32_t after;
};
// The first step comes from offsetof, so it includes any padding and fits both 32-bit and 64-bit
// pointers.
const int32_t kHandlePacking[] = {static_cast<int32_t>(offsetof(HandleRecord, after)), 4, 0};

// Reads each case with `format` (a handle letter, then "L") and checks the
// handle's bytes, the value after it, and that no handle is left alive.
void LetterTest::ExpectHandles(const char* format, const std::vector<HandleCase>& cases) {
    for (const HandleCase& c : cases) {
        SCOPED_TRACE(c.text);
        HandleRecord rec{};
        ASSERT_EQ(Read(c.text, format, kHandlePacking, rec), 0);
        // Shows that the reader ended exactly behind the handle's value, even where the text
        // itself contains a line end.
        EXPECT_EQ(rec.after, 1);
        if (c.content.empty()) {
            EXPECT_EQ(rec.handle, nullptr);
        } else {
            // Has to stop here on null, because HandleBytes locks the handle and reads through the
            // pointer.
            ASSERT_NE(rec.handle, nullptr);
            EXPECT_EQ(HandleBytes(rec.handle, c.content.size()), c.content);
            // The test owns the handles it reads. One left undisposed would show up in the count
            // after the loop.
            Dispose(rec.handle);
        }
    }
    EXPECT_EQ(LiveMemoryHandles(), 0);
}

TEST_F(LetterTest, TextHandles) {
    // The length includes the closing zero: "Hello" has 6, and "ab", a line end and "cde" have 2 +
    // 2 + 3 + 1 = 8. Length 1 gives a handle with just the zero, while 0, -1 and an empty value
    // give none.
    ExpectHandles("HL", {
                            {"A=6,Hello\r\nB=1\r\n", std::string("Hello\0", 6)},
                            {"A=1,\r\nB=1\r\n", std::string("\0", 1)},
                            {"A=8,ab\r\ncde\r\nB=1\r\n", std::string("ab\r\ncde\0", 8)},
                            {"A=-1\r\nB=1\r\n", ""},
                            {"A=\r\nB=1\r\n", ""},
                            {"A=0,\r\nB=1\r\n", ""},
                        });
}

TEST_F(LetterTest, StringListHandles) {
    // The total counts one zero for every string: 2 + 1 + 3 + 1 = 7. A string's own length decides
    // where it ends, so "3,a,b" is the single string "a,b" with its comma.
    ExpectHandles("ML", {
                            {"A=7,2,ab,3,xyz\r\nB=1\r\n", std::string("ab\0xyz\0", 7)},
                            {"A=4,3,a,b\r\nB=1\r\n", std::string("a,b\0", 4)},
                            {"A=1,0,\r\nB=1\r\n", std::string("\0", 1)},
                            {"A=0\r\nB=1\r\n", ""},
                            {"A=\r\nB=1\r\n", ""},
                        });
}

struct MarkerGroup {
    int32_t time;
    int32_t second;
    ZvMemHandle texts[4];
};
struct GroupRecord {
    int32_t first;
    MarkerGroup groups[2];
    int32_t after;
};

TEST_F(LetterTest, MarkerGroupsFillTheirFieldsInOrder) {
    // N[2] takes one packing entry for both groups together. The first entry covers the leading
    // number and any padding before the pointer-aligned groups.
    const int32_t packing[] = {static_cast<int32_t>(offsetof(GroupRecord, groups)),
                               static_cast<int32_t>(sizeof(MarkerGroup) * 2), 4, 0};
    // Every group takes four lines, one for each text, and its two numbers stand before the first
    // text's total. "250,7,3,2,hi" is time 250, second 7, then a list of total 3 with one string
    // of length 2.
    const std::string text =
        "A=3\r\n"
        "B=-1,0,0\r\n0\r\n0\r\n0\r\n"
        "250,7,3,2,hi\r\n4,3,abc\r\n0\r\n2,1,z\r\n"
        "C=9\r\n";
    GroupRecord rec{};
    ASSERT_EQ(Read(text, "LN[2]L", packing, rec), 0);
    EXPECT_EQ(rec.first, 3);
    EXPECT_EQ(rec.groups[0].time, -1);
    for (ZvMemHandle h : rec.groups[0].texts) EXPECT_EQ(h, nullptr);
    EXPECT_EQ(rec.groups[1].time, 250);
    EXPECT_EQ(rec.groups[1].second, 7);
    EXPECT_EQ(HandleBytes(rec.groups[1].texts[0], 3), std::string("hi\0", 3));
    EXPECT_EQ(HandleBytes(rec.groups[1].texts[1], 4), std::string("abc\0", 4));
    EXPECT_EQ(rec.groups[1].texts[2], nullptr);
    EXPECT_EQ(HandleBytes(rec.groups[1].texts[3], 2), std::string("z\0", 2));
    EXPECT_EQ(rec.after, 9);
    // One of the four is null, which Dispose skips.
    for (ZvMemHandle h : rec.groups[1].texts) Dispose(h);
    EXPECT_EQ(LiveMemoryHandles(), 0);
}

// The readers take the values that most files hold (a short number closed by
// a line end or a ',') a shorter way when enough bytes follow, and the full
// way near the image's end. What follows a value's closed line must not change
// what it reads: each body is read alone and followed by 1 to 16 more bytes,
// so that every value is read both ways.
class QuickValues : public ParserTest {
protected:
    // Puts all that a read can change into one string: the record's bytes, the error, the end
    // position and the number of new messages. Errors are not asserted, so failing reads can be
    // compared as well.
    std::string Outcome(const char* format, const std::vector<int32_t>& widths,
                        const std::string& input) {
        std::vector<int32_t> packing = widths;
        packing.push_back(0);
        int32_t size = 0;
        for (int32_t w : widths) size += w;
        // The fill makes a byte that one way writes and the other leaves alone show up as a
        // difference.
        std::string record(static_cast<size_t>(size), '\xAA');
        vlm::StreamCursor cursor = Over(input);
        vlm::StructSpec spec(&record[0], format, packing.data());
        // Messages pile up in the host for the whole test, so the count before the read is
        // subtracted.
        const size_t before = Messages().size();
        const ZvErr err = parser_->ReadStruct(cursor, 0, spec);
        std::string out;
        for (unsigned char b : record) out += std::to_string(b) + ".";
        return out + " err=" + std::to_string(err) + " pos=" + std::to_string(cursor.pos) +
               " msgs=" + std::to_string(Messages().size() - before);
    }
};

TEST_F(QuickValues, WhatFollowsAClosedLineChangesNoValue) {
    struct Form {
        const char* format;
        std::vector<int32_t> widths;
        int lines;       // values on lines of their own
        int components;  // values on one line, after ','
    };
    // Lines times components is the count of numbers the format reads, so the body ends with the
    // last value: R has 1 x 4, L3 has 3 x 1.
    const std::vector<Form> forms = {
        {"L", {4}, 1, 1},        {"S", {2}, 1, 1},        {"B", {1}, 1, 1},
        {"I", {4}, 1, 1},        {"L3", {4, 4, 4}, 3, 1}, {"S2", {2, 2}, 2, 1},
        {"C3", {1, 1, 1}, 3, 1}, {"L[3]", {12}, 1, 3},    {"S[2]", {4}, 1, 2},
        {"F", {4}, 1, 1},        {"P", {8}, 1, 2},        {"R", {16}, 1, 4},
        {"P2", {8, 8}, 1, 4},
    };
    // Chosen around limits: 9, 10 and 11 characters, the ends of the 8-, 16- and 32-bit ranges,
    // leading zeros, and broken numbers. 16777217 is 2^24 + 1, the first whole number a float
    // cannot hold.
    const std::vector<std::string> values = {
        "0",          "7",          "-7",          "42",         "123456789",   "999999999",
        "-999999999", "1000000000", "2147483647",  "2147483648", "-2147483648", "4294967295",
        "4294967296", "0000000001", "00000000001", "",           "-",           "+5",
        " 5",         "12a",        "9-",          "--3",        "255",         "256",
        "65536",      "-0",         "16777217",    "1.5",        "1e3",
    };
    for (const Form& form : forms) {
        for (const std::string& v : values) {
            // For the value 7, L[3] gives the one line "A=7,7,7", and L3 gives "A=7" three times.
            std::string line = "A=" + v;
            for (int k = 1; k < form.components; ++k) line += "," + v;
            line += "\r\n";
            std::string body;
            for (int k = 0; k < form.lines; ++k) body += line;
            const std::string alone = Outcome(form.format, form.widths, body);
            // Growing the tail a byte at a time moves the last value gradually away from the
            // image's end, so a wrong bound for the shorter way shows at some length.
            for (size_t more = 1; more <= 16; ++more) {
                // The end position is part of the comparison, so the reader must not run on into
                // the spaces either.
                EXPECT_EQ(Outcome(form.format, form.widths, body + std::string(more, ' ')), alone)
                    << form.format << " value \"" << v << "\" followed by " << more << " bytes";
            }
        }
    }
}

}  // namespace
}  // namespace format_test
