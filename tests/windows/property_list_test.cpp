// The property-list reader that zvhost.exe uses on a module's resource: every
// count and length is checked against the bytes that are there.
#include <gtest/gtest.h>

#include "plugin_properties.h"

namespace {

// The plug-in's list with two properties: 'kind' 'ZVgx' and 'name'.
std::vector<uint8_t> SmallList() {
    // The tests below patch this list by offset: the property count is at 6 to 9, the first data
    // length at 22 to 25, the second at 42 to 45, the name's length byte at 46, and the whole is
    // 50 bytes. Codes are stored little-endian, so 'kind' lies there as 'd', 'n', 'i', 'k'.
    return {0x01, 0x00, 0,   0,   0, 0, 2, 0, 0, 0,   'N', 'T', '4', 'K', 'd', 'n', 'i',
            'k',  0,    0,   0,   0, 4, 0, 0, 0, 'x', 'g', 'V', 'Z', 'N', 'T', '4', 'K',
            'e',  'm',  'a', 'n', 0, 0, 0, 0, 4, 0,   0,   0,   3,   'a', 'b', 'c'};
}

TEST(PluginPropertyList, ReadsCodesValuesAndTexts) {
    const std::vector<uint8_t> bytes = SmallList();
    pecheck::PluginProperties list;
    std::string error;
    ASSERT_TRUE(pecheck::ParsePluginProperties(bytes.data(), bytes.size(), list, error)) << error;
    EXPECT_EQ(list.list_version, 1);
    ASSERT_EQ(list.properties.size(), 2u);
    uint32_t kind = 0;
    // The data bytes 'x', 'g', 'V', 'Z' form one little-endian number, which reads ZVgx from its
    // top byte down.
    ASSERT_TRUE(list.Value(pecheck::FourCC("kind"), kind));
    EXPECT_EQ(pecheck::FourCCText(kind), "ZVgx");
    std::string name;
    ASSERT_TRUE(list.LengthPrefixedText(pecheck::FourCC("name"), name));
    EXPECT_EQ(name, "abc");
    EXPECT_EQ(list.Find(pecheck::FourCC("wx86")), nullptr);
}

TEST(PluginPropertyList, RefusesEveryCutOffList) {
    const std::vector<uint8_t> bytes = SmallList();
    // Sizes 0 to 49 must all fail, even 30, where the first property is whole: the count still
    // asks for a second.
    for (size_t size = 0; size < bytes.size(); ++size) {
        pecheck::PluginProperties list;
        std::string error;
        EXPECT_FALSE(pecheck::ParsePluginProperties(bytes.data(), size, list, error)) << size;
        EXPECT_FALSE(error.empty()) << size;
    }
}

TEST(PluginPropertyList, RefusesCountsAndLengthsBeyondItsBytes) {
    // Byte 9 turns the count into 0xFF000002 and byte 25 turns the first length into 0xFF000004. A
    // 5 at byte 42 is the smallest overrun, as only 4 bytes follow that length.
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
    } cases[] = {
        {"count with its top byte set", 9, 0xFF},
        {"data length with its top byte set", 25, 0xFF},
        {"second data length one too long", 42, 5},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = SmallList();
        bytes[c.offset] = c.value;
        pecheck::PluginProperties list;
        std::string error;
        EXPECT_FALSE(pecheck::ParsePluginProperties(bytes.data(), bytes.size(), list, error))
            << c.what;
    }
}

TEST(PluginPropertyList, TextAccessorsStayInsideTheData) {
    std::vector<uint8_t> bytes = SmallList();
    bytes[46] = 4;  // the name's length byte claims one byte more than there is
    pecheck::PluginProperties list;
    std::string error;
    // The property's data length is still 4, so the list itself parses and the refusal is left to
    // the accessors.
    ASSERT_TRUE(pecheck::ParsePluginProperties(bytes.data(), bytes.size(), list, error)) << error;
    std::string text;
    EXPECT_FALSE(list.LengthPrefixedText(pecheck::FourCC("name"), text));
    EXPECT_FALSE(list.ZeroTerminatedText(pecheck::FourCC("name"), text)) << "no terminator";
}

}  // namespace
