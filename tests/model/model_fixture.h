// One substitute host for one test: the plug-in's start-up (for its message
// table), a suite set in the callback phase, an importer that loads a project
// text, and at the end the host's document for the audit and the messages.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "format/file_types.h"
#include "format/stream_cursor.h"
#include "host_fixture.h"
#include "model/vlm_importer5.h"
#include "services/suite_set.h"

namespace model_test {

class ModelHost {
public:
    explicit ModelHost(const nlohmann::json& config = nlohmann::json::object());
    ~ModelHost();

    // A fresh version-5 importer (the previous one is destroyed).
    vlm::Vlm_Importer5& NewImporter(uint32_t platform = vlm::kPlatformWindows);
    // A fresh importer that has loaded `text`; the result is in result().
    vlm::Vlm_Importer5& Load(const std::string& text, uint32_t platform = vlm::kPlatformWindows);
    ZvErr result() const { return result_; }
    const vlm::SuiteSet& suites() const { return *suites_; }

    // Destroys the importer, releases the suites, shuts the plug-in down and
    // gives the host's document.
    nlohmann::json Finish();

private:
    vlm_test::HostFixture host_;
    std::unique_ptr<vlm::SuiteSet> suites_;
    std::unique_ptr<vlm::Vlm_Importer5> importer_;
    std::string text_;
    ZvErr result_ = 0;
    bool finished_ = false;
};

// A cursor over a text.
inline vlm::StreamCursor CursorOver(const std::string& text) {
    vlm::StreamCursor cursor;
    cursor.data = reinterpret_cast<const uint8_t*>(text.data());
    cursor.pos = 0;
    cursor.size = static_cast<int32_t>(text.size());
    return cursor;
}

std::vector<std::string> Messages(const nlohmann::json& doc);
std::vector<std::string> Reports(const nlohmann::json& doc);

}  // namespace model_test
