// Large hostile projects, generated from the example's own sections rather
// than committed: bins nested twenty thousand deep, megabytes of double-byte
// text before a tag. Each must end with its own outcome, cleanly, within the
// test's time limit (a quadratic scan or an unbounded recursion fails it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "hostile_run.h"
#include "project_text.h"
#include "sanitizer_build.h"
#include "temp_files.h"
#include "zvhost_runner.h"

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

// The folders of a document, and how deep the deepest lies below the first
// (the target). A folder is made after its parent, so one pass in creation
// order finds every depth.
struct FolderTree {
    size_t folders = 0;
    size_t depth = 0;
};

FolderTree Folders(const json& doc) {
    std::map<int64_t, size_t> depth_of;
    FolderTree tree;
    for (const auto& item : doc.value("items", json::array())) {
        if (item.value("kind", "") != "folder") continue;
        const json parent = item.value("parent", json());
        const auto above =
            parent.is_number() ? depth_of.find(parent.get<int64_t>()) : depth_of.end();
        const size_t depth = above == depth_of.end() ? 0 : above->second + 1;
        depth_of[item.at("id").get<int64_t>()] = depth;
        tree.depth = std::max(tree.depth, depth);
    }
    tree.folders = depth_of.size();
    return tree;
}

// The whole tree is built: the target folder, the master folder and every
// bin, each inside the one before, and the example's layers.
TEST(BigProjects, BinsNestedTwentyThousandDeep) {
    const vlm_test::HostRun run =
        ImportCleanly("bins nested 20000 deep", NestedBins(20000), BasicExampleConfig());
    ExpectOutcome("bins nested 20000 deep", run, Imports(3));
    const FolderTree tree = Folders(run.doc);
    EXPECT_EQ(tree.folders, 20002u);
    EXPECT_EQ(tree.depth, 20001u);
}

TEST(BigProjects, BinsNestedAHundredDeepAreBuilt) {
    const vlm_test::HostRun run =
        ImportCleanly("bins nested 100 deep", NestedBins(100), BasicExampleConfig());
    ExpectOutcome("bins nested 100 deep", run, Imports(3));
    // The target, the master folder and the hundred bins.
    const FolderTree tree = Folders(run.doc);
    EXPECT_EQ(tree.folders, 102u);
    EXPECT_EQ(tree.depth, 101u);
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
    ExpectOutcome("example under code page 932", plain, Imports(3));

    const vlm_test::HostRun run =
        ImportCleanly("4 MB of double-byte text", DoubleByteTextBeforeTag(4u << 20), config);
    // None of the '[' inside the text opens a tag: the project is the same.
    ExpectOutcome("4 MB of double-byte text", run, Imports(3));
    EXPECT_EQ(run.doc.value("items", json::array()).size(),
              plain.doc.value("items", json::array()).size());
}

// The same text under a single-byte code page holds a million brackets that
// open tags; the first of them is not closed within a tag's length, so the
// reader refuses the file once, before anything is made.
TEST(BigProjects, MegabytesOfBracketsUnderASingleByteCodePage) {
    const vlm_test::HostRun run =
        ImportCleanly("4 MB of brackets", DoubleByteTextBeforeTag(4u << 20), BasicExampleConfig());
    ExpectOutcome("4 MB of brackets", run, Refused(ReadError("Vlm_Parser::GetNextTag")));
    EXPECT_EQ(run.doc.value("compositions", json::array()).size(), 0u);
}

std::string BasicMediaPath() { return std::string(VLM_EXAMPLES_DIR) + "/basic/media.json"; }

// The example with its one track holding `clips` track clips of its first clip.
std::string TrackClipsOfOneClip(int clips) {
    ProjectText project = ProjectText::FromFile(BasicExamplePath());
    const std::string clip = project.Section("TRK1", 1);
    while (project.RemoveSection("TRK1", 0)) {
    }
    std::string track = "[TRK1]\r\nCount=" + std::to_string(clips) + "\r\n";
    track.reserve(track.size() + static_cast<size_t>(clips) * clip.size());
    for (int i = 0; i < clips; ++i) track += clip;
    project.InsertBefore("TRK1", 0, track);  // at the end: there is none left
    return project.text();
}

// The readable view of deep bins indents to a limit and says the depth past it.
TEST(BigProjects, TheReadableViewOfDeepBinsSaysTheDepthPastItsIndentation) {
    vlm_test::TempDir dir;
    const auto run = vlm_test::RunZvhost(
        {"import", "--media", BasicMediaPath(), dir.Write("deep.vlj", NestedBins(100))});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::string view = run.out;  // zvhost.exe ends its lines with CR LF
    view.erase(std::remove(view.begin(), view.end(), '\r'), view.end());
    std::istringstream lines(view);
    std::string line;
    size_t longest = 0;
    bool innermost = false;
    while (std::getline(lines, line)) {
        longest = std::max(longest, line.size());
        innermost = innermost || line.find("(depth 102) [104] footage \"beach.avi\"") == 66;
    }
    EXPECT_TRUE(innermost) << view;
    EXPECT_LT(longest, 160u);
    EXPECT_NE(view.find("\n" + std::string(66, ' ') + "(depth 33) [35] folder \"Footage\"\n"),
              std::string::npos);
    EXPECT_NE(view.find("\n" + std::string(66, ' ') + "[34] folder \"Footage\"\n"),
              std::string::npos);
}

using vlm_test::kAddressSanitizer;

// Every output of a large project, the readable view of bins nested twenty
// thousand deep among them, holds memory in proportion to the file: at most
// 4 times its size and 64 MB over what zvhost takes for the example.
TEST(BigProjects, EveryOutputHoldsMemoryInProportionToTheFile) {
    if (const char* cmd = std::getenv("VLM_ZVHOST_CMD"); cmd != nullptr && *cmd != '\0')
        GTEST_SKIP() << "the peak of a zvhost run is measured natively only";
    // With AddressSanitizer the peak is mostly the sanitizer's own quarantine.
    if (kAddressSanitizer) GTEST_SKIP() << "the peak is measured without AddressSanitizer";
    vlm_test::TempDir dir;
    const std::string media = BasicMediaPath();
    const auto small =
        vlm_test::RunZvhostMeasured({"import", "--media", media, BasicExamplePath()});
    ASSERT_EQ(small.exit_code, 0) << small.err;
    ASSERT_GT(small.peak_rss_kb, 0);

    const std::string clips = TrackClipsOfOneClip(32767);
    const std::string deep = NestedBins(20000);
    const std::string clips_file = dir.Write("clips.vlj", clips);
    const std::string deep_file = dir.Write("deep.vlj", deep);
    struct Case {
        const char* name;
        const std::string& project;
        const std::string& file;
        std::vector<std::string> options;
    };
    const std::vector<Case> cases = {
        {"32767 track clips, --json", clips, clips_file, {"--json"}},
        {"32767 track clips, --svg", clips, clips_file, {"--svg", dir.Path("clips.svg")}},
        {"32767 track clips, --report-only", clips, clips_file, {"--report-only"}},
        {"32767 track clips, --report-only --json", clips, clips_file, {"--report-only", "--json"}},
        {"bins nested 20000 deep, readable", deep, deep_file, {}},
        {"bins nested 20000 deep, --svg", deep, deep_file, {"--svg", dir.Path("deep.svg")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"import", "--media", media};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(c.file);
        const auto run = vlm_test::RunZvhostMeasured(args);
        EXPECT_EQ(run.exit_code, 0) << run.err;
        const double file_mb = static_cast<double>(c.project.size()) / (1024.0 * 1024.0);
        const double held_mb = static_cast<double>(run.peak_rss_kb - small.peak_rss_kb) / 1024.0;
        EXPECT_LE(held_mb, 4.0 * file_mb + 64.0)
            << "file " << file_mb << " MB, peak " << run.peak_rss_kb / 1024 << " MB";
    }
}

}  // namespace
}  // namespace vlm_corrupt
