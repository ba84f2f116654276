// The example projects, imported whole through zvhost.
#include <string>

#include "audit_expect.h"
#include "build_harness.h"
#include "zvhost_runner.h"

namespace vlm_test {
namespace {

const std::string kExamples = VLM_EXAMPLES_DIR;

TEST(Examples, EveryKindImportsCleanly) {
    const std::string dir = kExamples + "/every-kind/";
    const ZvhostRun run =
        RunZvhost({"import", "--json", "--media", dir + "media.json", dir + "every-kind.vlj"});
    ASSERT_FALSE(run.json.is_null()) << run.err;
    const json& doc = run.json;
    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(doc.at("result"), 0);
    EXPECT_TRUE(doc.at("messages").empty()) << doc.at("messages").dump();
    EXPECT_CLEAN_AUDIT(doc);

    // Twelve clips on the tracks, and the timeline markers on top.
    const json& layers = Layers(doc);
    ASSERT_EQ(layers.size(), 13u);
    EXPECT_EQ(layers[0].at("name"), "Timeline markers");
    EXPECT_EQ(layers[0].at("markers").size(), 4u);
    // The missing file became a placeholder; the bins became folders.
    EXPECT_EQ(ItemsOfKind(doc, "placeholder").size(), 1u);
    ASSERT_NE(ItemNamed(doc, "Stills"), nullptr);
    EXPECT_EQ(ItemNamed(doc, "Stills")->at("parent"), ItemNamed(doc, "Footage")->at("id"));
    // Made in track order: music (TRK4), then TRK1, TRK3, TRK0.
    const json* music = LayerMade(doc, 1);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->at("flags"), 2);
    const json* beach = LayerMade(doc, 2);
    EXPECT_EQ(beach->at("markers").size(), 4u);  // two numbered, two extra
    const json* reversed = LayerMade(doc, 5);
    EXPECT_EQ(reversed->at("stretch"), (json{{"num", -2000000}, {"den", 1000000}}));
    const json* fast = LayerMade(doc, 6);
    EXPECT_EQ(fast->at("stretch"), (json{{"num", 500000}, {"den", 1000000}}));
    const json* matte = LayerMade(doc, 7);
    EXPECT_EQ(matte->at("name"), "Blue matte");
    // A solid made in a composition has the composition's pixel aspect, so the
    // 360 x 240 matte is fitted by its size alone: 240 rows fill 480.
    EXPECT_DOUBLE_EQ(matte->at("scale")[0], 200.0);
    EXPECT_DOUBLE_EQ(matte->at("scale")[1], 200.0);
    EXPECT_EQ(LayerMade(doc, 8)->at("name"), "Opening title");
    // The latest clip end: the late clip's whole footage from 21 s on.
    EXPECT_TRUE(SameInstant(Comp(doc).at("duration"), 930, 30));
}

}  // namespace
}  // namespace vlm_test
