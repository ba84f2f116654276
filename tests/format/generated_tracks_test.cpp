// The project generator's tracks: a track's clip count is a 16-bit field, so
// a project of more clips than one track can hold spreads them over further
// tracks. A track one clip over the bound would wrap its count, and the
// import would then make far fewer layers than there are clips.
#include <gtest/gtest.h>

#include <cstdlib>

#include "project_generator.h"
#include "temp_files.h"
#include "zvhost_runner.h"

namespace {

TEST(GeneratedTracks, AProjectOfMoreClipsThanATrackHoldsImportsEveryClip) {
    const char* cmd = std::getenv("VLM_ZVHOST_CMD");
    if (cmd != nullptr && *cmd != '\0')
        GTEST_SKIP() << "the generator is the build machine's: its projects are held to the "
                        "native zvhost";
    vljgen::GeneratorOptions options;
    options.clips = 300000;  // over nine tracks' worth
    options.marker_percent = 0;
    options.list_percent = 0;
    const vljgen::GeneratedProject generated = vljgen::GenerateProject(options);
    ASSERT_EQ(generated.clips, options.clips);
    vlm_test::TempDir dir;
    const std::string project = dir.Write("big.vlj", generated.text);
    const std::string media = dir.Write("media.json", generated.media_json);
    const std::string effects = dir.Write("effects.json", generated.effects_json);
    const vlm_test::ZvhostRun run = vlm_test::RunZvhost(
        {"import", "--report-only", "--json", "--media", media, "--effects", effects, project});
    ASSERT_TRUE(run.json.is_object()) << run.err;
    EXPECT_EQ(run.json["result"], 0);
    // One layer a clip, and one that holds the timeline's markers.
    const int expected = options.clips + (generated.timeline_markers > 0 ? 1 : 0);
    EXPECT_EQ(run.json["report"]["counts"]["layers"], expected);
}

}  // namespace
