// Projects whose import crashes, hangs, takes memory without end or ends its
// process: each is recorded with what happened and the batch goes on.
#include <gtest/gtest.h>

#include <map>

#include "batch_support.h"
#include "sanitizer_build.h"
#include "temp_files.h"

using batch_test::json;

namespace {

TEST(BatchIsolation, ACrashAHangAndRunawayMemoryAreRecordedAndTheBatchGoesOn) {
    NEED_NATIVE_BATCH();
    vlm_test::TempDir archive, out;
    for (const char* name : {"crash", "hang", "grow", "vanish", "fine-1", "fine-2"})
        archive.Write(std::string(name) + ".vlj", "[HEAD]\r\nV=PROJ\r\nV=5\r\n");
    const auto run = batch_test::RunBatch({"--plugin", VLM_MISBEHAVING_MODULE, "--out", out.path(),
                                           "--formats", "json", "--timeout", "2", "--memory", "300",
                                           "--jobs", "3", archive.path()});
    EXPECT_EQ(run.exit_code, 1) << run.err;
    std::map<std::string, json> by_name;
    for (const json& line : batch_test::ReadJsonLines(out.Path("summary.jsonl"))) {
        const std::string path = line["path"];
        by_name[path.substr(path.rfind('/') + 1)] = line;
    }
    ASSERT_EQ(by_name.size(), 6u);
    const std::map<std::string, std::pair<std::string, std::string>> expected = {
        {"crash.vlj", {"crashed", "the import crashed: signal 11"}},
        {"hang.vlj", {"timeout", "stopped after 2 s, the time limit (--timeout)"}},
        {"grow.vlj", {"memory", "stopped at the memory limit of 300 MB (--memory)"}},
        {"vanish.vlj", {"crashed", "the import ended (exit status 0) without a result"}},
        {"fine-1.vlj", {"imported", ""}},
        {"fine-2.vlj", {"imported", ""}},
    };
    for (const auto& [name, want] : expected) {
        SCOPED_TRACE(name);
        const json& line = by_name[name];
        EXPECT_EQ(line["status"], want.first);
        const std::string detail = line["detail"];
        if (vlm_test::kAddressSanitizer && name == "crash.vlj") {
            // A sanitizer build reports the fault itself and then exits or
            // aborts, as its options say; either way it is a crash.
            EXPECT_TRUE(detail.rfind("the import crashed: signal", 0) == 0 ||
                        detail.rfind("the import ended (exit status", 0) == 0)
                << detail;
        } else {
            EXPECT_EQ(detail.substr(0, want.second.size()), want.second);
        }
        if (want.first != "imported") {
            EXPECT_TRUE(line["result"].is_null());
            EXPECT_EQ(line["outputs"], json::array());
        } else {
            EXPECT_EQ(line["result"], 0);
            EXPECT_EQ(line["outputs"], json::array({"json"}));
        }
    }
    // Stopped where the limit is, not long after.
    EXPECT_LT(by_name["grow.vlj"]["peak_memory_kb"].get<long>(), 2L * 300 * 1024);
    EXPECT_GE(by_name["hang.vlj"]["time_s"].get<double>(), 2.0);
}

}  // namespace
