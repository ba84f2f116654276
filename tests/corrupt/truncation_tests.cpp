// The example project cut at every byte: each prefix is a file that ends in
// the middle of a tag, a key, a number, a text or a line end. Every one must
// import or be refused cleanly.
#include <gtest/gtest.h>

#include "harness/import_invariants.h"
#include "host_fixture.h"
#include "hostile_run.h"
#include "temp_files.h"

namespace vlm_corrupt {
namespace {

TEST(Truncation, ExampleCutAtEveryByteImportsOrFailsCleanly) {
    const std::string whole = vlm_test::ReadFileBytes(BasicExamplePath());
    ASSERT_FALSE(whole.empty());
    const nlohmann::json config = BasicExampleConfig();
    vlm_test::TempDir dir;
    int failures = 0;
    for (size_t length = 0; length <= whole.size() && failures < 10; ++length) {
        const std::string path = dir.Write("cut.vlj", whole.substr(0, length));
        vlm_test::HostFixture host;
        const vlm_test::HostRun run = host.Import(path, config);
        const auto problems = vlmh::Problems(run.doc, run.startup_result, run.result, false);
        if (!problems.empty()) {
            ++failures;
            ADD_FAILURE() << "cut at byte " << length << " (result " << run.result
                          << "): " << vlmh::Describe(problems);
        }
    }
}

// Verification reads only the first 100 bytes: every cut within them, and a
// few beyond.
TEST(Truncation, VerifyOfEveryShortPrefixIsCleanAndQuiet) {
    const std::string whole = vlm_test::ReadFileBytes(BasicExamplePath());
    ASSERT_GT(whole.size(), 140u);
    vlm_test::TempDir dir;
    for (size_t length = 0; length <= 140; ++length) {
        const std::string path = dir.Write("cut.vlj", whole.substr(0, length));
        vlm_test::HostFixture host;
        const vlm_test::HostRun run = host.Verify(path, BasicExampleConfig());
        const auto problems = vlmh::Problems(run.doc, run.startup_result, run.result, false);
        EXPECT_TRUE(problems.empty())
            << "cut at byte " << length << ": " << vlmh::Describe(problems);
        if (run.result != 0) {
            EXPECT_FALSE(run.can_import) << "cut at byte " << length;
        }
    }
}

}  // namespace
}  // namespace vlm_corrupt
