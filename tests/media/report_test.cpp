// The report of what did not carry over: placeholders with where their files
// were looked for, effects that are not installed, the messages, and counts
// that agree with the project the import made.
#include <algorithm>
#include <map>

#include "audit_expect.h"
#include "media_support.h"
#include "zvhost_runner.h"

namespace {

using nlohmann::json;
using vlm_test::RunZvhost;

const std::string kExamples = VLM_EXAMPLES_DIR;

// The counts of the report, made again from the rest of the document.
void ExpectCountsAgree(const json& doc) {
    const json& c = doc["report"]["counts"];
    std::map<std::string, int> kinds;
    for (const json& item : doc["items"]) ++kinds[item["kind"].get<std::string>()];
    size_t layers = 0, effects = 0, keyframes = 0, markers = 0;
    for (const json& comp : doc["compositions"]) {
        for (const json& layer : comp["layers"]) {
            ++layers;
            markers += layer["markers"].size();
            effects += layer["effects"].size();
            for (const json& e : layer["effects"]) keyframes += e["keyframes"].size();
        }
    }
    EXPECT_EQ(c["items"], doc["items"].size());
    EXPECT_EQ(c["folders"], kinds["folder"]);
    EXPECT_EQ(c["footage"], kinds["footage"]);
    EXPECT_EQ(c["placeholders"], kinds["placeholder"]);
    EXPECT_EQ(c["solids"], kinds["solid"]);
    EXPECT_EQ(c["compositions"], kinds["composition"]);
    EXPECT_EQ(c["layers"], layers);
    EXPECT_EQ(c["effects"], effects);
    EXPECT_EQ(c["keyframes"], keyframes);
    EXPECT_EQ(c["markers"], markers);
    EXPECT_EQ(doc["report"]["messages"], doc["messages"]);
    EXPECT_EQ(doc["report"]["found"].size(), static_cast<size_t>(kinds["footage"]));
    EXPECT_EQ(doc["report"]["placeholders"].size(), static_cast<size_t>(kinds["placeholder"]));
}

TEST(Report, NamesTheEffectsThatAreNotInstalled) {
    const std::string dir = kExamples + "/v6/";
    const auto run = RunZvhost({"import", "--json", "--media", dir + "media.json", "--effects",
                                dir + "effects.json", dir + "effects_project.vlj"});
    ASSERT_TRUE(run.json.is_object()) << run.err;
    EXPECT_CLEAN_AUDIT(run.json);
    const json& report = run.json["report"];
    ASSERT_EQ(report["missing_effects"].size(), 1u) << report.dump(2);
    const json& missing = report["missing_effects"][0];
    EXPECT_EQ(missing["match_name"], "XVNT Missing Effect");
    EXPECT_EQ(missing["layer"], "a.avi");
    EXPECT_EQ(missing["made"], 1);
    EXPECT_EQ(missing["composition"], run.json["compositions"][0]["item"]);
    EXPECT_EQ(report["messages"], json::array({"Some effects are missing and cannot be applied."}));
    EXPECT_EQ(report["counts"]["effects"], 2);
    EXPECT_TRUE(report["placeholders"].empty());
    ExpectCountsAgree(run.json);
}

TEST(Report, WithNothingInstalledCountsTheWantedEffectsAndTheUnlistedFile) {
    const std::string dir = kExamples + "/v6/";
    const auto run = RunZvhost({"import", "--json", dir + "effects_project.vlj"});
    ASSERT_TRUE(run.json.is_object()) << run.err;
    const json& report = run.json["report"];
    // Three host-effect filters; with no effect installed the plug-in
    // compares no name, so the host knows that, not which.
    ASSERT_EQ(report["missing_effects"].size(), 3u) << report.dump(2);
    for (const json& m : report["missing_effects"]) {
        EXPECT_TRUE(m["match_name"].is_null());
        EXPECT_EQ(m["layer"], "a.avi");
    }
    ASSERT_EQ(report["placeholders"].size(), 1u);
    const json& p = report["placeholders"][0];
    EXPECT_EQ(p["path"], "C:\\Media\\a.avi");
    EXPECT_EQ(p["reason"], "not_listed");
    EXPECT_TRUE(p["mapped"].is_null());
    EXPECT_TRUE(p["roots"].empty());
    ExpectCountsAgree(run.json);
}

TEST(Report, AgreesWithTheProjectOfEveryExample) {
    for (const char* name : {"basic/basic.vlj", "every-kind/every-kind.vlj"}) {
        SCOPED_TRACE(name);
        const std::string file = kExamples + "/" + name;
        const std::string dir = file.substr(0, file.rfind('/') + 1);
        const auto run = RunZvhost({"import", "--json", "--media", dir + "media.json", file});
        ASSERT_TRUE(run.json.is_object()) << run.err;
        ExpectCountsAgree(run.json);
        for (const json& f : run.json["report"]["found"]) EXPECT_EQ(f["source"], "manifest");
    }
}

TEST(Report, AFailedRequestForAFileSaysSo) {
    // The host's call fails by a fault rule: the placeholder tells that, not "absent".
    const std::string dir = kExamples + "/basic/";
    const auto run = RunZvhost({"import", "--json", "--media", dir + "media.json", "--fail",
                                "Footage 4", dir + "basic.vlj"});
    ASSERT_TRUE(run.json.is_object()) << run.err;
    ASSERT_EQ(run.json["report"]["placeholders"].size(), 1u) << run.json["report"].dump(2);
    const json& p = run.json["report"]["placeholders"][0];
    EXPECT_EQ(p["path"], "C:\\Media\\beach.avi");
    EXPECT_EQ(p["reason"], "host_error");
}

TEST(Report, ReportOnlyPrintsTheReportAlone) {
    const std::string dir = kExamples + "/every-kind/";
    const std::vector<std::string> base = {"import", "--report-only", dir + "every-kind.vlj"};
    const auto view = RunZvhost(base);
    EXPECT_EQ(view.exit_code, 0) << view.err;
    EXPECT_NE(view.out.find("report:"), std::string::npos) << view.out;
    EXPECT_NE(view.out.find("C:\\Media\\lost.avi: not_listed"), std::string::npos) << view.out;
    EXPECT_NE(view.out.find("made 16 items"), std::string::npos) << view.out;
    EXPECT_EQ(view.out.find("composition ["), std::string::npos) << view.out;

    const auto json_run = RunZvhost({"import", "--report-only", "--json", dir + "every-kind.vlj"});
    ASSERT_TRUE(json_run.json.is_object()) << json_run.err;
    EXPECT_EQ(json_run.json.size(), 4u);
    EXPECT_EQ(json_run.json["format_version"], 1);
    EXPECT_EQ(json_run.json["result"], 0);
    EXPECT_EQ(json_run.json["result_name"], "success");
    EXPECT_EQ(json_run.json["report"]["placeholders"].size(), 4u);  // nothing listed

    // And the full readable view ends with it.
    const auto full = RunZvhost({"import", "--media", dir + "media.json", dir + "every-kind.vlj"});
    std::string text = full.out;  // zvhost.exe ends its lines with CR LF
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    EXPECT_NE(text.find("report:\n  found 3 of 4 files"), std::string::npos) << full.out;

    const auto verify = RunZvhost({"verify", "--report-only", dir + "every-kind.vlj"});
    EXPECT_EQ(verify.exit_code, 2);
    EXPECT_NE(verify.err.find("--report-only is for import"), std::string::npos) << verify.err;
}

}  // namespace
