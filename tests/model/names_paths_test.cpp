// Item names and paths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "audit_expect.h"
#include "model_fixture.h"

namespace model_test {
namespace {

// The two parts are joined as they stand, cut to the output size, and then each pair of
// backslashes becomes one, going left to right. "C:\Media\" and "\clip.avi" meet in a pair, which
// shrinks to one. Three in a row are a pair and a single, so two remain; the pair that opens a
// server path shrinks as well.
TEST(NamesPaths, CreateAndCleanFullPath) {
    struct Case {
        const char* folder;
        const char* file;
        int32_t size;
        ZvErr result;
        const char* expected;
    };
    // The size counts the terminator: 8 leaves seven characters, "C:\Medi". The cut comes before
    // the pairs are reduced, so size 4 keeps "a\\" of "a\\b\\c" and ends as "a\", although "a\b"
    // would have fitted. Size 260 is the largest accepted.
    const Case cases[] = {
        {"C:\\Media\\", "clip.avi", 260, 0, "C:\\Media\\clip.avi"},
        {"C:\\Media\\", "\\clip.avi", 260, 0, "C:\\Media\\clip.avi"},
        {"C:\\Footage\\", "\\clip.avi", 260, 0, "C:\\Footage\\clip.avi"},
        {"\\\\server\\share\\", "a.avi", 260, 0, "\\server\\share\\a.avi"},
        {"a\\\\\\b", "", 260, 0, "a\\\\b"},    // three become two
        {"a\\\\\\\\b", "", 260, 0, "a\\\\b"},  // four become two
        // A pair where the folder meets the name, one past the first eight
        // bytes, and one well into the path.
        {"abcdefg\\", "\\h.avi", 260, 0, "abcdefg\\h.avi"},
        {"0123456789abcdef0123\\\\x", "", 260, 0, "0123456789abcdef0123\\x"},
        // Cut to the output: with no pair, with pairs, and a pair cut in two.
        {"C:\\Media\\", "clip.avi", 8, 0, "C:\\Medi"},
        {"a\\\\b\\\\c", "", 4, 0, "a\\"},
        {"ab", "\\\\\\\\cd", 5, 0, "ab\\"},
        {"", "Take 1", 260, 0, "Take 1"},
        {"C:\\Media\\", "clip.avi", 261, 3, ""},     // beyond the longest path
        {"C:\\Media\\", "clip.avi", 0, 3, nullptr},  // no room at all: nothing written
    };
    ModelHost host;
    vlm::Vlm_Importer5& importer = host.NewImporter();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + "|" + c.file + "|" + std::to_string(c.size));
        char out[300];
        // The filler shows whether the function wrote at all. With size 0 the buffer must still
        // read as 299 times 'q', while the refusal for size 261 must leave an empty string.
        std::memset(out, 'q', sizeof out);
        out[299] = '\0';
        EXPECT_EQ(importer.CreateAndCleanFullPath(c.folder, c.file, out, c.size), c.result);
        EXPECT_EQ(std::string(out), c.expected ? c.expected : std::string(299, 'q'));
    }
    // The buffer starts as "x", so the empty string expected below proves that a null folder
    // clears the output as well as returning 3.
    char out[260] = "x";
    EXPECT_EQ(importer.CreateAndCleanFullPath(nullptr, "a", out, 260), 3);
    EXPECT_STREQ(out, "");
    const nlohmann::json doc = host.Finish();
    // One report for each refusal: too long, no room, no folder.
    const std::string too_long =
        "Velmora Import:CreateAndCleanFullPath: path length exceeds max length.";
    EXPECT_EQ(Reports(doc), (std::vector<std::string>{too_long, too_long, too_long}));
    EXPECT_CLEAN_AUDIT(doc);
}

// One trailing separator is dropped, then the text after the last remaining separator is kept.
// "C:\Media\" becomes "C:\Media" and then "Media"; a name with two trailing separators still ends
// in one after the first step, so nothing follows it and the result is empty. A leading pair with
// no further separator, as in "\\server", is left alone. Spaces are not trimmed.
TEST(NamesPaths, CleanItemName) {
    struct Case {
        const char* name;
        char separator;
        const char* expected;
    };
    const Case cases[] = {
        {"C:\\Media\\clip.avi", '\\', "clip.avi"},
        {"C:\\Media\\", '\\', "Media"},
        {"clip.avi", '\\', "clip.avi"},
        {"\\\\server", '\\', "\\\\server"},
        {"\\\\server\\share", '\\', "share"},
        {"\\name", '\\', "name"},
        {"a\\\\", '\\', ""},  // only one trailing separator is removed
        {"", '\\', ""},
        {"Disk:Movies:Take 1", ':', "Take 1"},
        {"Scene 1: Intro", ':', " Intro"},
    };
    ModelHost host;
    vlm::Vlm_Importer5& importer = host.NewImporter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name is edited in place, so the case's literal is copied into a writable buffer
        // first.
        char name[260];
        std::strcpy(name, c.name);
        EXPECT_EQ(importer.CleanItemName(name, c.separator, sizeof name), 0);
        EXPECT_STREQ(name, c.expected);
    }
    EXPECT_EQ(importer.CleanItemName(nullptr, '\\', 260), 3);
    const nlohmann::json doc = host.Finish();
    // The single report belongs to the null name; no case in the table may add one.
    EXPECT_EQ(Reports(doc),
              std::vector<std::string>{"Velmora Import:CleanItemName: invalid parameter."});
    EXPECT_CLEAN_AUDIT(doc);
}

// The importer's platform picks the separator: ':' for Mac, '\' otherwise. That is why "Scene 1:
// Intro" stays whole on Windows but loses everything up to the colon on Mac.
TEST(NamesPaths, CleanAndTruncItemnameByPlatform) {
    struct Case {
        uint32_t platform;
        const char* source;
        const char* expected;
    };
    const Case cases[] = {
        {vlm::kPlatformWindows, "C:\\Media\\clip.avi", "clip.avi"},
        {vlm::kPlatformWindows, "Scene 1: Intro", "Scene 1: Intro"},
        {vlm::kPlatformMac, "Scene 1: Intro", " Intro"},
        {vlm::kPlatformMac, "Disk:Movies:Take 1", "Take 1"},
        {vlm::PackFourCC("PUNX", 4), "a\\b", "b"},  // other platforms: '\'
    };
    ModelHost host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        vlm::Vlm_Importer5& importer = host.NewImporter(c.platform);
        // The output has to start empty, because a name already in it is kept, as the "abc" check
        // further down shows.
        char name[260] = {};
        EXPECT_EQ(importer.CleanAndTruncItemname(c.source, name, sizeof name), 0);
        EXPECT_STREQ(name, c.expected);
    }
    vlm::Vlm_Importer5& importer = host.NewImporter();
    // Forty characters are more than the 32 passed to U_TruncateString. The expected text comes
    // from that same function, so this checks that the importer applies its shortening, not what
    // the shortened name looks like.
    const std::string title(40, 't');
    char name[260] = {};
    EXPECT_EQ(importer.CleanAndTruncItemname(title.c_str(), name, sizeof name), 0);
    char expected[260];
    std::strcpy(expected, title.c_str());
    EXPECT_EQ(U_TruncateString(32, expected), 0);
    EXPECT_STREQ(name, expected);

    char kept[260] = "abc";
    EXPECT_EQ(importer.CleanAndTruncItemname("C:\\other.avi", kept, sizeof kept), 0);
    EXPECT_STREQ(kept, "abc");
    char empty[260] = {};
    // A null source counts as having no name: the call succeeds and the output stays empty. A null
    // output, in contrast, is refused with 3.
    EXPECT_EQ(importer.CleanAndTruncItemname(nullptr, empty, sizeof empty), 0);
    EXPECT_STREQ(empty, "");
    EXPECT_EQ(importer.CleanAndTruncItemname("x", nullptr, 260), 3);
    EXPECT_CLEAN_AUDIT(host.Finish());
}

TEST(NamesPaths, TextHandleToSingleStringTakesTheFirstText) {
    ModelHost host;
    vlm::Vlm_Importer5& importer = host.NewImporter();
    const vlm::SuiteSet& suites = host.suites();
    ZvMemHandle handle = nullptr;
    // Seven bytes hold two texts with their terminators: "ab" takes three and "xyz" four. Only the
    // first may come back.
    ASSERT_EQ(suites.memory->NewHandle(ZVSUB_PluginId(), "test text", 7, 0, &handle), 0);
    void* address = nullptr;
    ASSERT_EQ(suites.memory->LockHandle(handle, &address), 0);
    std::memcpy(address, "ab\0xyz\0", 7);
    // The lock is needed just for the copy; the importer is handed an unlocked handle and has to
    // leave it that way.
    ASSERT_EQ(suites.memory->UnlockHandle(handle), 0);

    char out[64] = "stale";
    EXPECT_EQ(importer.TextHandleToSingleString(handle, sizeof out, out), 0);
    EXPECT_STREQ(out, "ab");
    // Two bytes leave room for one character and the terminator, so "ab" is cut to "a" and the
    // call still succeeds.
    char small[2] = {};
    EXPECT_EQ(importer.TextHandleToSingleString(handle, sizeof small, small), 0);
    EXPECT_STREQ(small, "a");
    // The old text is put back so that the empty result for a null handle can only come from the
    // call itself.
    std::strcpy(out, "stale");
    EXPECT_EQ(importer.TextHandleToSingleString(nullptr, sizeof out, out), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(importer.TextHandleToSingleString(handle, 0, out), 3);
    // The test made this handle and must dispose of it before Finish, which destroys the suite set
    // that `suites` refers to.
    EXPECT_EQ(suites.memory->DisposeHandle(handle), 0);
    const nlohmann::json doc = host.Finish();
    EXPECT_EQ(Reports(doc), std::vector<std::string>{
                                "Velmora Import:TextHandleToSingleString: invalid parameter."});
    EXPECT_CLEAN_AUDIT(doc);  // the handle is left unlocked
}

}  // namespace
}  // namespace model_test
