// Texts that lie about their lengths, descriptions that would overflow their
// records, host memory that fails: the reader stays inside the image and the
// record, reports the file's errors once and leaves no handle behind.
#include <cstring>
#include <string>
#include <vector>

#include "host_fixture.h"
#include "parser_fixture.h"

namespace format_test {
namespace {

struct HandleRecord {
    ZvMemHandle handle;
    int32_t after;
};
const int32_t kHandlePacking[] = {static_cast<int32_t>(offsetof(HandleRecord, after)), 4, 0};

class HostileTest : public ParserTest {};

TEST_F(HostileTest, LengthsBeyondTheImageAreTheFilesError) {
    struct Case {
        const char* name;
        const char* format;
        std::string text;
    } cases[] = {
        {"H longer than the image", "HL", "A=1000,abc\r\n"},
        {"H of the largest length", "HL", "A=2147483647,abc\r\n"},
        {"M total beyond the image", "ML", "A=100000,2,ab\r\n"},
        {"M strings beyond their total", "ML", "A=4,2,ab,3,xyz\r\nB=1\r\n"},
        // A string as long as the total leaves no room for its zero.
        {"M string fills its total exactly", "ML", "A=3,3,abc\r\nB=1\r\n"},
        {"M last string fills the rest exactly", "ML", "A=6,2,ab,3,xyz\r\nB=1\r\n"},
        {"M string beyond the image", "ML", "A=36,35," + std::string(33, 'x')},
        {"M negative string length", "ML", "A=5,-3,abc\r\nB=1\r\n"},
        {"M total beyond its strings", "ML", "A=5,3,a,b\r\nB=1\r\n"},
        {"M list cut off", "ML", "A=9,2,ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t shown_before = Messages().size();
        HandleRecord rec;
        std::memset(&rec, 0xAB, sizeof rec);
        EXPECT_EQ(Read(c.text, c.format, kHandlePacking, rec), 1);
        EXPECT_EQ(rec.handle, nullptr);
        auto shown = Messages();
        shown.erase(shown.begin(), shown.begin() + static_cast<ptrdiff_t>(shown_before));
        EXPECT_EQ(shown, std::vector<std::string>{kReadError});
        EXPECT_EQ(LiveMemoryHandles(), 0);
    }
}

// A failed read gives back every handle it made, also those of earlier
// fields and earlier groups.
TEST_F(HostileTest, FailedReadLeavesNoHandle) {
    struct TwoHandles {
        ZvMemHandle text;
        ZvMemHandle list;
        int32_t after;
    } rec{};
    const int32_t packing[] = {
        static_cast<int32_t>(offsetof(TwoHandles, list)),
        static_cast<int32_t>(offsetof(TwoHandles, after) - offsetof(TwoHandles, list)), 4, 0};
    EXPECT_EQ(Read(std::string("A=4,abc\r\nB=3,2,ab\r\nno more values"), "HML", packing, rec), 1);
    EXPECT_EQ(rec.text, nullptr);
    EXPECT_EQ(rec.list, nullptr);
    EXPECT_EQ(LiveMemoryHandles(), 0);

    struct Group {
        int32_t time, second;
        ZvMemHandle texts[4];
    };
    Group groups[2] = {};
    const int32_t group_packing[] = {static_cast<int32_t>(sizeof groups), 0};
    const std::string text = "A=1,2,3,2,hi\r\n3,2,ab\r\n0\r\n0\r\n5,6,9,2,ab\r\n";
    EXPECT_EQ(Read(text, "N2", group_packing, groups), 1);
    EXPECT_EQ(groups[0].texts[0], nullptr);
    EXPECT_EQ(groups[0].texts[1], nullptr);
    EXPECT_EQ(LiveMemoryHandles(), 0);
}

TEST_F(HostileTest, LineFeedOnlyTextStaysInsideTheImage) {
    int32_t two[2] = {7, 7};
    const int32_t packing[] = {4, 4, 0};
    // The value runs to the end of the image: the first number is read, and
    // the second value search finds nothing.
    EXPECT_EQ(Read(std::string("A=1\nB=2\n"), "LL", packing, two), 1);
    EXPECT_EQ(two[0], 1);
    EXPECT_EQ(Messages(), std::vector<std::string>{kReadError});

    char text[8];
    std::memset(text, 0x55, sizeof text);
    const int32_t text_packing[] = {8, 0};
    EXPECT_EQ(Read(std::string("A=abcdefghijkl\nB=2\n"), "C[8]", text_packing, text), 0);
    EXPECT_EQ(std::string(text), "abcdefg");
}

TEST_F(HostileTest, DescriptionsThatWouldOverflowTheirRecordAreRefused) {
    struct Case {
        const char* format;
        std::vector<int32_t> packing;
    } cases[] = {
        {"L", {}},                // no entry at all
        {"SL", {2}},              // entries end early: L would land past the record
        {"C[300]", {256}},        // the text is wider than the record
        {"L[99999999999]", {4}},  // a count that does not fit
        {"L[", {4}},              // an array that does not close
        {"R", {8}},               // a rectangle in 8 bytes
        {"N2", {8}},              // groups wider than their record
        {"L", {-4, 8}},           // a negative step
    };
    uint8_t record[512] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        std::vector<int32_t> packing = c.packing;
        packing.push_back(0);
        vlm::StreamCursor cursor = Over("A=1,2,3,4\r\n");
        vlm::StructSpec spec(record, c.format, packing.data());
        EXPECT_EQ(parser_->ReadStruct(cursor, 0, spec), 3);
        EXPECT_EQ(cursor.pos, 0);
    }
    for (uint8_t b : record) ASSERT_EQ(b, 0);
    EXPECT_EQ(Doc()["verification_reports"].size(), std::size(cases));
    EXPECT_TRUE(Messages().empty());
}

// Overlapping units inside one record are kept: some built descriptions
// store a rectangle into 8 bytes and let the next values overwrite the rest.
TEST_F(HostileTest, OverlapInsideTheRecordIsAllowed) {
    int32_t area[4] = {};
    const int32_t packing[] = {8, 8, 0};
    ASSERT_EQ(Read(std::string("A=1,2,3,4\r\nB=9\r\n"), "RL", packing, area), 0);
    EXPECT_EQ(area[0], 1);
    EXPECT_EQ(area[1], 2);
    EXPECT_EQ(area[2], 9);
    EXPECT_EQ(area[3], 4);
}

class FailingMemoryTest : public ParserTest {
protected:
    std::string HostConfig() const override { return R"({"fail":["Memory 0"]})"; }
};

TEST_F(FailingMemoryTest, HostErrorOfATextHandleIsPassedOn) {
    HandleRecord rec;
    std::memset(&rec, 0xAB, sizeof rec);
    const ZvErr err = Read(std::string("A=6,Hello\r\nB=1\r\n"), "HL", kHandlePacking, rec);
    EXPECT_EQ(err, vlm_test::kInjected);
    EXPECT_EQ(rec.handle, nullptr);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(LiveMemoryHandles(), 0);
}

TEST_F(FailingMemoryTest, HostErrorOfAStringListIsPassedOn) {
    HandleRecord rec;
    std::memset(&rec, 0xAB, sizeof rec);
    const ZvErr err = Read(std::string("A=7,2,ab,3,xyz\r\nB=1\r\n"), "ML", kHandlePacking, rec);
    EXPECT_EQ(err, vlm_test::kInjected);
    EXPECT_EQ(rec.handle, nullptr);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(LiveMemoryHandles(), 0);
}

}  // namespace
}  // namespace format_test
