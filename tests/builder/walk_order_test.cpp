// The layer walk reads the clips in the order of the tracks, not the order
// they were loaded in, and lets their records go once it is past them: every
// track clip still gets its own clip's markers, a clip that many
// track clips far apart share gives each the same, a clip that no track clip
// names is freed unread, and the import holds nothing afterwards. Whole
// imports through zvhost, of projects written by the project writer.
#include <string>
#include <vector>

#include "build_harness.h"
#include "project_builder.h"
#include "temp_files.h"
#include "zvhost_runner.h"

namespace vlm_test {
namespace {

// More clips than one of the walk's blocks holds (4096), and a walk order
// far from the load order: track 1 takes the clips in a scattered order, and
// clip 0 comes back at the end of track 3 after the others.
constexpr int32_t kClips = 9000;
constexpr int32_t kFirstId = 1000;

int32_t Scattered(int32_t k) { return static_cast<int32_t>((int64_t{k} * 7919) % kClips); }
bool HasList(int32_t n) { return n % 3 == 0; }

std::string WalkProject(int version) {
    vljw::ProjectBuilder p(version);
    p.Settings(30, 720, 480, 30);
    p.AddFile(1, "AVI ", 1).file_name = "C:\\Media\\a.avi";
    for (int32_t n = 0; n < kClips; ++n) {
        vljw::ClipSpec& clip = p.AddClip(kFirstId + n, 1);
        clip.title = "c" + std::to_string(n);
        clip.in_point = 0;
        clip.out_point = 100;
        clip.markers[n % 10] = n;  // names the clip in its layers
        if (HasList(n)) {
            clip.extra_marker_count = 2;
            p.AddClipMarkers(kFirstId + n, {n % 50, n % 50 + 5});
        }
        p.AddBinItem(kFirstId + n, "c" + std::to_string(n));
    }
    // A clip of the bins only, with a list of markers of its own.
    vljw::ClipSpec& unused = p.AddClip(kFirstId + kClips, 1);
    unused.extra_marker_count = 1;
    p.AddClipMarkers(kFirstId + kClips, {7});
    p.AddBinItem(kFirstId + kClips, "unused");

    for (int32_t k = 0; k < kClips; ++k) {
        p.Track("TRAK", 1).clips.push_back({kFirstId + Scattered(k), k * 10, k * 10 + 5, ""});
    }
    p.Track("TRAK", 3).clips.push_back({kFirstId, 0, 5, ""});
    p.Track("TRAK", 3).clips.push_back({kFirstId + 1, 10, 15, ""});
    p.Track("TRAK", 3).clips.push_back({kFirstId, 20, 25, ""});
    return p.Build();
}

TEST(LayerWalk, EveryTrackClipGetsItsOwnClipWhateverOrderTheWalkReadsThem) {
    for (int version : {5, 6}) {
        SCOPED_TRACE(version);
        TempDir dir;
        const std::string project = dir.Write("walk.vlj", WalkProject(version));
        const ZvhostRun run = RunZvhost({"import", "--json", project});
        ASSERT_FALSE(run.json.is_null()) << run.err;
        const json& doc = run.json;
        ASSERT_EQ(doc.at("result"), 0) << run.out;
        EXPECT_CLEAN_AUDIT(doc);
        const json& layers = doc.at("compositions").at(0).at("layers");
        ASSERT_EQ(layers.size(), static_cast<size_t>(kClips + 3));

        std::vector<int32_t> seen(kClips, 0);
        for (const json& layer : layers) {
            // One numbered marker, its time the clip's number, and the times
            // of the clip's list (the layer's markers come in time order).
            int64_t n = -1;
            std::vector<int64_t> listed;
            for (const json& marker : layer.at("markers")) {
                const int64_t time = marker.at("time").at("value").get<int64_t>();
                const std::string text = marker.at("texts").at(0).get<std::string>();
                if (text.empty()) {
                    listed.push_back(time);
                } else {
                    ASSERT_EQ(n, -1) << layer.at("markers").dump();
                    n = time;
                    EXPECT_EQ(text, std::to_string(n % 10));
                }
            }
            ASSERT_TRUE(n >= 0 && n < kClips) << layer.at("markers").dump();
            ++seen[static_cast<size_t>(n)];
            const std::vector<int64_t> expected = HasList(static_cast<int32_t>(n))
                                                      ? std::vector<int64_t>{n % 50, n % 50 + 5}
                                                      : std::vector<int64_t>{};
            EXPECT_EQ(listed, expected) << n;
        }
        EXPECT_EQ(seen[0], 3);
        EXPECT_EQ(seen[1], 2);
        for (int32_t n = 2; n < kClips; ++n) ASSERT_EQ(seen[n], 1) << n;
    }
}

}  // namespace
}  // namespace vlm_test
