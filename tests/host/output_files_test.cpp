// zvhost's output files never replace its inputs: an output option that names
// the project, the manifest, the catalog or the plug-in module, however it is
// spelt or linked, ends zvhost with 2 before anything runs and leaves the input
// as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "temp_files.h"
#include "zvhost_runner.h"

namespace {

namespace fs = std::filesystem;
using vlm_test::RunZvhost;

const std::string kExamples = VLM_EXAMPLES_DIR;

TEST(OutputFiles, AnOutputThatNamesAnInputIsRefusedBeforeTheRun) {
    vlm_test::TempDir dir;
    const std::string project =
        dir.Write("p.vlj", vlm_test::ReadFileBytes(kExamples + "/basic/basic.vlj"));
    const std::string media =
        dir.Write("media.json", vlm_test::ReadFileBytes(kExamples + "/basic/media.json"));
    const std::string effects = dir.Write("effects.json", "{\"effects\": []}");
    const std::string plugin =
        dir.Write("plugin.zvx", vlm_test::ReadFileBytes(vlm_test::PluginPath()));
    fs::create_symlink(project, dir.Path("link.svg"));
    fs::create_hard_link(project, dir.Path("hard.svg"));
    fs::create_directory(dir.Path("sub"));

    struct Case {
        std::string output;
        std::string input;  // the file that must stay as it was
        std::string what;   // how the message names it
    } const cases[] = {
        {project, project, "project"},
        {dir.path() + "/./sub/../p.vlj", project, "project"},  // another spelling
        {dir.Path("link.svg"), project, "project"},            // a symbolic link to it
        {dir.Path("hard.svg"), project, "project"},            // a second name of the same file
        {media, media, "media manifest"},
        {effects, effects, "effects catalog"},
        {plugin, plugin, "plug-in module"},
    };
    for (const char* option : {"--svg", "--mlt"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(option) + " " + c.output);
            const std::string before = vlm_test::ReadFileBytes(c.input);
            const auto run = RunZvhost({"import", "--plugin", plugin, "--media", media, "--effects",
                                        effects, option, c.output, project});
            EXPECT_EQ(run.exit_code, 2);
            EXPECT_NE(run.err.find(option + (" " + c.output) + " would write over the " + c.what),
                      std::string::npos)
                << run.err;
            EXPECT_TRUE(run.out.empty()) << run.out;
            EXPECT_EQ(vlm_test::ReadFileBytes(c.input), before);
        }
    }
    // Nothing was written: no picture, no temporary file beside the inputs.
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 7u);  // p.vlj media.json effects.json plugin.zvx link.svg hard.svg sub

    // A picture beside them is written as ever.
    const std::string svg = dir.Path("t.svg");
    const auto run =
        RunZvhost({"import", "--plugin", plugin, "--media", media, "--svg", svg, project});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(vlm_test::ReadFileBytes(svg).find("<svg "), std::string::npos);
}

// Two outputs that name one file are refused before the run; a run that cannot
// make one of its outputs (a project that holds no composition has no timeline
// to export) replaces none of them.
TEST(OutputFiles, OutputsAreWrittenAllOrNone) {
    vlm_test::TempDir dir;
    const std::string project =
        dir.Write("p.vlj", vlm_test::ReadFileBytes(kExamples + "/basic/basic.vlj"));
    const std::string media =
        dir.Write("media.json", vlm_test::ReadFileBytes(kExamples + "/basic/media.json"));
    const std::string same = dir.Write("same.out", "kept");
    const auto twice = RunZvhost(
        {"import", "--media", media, "--svg", same, "--mlt", dir.path() + "/./same.out", project});
    EXPECT_EQ(twice.exit_code, 2);
    EXPECT_NE(twice.err.find("name the same file"), std::string::npos) << twice.err;
    EXPECT_EQ(vlm_test::ReadFileBytes(same), "kept");

    const std::string empty = dir.Write("empty.vlj", "");
    const std::string svg = dir.Write("old.svg", "old picture");
    const std::string mlt = dir.Write("old.mlt", "old timeline");
    const auto failed = RunZvhost({"import", "--svg", svg, "--mlt", mlt, empty});
    EXPECT_EQ(failed.exit_code, 2) << failed.err;
    EXPECT_EQ(vlm_test::ReadFileBytes(svg), "old picture");
    EXPECT_EQ(vlm_test::ReadFileBytes(mlt), "old timeline");
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 6u);  // p.vlj media.json same.out empty.vlj old.svg old.mlt
}

}  // namespace
