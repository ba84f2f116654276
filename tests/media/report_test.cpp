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

// Ends without a slash, so each path built from it adds its own.
const std::string kExamples = VLM_EXAMPLES_DIR;

// The counts of the report, made again from the rest of the document.
void ExpectCountsAgree(const json& doc) {
    // The document is const here, so nlohmann's operator[] cannot add a key that is absent;
    // looking one up is a precondition failure, not a null. Callers therefore assert that the run
    // gave a JSON object before they call this.
    const json& c = doc["report"]["counts"];
    // Kinds are tallied by name; asking for one the project lacks yields 0, so the comparisons
    // below also hold the report to a zero count.
    std::map<std::string, int> kinds;
    for (const json& item : doc["items"]) ++kinds[item["kind"].get<std::string>()];
    size_t layers = 0, effects = 0, keyframes = 0, markers = 0;
    for (const json& comp : doc["compositions"]) {
        for (const json& layer : comp["layers"]) {
            // Layers are summed over every composition, and keyframes are reached only through a
            // layer's effects.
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
    // Compared as whole arrays, so order and repeated messages matter too.
    EXPECT_EQ(doc["report"]["messages"], doc["messages"]);
    // One found entry for each footage item and one placeholder entry for each placeholder item: a
    // file missing from both lists, or entered twice, breaks a size.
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
    // Must stop the test on a wrong size, since entry 0 is read next.
    ASSERT_EQ(report["missing_effects"].size(), 1u) << report.dump(2);
    const json& missing = report["missing_effects"][0];
    EXPECT_EQ(missing["match_name"], "XVNT Missing Effect");
    EXPECT_EQ(missing["layer"], "a.avi");
    EXPECT_EQ(missing["made"], 1);
    // The composition is given by its item number, not by its place in the compositions array.
    EXPECT_EQ(missing["composition"], run.json["compositions"][0]["item"]);
    EXPECT_EQ(report["messages"], json::array({"Some effects are missing and cannot be applied."}));
    // Counts the effects that layers hold; the missing one is listed apart. 2 + 1 makes the three
    // that the next test finds missing when nothing is installed.
    EXPECT_EQ(report["counts"]["effects"], 2);
    EXPECT_TRUE(report["placeholders"].empty());
    ExpectCountsAgree(run.json);
}

// The same project as above, run without --media and --effects, so both its file and its effects
// go unmatched.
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
    // No --map or --media-root was given, so there is neither a mapped path nor a searched folder
    // to tell of.
    EXPECT_TRUE(p["mapped"].is_null());
    EXPECT_TRUE(p["roots"].empty());
    ExpectCountsAgree(run.json);
}

TEST(Report, AgreesWithTheProjectOfEveryExample) {
    for (const char* name : {"basic/basic.vlj", "every-kind/every-kind.vlj"}) {
        SCOPED_TRACE(name);
        const std::string file = kExamples + "/" + name;
        // Keeps the trailing slash: ".../basic/basic.vlj" gives ".../basic/", to which media.json
        // is added.
        const std::string dir = file.substr(0, file.rfind('/') + 1);
        const auto run = RunZvhost({"import", "--json", "--media", dir + "media.json", file});
        ASSERT_TRUE(run.json.is_object()) << run.err;
        ExpectCountsAgree(run.json);
        // An empty list would pass this loop; the count check above is what ties the list's size
        // to the footage items.
        for (const json& f : run.json["report"]["found"]) EXPECT_EQ(f["source"], "manifest");
    }
}

TEST(Report, AFailedRequestForAFileSaysSo) {
    // The host's call fails by a fault rule: the placeholder tells that, not "absent".
    const std::string dir = kExamples + "/basic/";
    // The media list is the one with which this project's single file is found, so the fault rule
    // alone accounts for the placeholder.
    const auto run = RunZvhost({"import", "--json", "--media", dir + "media.json", "--fail",
                                "Footage 4", dir + "basic.vlj"});
    ASSERT_TRUE(run.json.is_object()) << run.err;
    ASSERT_EQ(run.json["report"]["placeholders"].size(), 1u) << run.json["report"].dump(2);
    const json& p = run.json["report"]["placeholders"][0];
    EXPECT_EQ(p["path"], "C:\\Media\\beach.avi");
    EXPECT_EQ(p["reason"], "host_error");
}

// The report alone says what did not carry over; with --all it is the report
// that the readable view ends with (the messages listed, not counted), and a
// project that lost nothing says so.
TEST(Report, ReportOnlyPrintsWhatDidNotCarryOverAndWithAllWhatWasFound) {
    const std::string dir = kExamples + "/every-kind/";
    // Run without --media, so the project's files become placeholders; the exit code is still 0.
    const std::vector<std::string> base = {"import", "--report-only", dir + "every-kind.vlj"};
    const auto view = RunZvhost(base);
    EXPECT_EQ(view.exit_code, 0) << view.err;
    EXPECT_NE(view.out.find("report:"), std::string::npos) << view.out;
    EXPECT_NE(view.out.find("C:\\Media\\lost.avi: not_listed"), std::string::npos) << view.out;
    // The summary of items made and the composition listing belong to the full view and must not
    // leak into the report alone.
    EXPECT_EQ(view.out.find("made 16 items"), std::string::npos) << view.out;
    EXPECT_EQ(view.out.find("composition ["), std::string::npos) << view.out;

    // The searches for "report:\n" and the whole-text comparisons below would fail on CR LF.
    const auto strip = [](std::string text) {  // zvhost.exe ends its lines with CR LF
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return text;
    };
    for (const char* example : {"basic/basic", "every-kind/every-kind", "v6/effects_project"}) {
        SCOPED_TRACE(example);
        const std::string project = kExamples + "/" + example + ".vlj";
        const std::string media = project.substr(0, project.rfind('/')) + "/media.json";
        // No --effects for any example, so the v6 project, which wants some, gives the
        // missing-effects message.
        const auto full = RunZvhost({"import", "--media", media, project});
        const auto all = RunZvhost({"import", "--report-only", "--all", "--media", media, project});
        const auto lost = RunZvhost({"import", "--report-only", "--media", media, project});
        const std::string full_text = strip(full.out);
        const std::string all_text = strip(all.out);
        // Without the heading, find would give npos and the substr below would throw.
        ASSERT_NE(full_text.find("report:\n"), std::string::npos);
        ASSERT_NE(all_text.find("report:\n"), std::string::npos);
        // The same, but that the view shows its messages above and counts them.
        std::string report = full_text.substr(full_text.find("report:\n"));
        // Matches exactly one message. An example without messages has no such line and is
        // compared unaltered; one with two would need its own replacement here.
        const std::string counted = "  1 message shown (above)\n";
        if (report.find(counted) != std::string::npos) {
            report.replace(report.find(counted), counted.size(),
                           "  message: Some effects are missing and cannot be applied.\n");
        }
        // Compares from the heading to the end of the output, so neither form may print anything
        // after its report.
        EXPECT_EQ(all_text.substr(all_text.find("report:\n")), report);
        // Without --all the files found are left out, and with them the mention of the media list
        // as their source.
        EXPECT_EQ(strip(lost.out).find("(manifest)"), std::string::npos) << lost.out;
    }
    const auto basic = RunZvhost({"import", "--report-only", "--media",
                                  kExamples + "/basic/media.json", kExamples + "/basic/basic.vlj"});
    // The whole output is held, so the found file may appear only in the count, and the project
    // path is printed as it was passed.
    EXPECT_EQ(strip(basic.out),
              "zvhost import " + kExamples +
                  "/basic/basic.vlj\nresult 0 (success)\nreport:\n  found 1 of 1 file\n  nothing "
                  "was lost: every file was found\n");
    // An option that does not fit the command is refused with exit code 2 and a message on
    // standard error, not ignored; --report-only with verify, at the end, goes the same way.
    const auto stray = RunZvhost({"import", "--all", kExamples + "/basic/basic.vlj"});
    EXPECT_EQ(stray.exit_code, 2);
    EXPECT_NE(stray.err.find("--all goes with --report-only"), std::string::npos) << stray.err;

    const auto json_run = RunZvhost({"import", "--report-only", "--json", dir + "every-kind.vlj"});
    ASSERT_TRUE(json_run.json.is_object()) << json_run.err;
    // Exactly the three fields checked next and the report; a further key in this document fails
    // here.
    EXPECT_EQ(json_run.json.size(), 4u);
    EXPECT_EQ(json_run.json["format_version"], 1);
    // Files left as placeholders do not change the result: it is success beside the four below.
    EXPECT_EQ(json_run.json["result"], 0);
    EXPECT_EQ(json_run.json["result_name"], "success");
    EXPECT_EQ(json_run.json["report"]["placeholders"].size(), 4u);  // nothing listed

    const auto verify = RunZvhost({"verify", "--report-only", dir + "every-kind.vlj"});
    EXPECT_EQ(verify.exit_code, 2);
    EXPECT_NE(verify.err.find("--report-only is for import"), std::string::npos) << verify.err;
}

}  // namespace
