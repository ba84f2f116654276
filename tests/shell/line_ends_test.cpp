// Projects whose lines end in LF alone, as a tool that rewrites line ends
// leaves them: a file without any CR reads as its CR LF original does, and a
// file that holds a CR anywhere reads as before, by CRs alone.
#include <gtest/gtest.h>

#include <string>

#include "audit_expect.h"
#include "temp_files.h"
#include "zvhost_runner.h"

namespace {

using nlohmann::json;
using vlm_test::RunZvhost;

std::string WithoutCR(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        if (c != '\r') out += c;
    }
    return out;
}

struct Example {
    const char* project;
    const char* media;
    const char* effects;  // or null
};

const Example kExamples[] = {
    {"basic/basic.vlj", "basic/media.json", nullptr},
    {"every-kind/every-kind.vlj", "every-kind/media.json", nullptr},
    {"v6/effects_project.vlj", "v6/media.json", "v6/effects.json"},
};

std::vector<std::string> ImportArgs(const Example& e, const std::string& project) {
    const std::string dir = VLM_EXAMPLES_DIR;
    std::vector<std::string> args = {"import", "--json", "--media", dir + "/" + e.media};
    if (e.effects != nullptr) {
        args.push_back("--effects");
        args.push_back(dir + "/" + e.effects);
    }
    args.push_back(project);
    return args;
}

// The document without what names the file itself.
json Comparable(json doc) {
    doc.erase("report");
    return doc;
}

TEST(LineEnds, AFileWithoutCRReadsAsItsCRLFOriginal) {
    vlm_test::TempDir dir;
    for (const Example& e : kExamples) {
        const std::string original = std::string(VLM_EXAMPLES_DIR) + "/" + e.project;
        const std::string bytes = vlm_test::ReadFileBytes(original);
        ASSERT_NE(bytes.find('\r'), std::string::npos) << e.project;
        // The same name, so that the composition and folder are named alike.
        vlm_test::TempDir own;
        const std::string name = original.substr(original.find_last_of('/') + 1);
        const std::string lf = own.Write(name, WithoutCR(bytes));

        const auto want = RunZvhost(ImportArgs(e, original));
        const auto got = RunZvhost(ImportArgs(e, lf));
        ASSERT_TRUE(want.json.is_object() && got.json.is_object()) << e.project << got.err;
        EXPECT_EQ(got.exit_code, 0) << e.project;
        EXPECT_EQ(got.json["result"], 0) << e.project << got.json["messages"];
        EXPECT_EQ(Comparable(got.json), Comparable(want.json)) << e.project;
        EXPECT_EQ(got.json["report"]["counts"], want.json["report"]["counts"]) << e.project;
        EXPECT_CLEAN_AUDIT(got.json);

        const auto verify = RunZvhost({"verify", "--json", lf});
        ASSERT_TRUE(verify.json.is_object()) << verify.err;
        EXPECT_EQ(verify.json["can_import"], true) << e.project;
    }
}

// One CR anywhere and the file is read by CR line ends, as before: its LF
// lines run together and the read fails where it did.
TEST(LineEnds, OneCRAnywhereKeepsTheCRRules) {
    const std::string original = std::string(VLM_EXAMPLES_DIR) + "/basic/basic.vlj";
    const std::string lf = WithoutCR(vlm_test::ReadFileBytes(original));
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a CR at the end", lf + "\r"},
        {"a CR LF line in the middle",
         lf.substr(0, lf.size() / 2) + "\r\n" + lf.substr(lf.size() / 2)},
    };
    for (const Case& c : cases) {
        vlm_test::TempFile file(c.bytes, "basic.vlj");
        const auto run = RunZvhost({"import", "--json", file.path()});
        ASSERT_TRUE(run.json.is_object()) << c.what << run.err;
        EXPECT_EQ(run.json["result"], 1) << c.what;
        EXPECT_EQ(run.json["messages"],
                  json::array({"Vlm_Parser::ReadStruct: Error reading project file."}))
            << c.what;
        EXPECT_EQ(run.exit_code, 1) << c.what;
        EXPECT_CLEAN_AUDIT(run.json);
    }
}

}  // namespace
