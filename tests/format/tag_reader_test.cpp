// Tags, sections, the value search and the line helpers.
#include <string>

#include "format/file_types.h"
#include "format/four_cc.h"
#include "format/project_records.h"
#include "parser_fixture.h"

namespace format_test {
namespace {

using vlm::FourCC;

struct TagCase {
    const char* text;
    ZvErr result;
    uint32_t code;
    int32_t pos;  // -1: the end of the text
    bool reported;
};

class TagTest : public ParserTest {};

TEST_F(TagTest, FindsTagsAndReportsMalformedOnes) {
    const TagCase cases[] = {
        {"[HEAD]\r\nV=1", 0, 0x48454144u, 6, false},
        {"text before [TRK12] after", 0, FourCC("TRK1"), 19, false},
        {"[TS1]", 0, FourCC("TS1"), 5, false},
        {"[ABCDEF]", 1, 0, 6, true},
        {"[AB", 1, 0, -1, true},
        {"abc[", kZvEndOfData, 0, -1, false},
        {"no tag at all", kZvEndOfData, 0, -1, false},
        {"", kZvEndOfData, 0, -1, false},
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.text);
        const size_t shown_before = Messages().size();
        const std::string text = c.text;
        vlm::StreamCursor cursor = Over(text);
        uint32_t code = 123;
        EXPECT_EQ(parser_->GetNextTag(cursor, code), c.result);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(cursor.pos, c.pos < 0 ? static_cast<int32_t>(text.size()) : c.pos);
        auto shown = Messages();
        shown.erase(shown.begin(), shown.begin() + static_cast<ptrdiff_t>(shown_before));
        if (c.reported) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], kTagError);
        } else {
            EXPECT_TRUE(shown.empty());
        }
    }
}

TEST_F(TagTest, SameTagTwiceIsReadInFileOrder) {
    const std::string text = "[CLPD]\r\nA=5\r\n[OTHR]\r\nA=9\r\n[CLPD]\r\nA=7\r\n";
    vlm::StreamCursor c = Over(text);
    vlm::ClipIdRec rec{};
    vlm::StructSpec first(&rec, vlm::kClipIdFormat, vlm::kClipIdPacking);
    ASSERT_EQ(parser_->ReadStruct(c, FourCC("CLPD"), first), 0);
    EXPECT_EQ(rec.clip_id, 5);
    vlm::StructSpec second(&rec, vlm::kClipIdFormat, vlm::kClipIdPacking);
    ASSERT_EQ(parser_->ReadStruct(c, FourCC("CLPD"), second), 0);
    EXPECT_EQ(rec.clip_id, 7);
    vlm::StructSpec third(&rec, vlm::kClipIdFormat, vlm::kClipIdPacking);
    EXPECT_EQ(parser_->ReadStruct(c, FourCC("CLPD"), third), kZvEndOfData);
    EXPECT_EQ(c.pos, c.size);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(TagTest, ReadStructFindsSectionsAndValues) {
    int32_t end = 0;
    {
        // An empty description finds the section and skips its tag line.
        int32_t unused = 0;
        const int32_t packing[] = {4, 0};
        EXPECT_EQ(Read("x\r\n[HEAD] rest\r\nA=1\r\n", "", packing, unused, FourCC("HEAD"), &end),
                  0);
        EXPECT_EQ(end, 16);
    }
    {
        // Tag 0 reads at the position given, and "A=12" and "12" are alike.
        int32_t two[2] = {};
        const int32_t packing[] = {4, 4, 0};
        EXPECT_EQ(Read("A=12\r\n12\r\n", "LL", packing, two), 0);
        EXPECT_EQ(two[0], 12);
        EXPECT_EQ(two[1], 12);
    }
    {
        // A section short of values takes them from the next section's lines.
        int32_t two[2] = {};
        const int32_t packing[] = {4, 4, 0};
        EXPECT_EQ(Read("[AAAA]\r\nA=1\r\n[BBBB]\r\nB=2\r\n", "LL", packing, two, FourCC("AAAA")),
                  0);
        EXPECT_EQ(two[1], 2);
    }
    {
        // The value search stops at a '-' in a key: the value is "-5=7".
        int32_t one = 99;
        const int32_t packing[] = {4, 0};
        EXPECT_EQ(Read("KEY-5=7\r\n", "L", packing, one), 0);
        EXPECT_EQ(one, -5);
    }
    {
        // A digit that does not begin a line is no value.
        int32_t one = 99;
        const int32_t packing[] = {4, 0};
        EXPECT_EQ(Read("K3y=7\r\n", "L", packing, one), 0);
        EXPECT_EQ(one, 7);
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(TagTest, MissingSectionAndMissingValue) {
    int32_t one = 0;
    const int32_t packing[] = {4, 0};
    EXPECT_EQ(Read("[HEAD]\r\nA=1\r\n", "L", packing, one, FourCC("PTYP")), kZvEndOfData);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Read("[HEAD]\r\nno value here\r\n", "L", packing, one, FourCC("HEAD")), 1);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], kReadError);
}

TEST_F(TagTest, HeaderRecordReadsItsFourFields) {
    const std::string text = "[HEAD]\r\nCode=PROJ\r\nVersion=7\r\nThird=0\r\nPlatform=PWIN\r\n";
    vlm::HeaderRec head{};
    ASSERT_EQ(Read(text, vlm::kHeaderFormat, vlm::kHeaderPacking, head, FourCC("HEAD")), 0);
    EXPECT_EQ(head.file_code, FourCC("PROJ"));
    EXPECT_EQ(head.version, 7);
    EXPECT_EQ(head.platform, vlm::kPlatformWindows);
}

TEST(LineHelpers, SkipToNextLineAndLeadingDigits) {
    struct Case {
        std::string text;
        int32_t from, after_skip;
    } cases[] = {{"ab\r\ncd", 0, 4}, {"ab\ncd", 0, 3},   {"ab\rcd", 0, 3},
                 {"ab", 0, 2},       {"\r\n\r\n", 0, 2}, {"", 0, 0}};
    for (const Case& c : cases) {
        vlm::StreamCursor cursor{reinterpret_cast<const uint8_t*>(c.text.data()), c.from,
                                 static_cast<int32_t>(c.text.size())};
        vlm::SkipToNextLine(cursor);
        EXPECT_EQ(cursor.pos, c.after_skip) << c.text;
    }
    struct Digits {
        std::string text;
        int32_t value, pos;
    } digits[] = {{"00120\r\n", 120, 5},
                  {"-25", 0, 0},
                  {"7 frames", 7, 1},
                  {"", 0, 0},
                  {"4294967301", 5, 10}};
    for (const Digits& d : digits) {
        vlm::StreamCursor cursor{reinterpret_cast<const uint8_t*>(d.text.data()), 0,
                                 static_cast<int32_t>(d.text.size())};
        EXPECT_EQ(vlm::ReadLeadingDigits(cursor), d.value) << d.text;
        EXPECT_EQ(cursor.pos, d.pos) << d.text;
    }
}

TEST(TrackTags, KindsAndIndices) {
    EXPECT_EQ(vlm::BuildTrackTag(vlm::kTrackKindVideo, 4), FourCC("TRK4"));
    EXPECT_EQ(vlm::BuildTrackTag(vlm::kTrackKindVideo, 12), FourCC("TRK1"));
    EXPECT_EQ(vlm::BuildTrackTag(vlm::kTrackKindSuper, 12), FourCC("TS12"));
    EXPECT_EQ(vlm::BuildTrackTag(vlm::kTrackKindSuper, 1), FourCC("TS1"));
    EXPECT_EQ(vlm::BuildTrackTag(vlm::kTrackKindAudio, 3), FourCC("TA3"));
    EXPECT_EQ(vlm::BuildTrackTag(vlm::kTrackKindAudio, 3) & 0xFFu, 0u);
    EXPECT_EQ(vlm::BuildTrackTag(FourCC("XXXX"), 3), FourCC("TRAK"));
    EXPECT_EQ(vlm::PackFourCC("HEAD", 4), 0x48454144u);
}

// The host's code page is the double-byte code page 932, where 0x81 to 0x9F
// and 0xE0 to 0xFC lead a pair and '[' can be a second byte.
class DoubleByteTest : public ParserTest {
protected:
    std::string HostConfig() const override { return R"({"codepage":932})"; }
};

TEST_F(DoubleByteTest, SecondByteBracketIsNoTag) {
    ASSERT_TRUE(vlm::IsLeadByte(0x81));
    ASSERT_FALSE(vlm::IsLeadByte('['));
    struct Case {
        std::string text;
        uint32_t code;
        int32_t pos;
    } cases[] = {
        // 0x81 '[' is one character: the tag is the later one.
        {"\x81[AB]x[HEAD]", FourCC("HEAD"), 12},
        // Two lead bytes make one pair, so the '[' after them opens a tag,
        // which a test of only the byte before it would miss.
        {"a\x81\x81[XY]", FourCC("XY"), 7},
        // A pair that ends exactly before the '['.
        {"\x82\xA0[ZZ]", FourCC("ZZ"), 6},
        // A lead byte as the last byte of the image.
        {"\x81", 0, 1},
    };
    for (const Case& c : cases) {
        vlm::StreamCursor cursor = Over(c.text);
        uint32_t code = 0;
        const ZvErr err = parser_->GetNextTag(cursor, code);
        EXPECT_EQ(err, c.code ? 0 : kZvEndOfData);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(cursor.pos, c.pos);
    }
    // The walk starts where the search starts.
    const std::string text = "\x81[AB]";
    vlm::StreamCursor from_one = Over(text, 1);
    uint32_t code = 0;
    EXPECT_EQ(parser_->GetNextTag(from_one, code), 0);
    EXPECT_EQ(code, FourCC("AB"));

    const uint8_t bytes[] = {'a', 0x81, '[', 0x81, 0x81, '['};
    EXPECT_TRUE(vlm::StartsCharacterAt(bytes, 0));
    EXPECT_FALSE(vlm::StartsCharacterAt(bytes, 1));  // a lead byte itself
    EXPECT_FALSE(vlm::StartsCharacterAt(bytes, 2));  // a second byte
    EXPECT_TRUE(vlm::StartsCharacterAt(bytes, 5));
}

TEST_F(TagTest, SingleByteCodePageTakesEveryBracket) {
    const std::string text = "\x81[AB]";
    vlm::StreamCursor cursor = Over(text);
    uint32_t code = 0;
    EXPECT_EQ(parser_->GetNextTag(cursor, code), 0);
    EXPECT_EQ(code, FourCC("AB"));
}

}  // namespace
}  // namespace format_test
