// Real media in the fault sweep: the every-kind example imported from its
// media folder (made by its own script, probed by the host) gives what the
// same import gives with a manifest that lists the probed numbers, call for
// call: the same host calls, and with each of them made to fail in turn the
// same result, audit, violations, messages and project.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_fixture.h"
#include "temp_files.h"
#include "test_media.h"

namespace {

using nlohmann::json;

struct Outcome {
    int32_t result = 0;
    json doc;
    json call_log;
};

Outcome Import(const std::string& file, const json& config) {
    vlm_test::HostFixture host;
    Outcome out;
    EXPECT_EQ(host.Start(config), 0);
    out.result = host.CallImport(file);
    out.call_log = host.CallLog();
    (void)host.Shutdown();
    out.doc = host.Document();
    return out;
}

// The document without the report, whose "found" entries tell the sources
// apart (manifest or probe) by design.
json WithoutReport(json doc) {
    doc.erase("report");
    return doc;
}

TEST(ProbeEquivalence, ProbedMediaImportsAsAManifestOfTheSameFilesDoes) {
    if (!vlm_test::HaveProgram("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed (apt-get install ffmpeg): no real media";
    if (ZVSUB_CanProbeMedia() == 0) GTEST_SKIP() << "this host is built without media probing";
    const std::string example = std::string(VLM_EXAMPLES_DIR) + "/every-kind/";
    const std::string file = example + "every-kind.vlj";
    vlm_test::TempDir media;
    std::string out;
    ASSERT_TRUE(vlm_test::MakeEveryKindMedia(VLM_EXAMPLES_DIR, media.path(), &out)) << out;

    const json probing = {{"media_map", {{{"from", "C:\\Media"}, {"to", media.path()}}}}};
    const Outcome probed = Import(file, probing);
    ASSERT_EQ(probed.result, 0);
    // The manifest of what the probe found.
    json listed_media = json::array();
    for (const json& f : probed.doc["report"]["found"]) {
        EXPECT_EQ(f["source"], "probe");
        listed_media.push_back(
            {{"path", f["path"]},
             {"width", f["width"]},
             {"height", f["height"]},
             {"pixel_aspect", {f["pixel_aspect"]["num"], f["pixel_aspect"]["den"]}},
             {"duration", {f["duration"]["value"], f["duration"]["scale"]}},
             {"flags", 0}});
    }
    ASSERT_EQ(listed_media.size(), 3u) << probed.doc["report"].dump(2);
    const json listing = {{"media", listed_media}};
    const Outcome listed = Import(file, listing);
    ASSERT_EQ(listed.result, 0);
    ASSERT_EQ(probed.call_log, listed.call_log) << "probing made host calls of its own";
    EXPECT_EQ(WithoutReport(probed.doc), WithoutReport(listed.doc));
    // The one missing file: absent from the folder, or not in the manifest.
    ASSERT_EQ(probed.doc["report"]["placeholders"].size(), 1u);
    ASSERT_EQ(listed.doc["report"]["placeholders"].size(), 1u);
    EXPECT_EQ(probed.doc["report"]["placeholders"][0]["reason"], "absent");
    EXPECT_EQ(listed.doc["report"]["placeholders"][0]["reason"], "not_listed");

    size_t calls = 0;
    for (const json& call : probed.call_log) {
        ++calls;
        json fail_probing = probing;
        json fail_listing = listing;
        fail_probing["fail"] = json::array({call});
        fail_listing["fail"] = json::array({call});
        const Outcome a = Import(file, fail_probing);
        const Outcome b = Import(file, fail_listing);
        SCOPED_TRACE(call.get<std::string>());
        EXPECT_EQ(a.result, b.result);
        EXPECT_EQ(a.doc["audit"], b.doc["audit"]);
        EXPECT_EQ(a.doc["violations"], b.doc["violations"]);
        EXPECT_EQ(WithoutReport(a.doc), WithoutReport(b.doc));
    }
    EXPECT_GT(calls, 100u);
}

}  // namespace
