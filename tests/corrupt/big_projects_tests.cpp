// Large hostile projects, generated from the example's own sections rather
// than committed: bins nested twenty thousand deep, megabytes of double-byte
// text before a tag. Each must import or be refused cleanly within the test's
// time limit (a quadratic scan or an unbounded recursion fails it).
#include <gtest/gtest.h>

#include <string>

#include "hostile_run.h"
#include "project_text.h"

namespace vlm_corrupt {
namespace {

using nlohmann::json;

// The example with its bins replaced by one chain of `depth` folders, the
// innermost holding the example's first clip item.
std::string NestedBins(int depth) {
    ProjectText project = ProjectText::FromFile(BasicExamplePath());
    const std::string folder = project.Section("PRJL", 0);
    const std::string clip_item = project.Section("PRJL", 1);
    while (project.RemoveSection("PJLN", 0)) {
    }
    while (project.RemoveSection("PRJL", 0)) {
    }
    std::string chain;
    chain.reserve(static_cast<size_t>(depth) * (folder.size() + 20) + clip_item.size() + 20);
    for (int level = 0; level < depth; ++level) {
        chain += "[PJLN]\r\nCount=1\r\n";
        chain += folder;
    }
    chain += "[PJLN]\r\nCount=1\r\n";
    chain += clip_item;
    project.InsertBefore("TRK1", 0, chain);
    return project.text();
}

TEST(BigProjects, BinsNestedTwentyThousandDeep) {
    const vlm_test::HostRun run =
        ImportCleanly("bins nested 20000 deep", NestedBins(20000), BasicExampleConfig());
    // Either the whole tree is built, or the import is refused with a message.
    if (run.result != 0) {
        EXPECT_EQ(run.result, 1);
        EXPECT_FALSE(run.doc.value("messages", json::array()).empty());
    }
}

TEST(BigProjects, BinsNestedAHundredDeepAreBuilt) {
    const vlm_test::HostRun run =
        ImportCleanly("bins nested 100 deep", NestedBins(100), BasicExampleConfig());
    EXPECT_EQ(run.result, 0);
    size_t folders = 0;
    for (const auto& item : run.doc.value("items", json::array())) {
        if (item.value("kind", "") == "folder") ++folders;
    }
    // The target, the master folder and the hundred bins.
    EXPECT_GE(folders, 102u);
}

// A value line of `bytes` bytes of code page 932 text before the "PTYP"
// section. Each pair is a lead byte and a trail byte; the trail byte of every
// other pair is '[', which is no tag opener there.
std::string DoubleByteTextBeforeTag(size_t bytes) {
    ProjectText project = ProjectText::FromFile(BasicExamplePath());
    std::string line = "Note=";
    line.reserve(bytes + 8);
    static const char kPairs[] = "\x81[\x82\xa0\x81[\x93\xfa\xe0[\x8c\xea";
    while (line.size() < bytes) line.append(kPairs, sizeof kPairs - 1);
    line += "\r\n";
    project.InsertBefore("PTYP", 0, line);
    return project.text();
}

TEST(BigProjects, MegabytesOfDoubleByteTextBeforeATag) {
    json config = BasicExampleConfig();
    config["codepage"] = 932;
    const vlm_test::HostRun plain = ImportCleanly(
        "example under code page 932", ProjectText::FromFile(BasicExamplePath()).text(), config);
    ASSERT_EQ(plain.result, 0);

    const vlm_test::HostRun run =
        ImportCleanly("4 MB of double-byte text", DoubleByteTextBeforeTag(4u << 20), config);
    // None of the '[' inside the text opens a tag: the project is the same.
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(LayerCount(run.doc), LayerCount(plain.doc));
    EXPECT_EQ(run.doc.value("items", json::array()).size(),
              plain.doc.value("items", json::array()).size());
}

// The same text under a single-byte code page holds a million tags named
// after lead bytes; they must be passed over cleanly too.
TEST(BigProjects, MegabytesOfBracketsUnderASingleByteCodePage) {
    ImportCleanly("4 MB of brackets", DoubleByteTextBeforeTag(4u << 20), BasicExampleConfig());
}

}  // namespace
}  // namespace vlm_corrupt
