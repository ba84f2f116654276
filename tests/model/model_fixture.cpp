/*
 * Gives a test one complete plug-in session on the substitute host. The constructor starts the
 * plug-in and only then takes the suites; Load parses a text with a new importer and keeps the
 * result code; Finish takes everything down and returns the host's document. The destructor calls
 * Finish if the test did not, and finished_ keeps that from happening twice.
 */
#include "model_fixture.h"

#include <gtest/gtest.h>

#include "zv_substitute.h"

namespace model_test {

ModelHost::ModelHost(const nlohmann::json& config) {
    EXPECT_EQ(host_.Start(config, false), 0);
    ZVSUB_SetPhase(kZvSubPhaseCallback);
    suites_ = std::make_unique<vlm::SuiteSet>(ZVSUB_BasicSuite());
}

ModelHost::~ModelHost() {
    if (!finished_) (void)Finish();
}

vlm::Vlm_Importer5& ModelHost::NewImporter(uint32_t platform) {
    // Destroying the old importer first keeps two from being alive at once; a plain assignment
    // would build the new one before the old one went.
    importer_.reset();
    importer_ = std::make_unique<vlm::Vlm_Importer5>(suites_.get(), platform);
    return *importer_;
}

vlm::Vlm_Importer5& ModelHost::Load(const std::string& text, uint32_t platform) {
    vlm::Vlm_Importer5& importer = NewImporter(platform);
    // The cursor holds a bare pointer to the characters, so it is laid over the member copy, which
    // outlives the caller's argument.
    text_ = text;
    vlm::StreamCursor cursor = CursorOver(text_);
    result_ = importer.LoadProject(cursor);
    return importer;
}

nlohmann::json ModelHost::Finish() {
    finished_ = true;
    // The importer holds a raw pointer to the suite set, so it goes first, and the suites go
    // before the host shuts down.
    importer_.reset();
    suites_.reset();
    (void)host_.Shutdown();
    return host_.Document();
}

// A document without the key gives an empty list, so a test can compare the result directly
// without asking whether anything was logged.
static std::vector<std::string> Strings(const nlohmann::json& doc, const char* key) {
    std::vector<std::string> out;
    if (doc.contains(key)) {
        for (const auto& m : doc[key]) out.push_back(m.get<std::string>());
    }
    return out;
}

std::vector<std::string> Messages(const nlohmann::json& doc) { return Strings(doc, "messages"); }
std::vector<std::string> Reports(const nlohmann::json& doc) {
    return Strings(doc, "verification_reports");
}

}  // namespace model_test
