// Text functions: capacities are never passed, cuts keep double-byte
// characters whole under the configured code page.
#include <cstring>
#include <string>

#include "host_harness.h"

namespace host_test {
namespace {

// A buffer with guard bytes after the capacity that must stay untouched.
struct Guarded {
    // The eight guard bytes follow the capacity and share its filler, 0x7E. Since the filler is
    // not a terminator, a function that forgets to end its text leaves filler in what Text()
    // returns.
    explicit Guarded(size_t size) : capacity(size), bytes(size + 8, '\x7E') {}
    char* data() { return &bytes[0]; }
    // The search starts at the capacity, so npos means that every guard byte still holds the
    // filler.
    bool GuardIntact() const {
        return bytes.find_first_not_of('\x7E', capacity) == std::string::npos;
    }
    std::string Text() const { return std::string(bytes.c_str()); }
    size_t capacity;
    std::string bytes;
};

TEST(TextFunctions, CopyCutsToTheCapacityAndSucceeds) {
    Harness h;
    // The capacity counts the terminator: "exactly7" has 8 characters, so a capacity of 8 keeps 7
    // of them, and a capacity of 1 leaves only the terminator. A cut is still a success, so each
    // case expects 0.
    struct Case {
        const char* source;
        int32_t capacity;
        const char* expected;
    } cases[] = {
        {"short", 48, "short"}, {"exactly7", 8, "exactly"}, {"abc", 4, "abc"}, {"abcd", 4, "abc"},
        {"x", 1, ""},
    };
    for (const Case& c : cases) {
        Guarded out(static_cast<size_t>(c.capacity));
        EXPECT_EQ(U_CopyString(c.source, c.capacity, out.data()), 0) << c.source;
        EXPECT_EQ(out.Text(), c.expected) << c.source;
        EXPECT_TRUE(out.GuardIntact()) << c.source;
    }
    EXPECT_TRUE(h.Violations().empty());
}

TEST(TextFunctions, ConcatenationStaysWithinTheCapacity) {
    Harness h;
    Guarded out(12);
    std::strcpy(out.data(), "XVNT");
    // The capacity is that of the whole buffer, not of the room left. Of 12 bytes, 4 hold "XVNT"
    // and 1 is kept for the terminator, so 7 bytes of the addition fit: " Gaussi".
    EXPECT_EQ(U_ConcatString(" Gaussian Blur", 12, out.data()), 0);
    EXPECT_EQ(out.Text(), "XVNT Gaussi");
    EXPECT_TRUE(out.GuardIntact());
    EXPECT_EQ(U_ConcatString("more", 12, out.data()), 0);  // full: nothing more fits
    EXPECT_EQ(out.Text(), "XVNT Gaussi");
}

TEST(TextFunctions, SubstitutesBothPlaceholders) {
    Harness h;
    char out[64];
    EXPECT_EQ(
        U_SubString(out, 64, "^1: ^2", "Vlm_Parser::ReadStruct", "Error reading project file."), 0);
    EXPECT_STREQ(out, "Vlm_Parser::ReadStruct: Error reading project file.");
    // The placeholders may come in any order. "^3" and a caret at the end are no placeholders and
    // are copied as they stand.
    EXPECT_EQ(U_SubString(out, 64, "^2 then ^1, ^3 and ^", "a", "b"), 0);
    EXPECT_STREQ(out, "b then a, ^3 and ^");
    // "context: " takes 9 bytes and the terminator the tenth, so nothing of the second argument
    // fits.
    Guarded small(10);
    EXPECT_EQ(U_SubString(small.data(), 10, "^1: ^2", "context", "message"), 0);
    EXPECT_EQ(small.Text(), "context: ");
    EXPECT_TRUE(small.GuardIntact());
}

TEST(TextFunctions, TruncateLeavesAtMostLengthMinusOneBytes) {
    Harness h;
    char text[64];
    // The title has 40 characters; a length of 32 counts the terminator and leaves 31.
    std::strcpy(text, "A forty character long title of a clip!!");
    EXPECT_EQ(U_TruncateString(32, text), 0);
    EXPECT_EQ(std::strlen(text), 31u);
    EXPECT_EQ(std::string(text),
              std::string("A forty character long title of a clip!!").substr(0, 31));
    std::strcpy(text, "short");
    EXPECT_EQ(U_TruncateString(32, text), 0);
    EXPECT_STREQ(text, "short");
}

TEST(TextFunctions, TruncateNeverSplitsADoubleByteCharacter) {
    // 30 single bytes, then a Shift-JIS character (0x83 0x41) at bytes 30 and 31.
    std::string title(30, 'a');
    // The escape \x41 ends before 't' because 't' is no hex digit. A tail that began with a to f
    // would be read as part of the escape.
    title += "\x83\x41tail";
    struct Case {
        int32_t codepage;
        size_t kept;
    } cases[] = {{932, 30}, {936, 30}, {949, 30}, {950, 30}, {1252, 31}};
    for (const Case& c : cases) {
        // The code page belongs to the harness, so each case needs its own. A plain cut would keep
        // 31 bytes and leave the lead byte 0x83 alone at the end; the double-byte pages drop it
        // and keep 30, while 1252 sees a single character and keeps 31.
        Harness h(nlohmann::json{{"codepage", c.codepage}});
        char text[64];
        std::strcpy(text, title.c_str());
        EXPECT_EQ(U_TruncateString(32, text), 0);
        EXPECT_EQ(std::strlen(text), c.kept) << c.codepage;
    }
    // Under 932 a character that ends exactly at byte 31 stays.
    Harness h(nlohmann::json{{"codepage", 932}});
    // 29 single bytes and the two of the character make exactly 31.
    std::string fits(29, 'a');
    fits += "\x83\x41tail";
    char text[64];
    std::strcpy(text, fits.c_str());
    EXPECT_EQ(U_TruncateString(32, text), 0);
    EXPECT_EQ(std::strlen(text), 31u);
}

TEST(TextFunctions, LeadBytesFollowTheCodePage) {
    // The cases sit on the edges of the lead byte ranges: 0x81 to 0x9F and 0xE0 to 0xFC under 932,
    // with single bytes between them, and 0x81 to 0xFE under 936. Under 1252 no byte leads.
    struct Case {
        int32_t codepage;
        uint8_t byte;
        int32_t lead;
    } cases[] = {
        {932, 0x80, 0},  {932, 0x81, 1}, {932, 0x9F, 1}, {932, 0xA0, 0}, {932, 0xDF, 0},
        {932, 0xE0, 1},  {932, 0xFC, 1}, {932, 0xFD, 0}, {936, 0x80, 0}, {936, 0x81, 1},
        {936, 0xFE, 1},  {936, 0xFF, 0}, {949, 0xA0, 1}, {950, 0xFE, 1}, {1252, 0x81, 0},
        {1252, 0xE0, 0}, {932, 0x41, 0},
    };
    for (const Case& c : cases) {
        Harness h(nlohmann::json{{"codepage", c.codepage}});
        // The cast makes a failure print the byte as a number rather than as a character.
        EXPECT_EQ(ZV_IsDBCSLeadByte(c.byte), c.lead) << c.codepage << " " << int(c.byte);
    }
}

TEST(TextFunctions, CaseIsIgnoredInComparisons) {
    {
        Harness h;
        EXPECT_EQ(U_stricmp("XVNT Gaussian Blur", "xvnt gaussian blur"), 0);
        EXPECT_LT(U_stricmp("C:\\A\\clip.avi", "c:\\b\\CLIP.avi"), 0);
        EXPECT_GT(U_stricmp("b", "A"), 0);
        EXPECT_LT(U_stricmp("abc", "abcd"), 0);
        EXPECT_GT(U_stricmp("\xE9t\xE9", "ZZ"), 0);  // bytes above 0x7F order as unsigned
        // "\x82\x41" is one double-byte character in code page 932, where its
        // second byte is compared as it is; here it is a letter.
        EXPECT_EQ(U_stricmp("\x82\x41", "\x82\x61"), 0);
        EXPECT_TRUE(h.Violations().empty());
    }
    {
        Harness h(nlohmann::json{{"codepage", 932}});
        // 0x82 is a lead byte here, so 0x41 and 0x61 are second bytes and keep their difference.
        EXPECT_LT(U_stricmp("\x82\x41", "\x82\x61"), 0);
        EXPECT_EQ(U_stricmp("Clip\x82\x41.AVI", "clip\x82\x41.avi"), 0);
        // 0xE9 leads under 932 but is followed by the terminator; it must still order above 'z'.
        EXPECT_GT(U_stricmp("\xE9", "z"), 0);
        EXPECT_TRUE(h.Violations().empty());
    }
}

TEST(TextFunctions, SearchesSkipSecondBytesOfDoubleByteCharacters) {
    // 0x95 0x5C is one Shift-JIS character whose second byte is a backslash.
    const char path[] = "C:\\dir\\\x95\x5Cname.avi";
    {
        Harness h(nlohmann::json{{"codepage", 932}});
        // The separator is at index 6 and the character takes indexes 7 and 8, so its second byte
        // must not be taken for a later backslash.
        EXPECT_EQ(U_strrchr(path, '\\'), path + 6);
        EXPECT_EQ(U_strchr(path, '.'), path + 13);
    }
    {
        Harness h(nlohmann::json{{"codepage", 1252}});
        // Under 1252 the byte at index 8 is a backslash of its own, and the last one.
        EXPECT_EQ(U_strrchr(path, '\\'), path + 8);
        EXPECT_EQ(U_strchr(path, '\\'), path + 2);
        EXPECT_EQ(U_strchr(path, 'Q'), nullptr);
        // As with the standard strchr, the terminator can be searched for and is found at the end.
        EXPECT_EQ(U_strchr(path, '\0'), path + std::strlen(path));
    }
}

}  // namespace
}  // namespace host_test
