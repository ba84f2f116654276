// The plug-in started in-process against a fresh substitute host, with the
// suites of one callback held, for tests that call the effects operations
// directly; and whole version-6 imports.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "filter_sections.h"
#include "host_fixture.h"
#include "project_builder.h"
#include "services/suite_set.h"

namespace vlm_test {

class EffectsHost {
public:
    explicit EffectsHost(const nlohmann::json& config = nlohmann::json::object());
    ~EffectsHost();
    const vlm::SuiteSet& suites() const { return *suites_; }
    // Releases the suites, shuts down and gives the host document.
    nlohmann::json Finish();

private:
    HostFixture fixture_;
    std::unique_ptr<vlm::SuiteSet> suites_;
    bool finished_ = false;
};

// The messages of a document as strings.
std::vector<std::string> Messages(const nlohmann::json& doc);
// How many messages are exactly `text`.
int CountMessage(const nlohmann::json& doc, const std::string& text);

// A version-6 project with one video clip (clip 10 of file 1, "C:\\Media\\a.avi")
// on track 1, from 0 to 300 in timebase 30, and the effect-naming files 3
// ("Plugin Gaussian Blur"), 4 ("Plugin Tint") and 5 ("Plugin Missing Effect").
vljw::ProjectBuilder BaseProject6(const std::string& platform = "PWIN");

// The media manifest that lists the clip's file.
nlohmann::json MediaFor6();

// Imports the text in-process with the config; the host document.
HostRun Import6(const std::string& text, const nlohmann::json& config);

}  // namespace vlm_test

namespace vlm_test {

// The filters of the example project's clip: a blur with two keyframe
// entries (F, C, L, I, and a T whose host type does not match the catalog),
// a filter that is no host effect, a tint (D, P), and an effect that is not
// installed.
std::vector<vljw::HostEffectFilter> ExampleFilters6();
std::string ExampleProject6();
// The catalog that the example's effects are checked against.
nlohmann::json ExampleEffects6();

}  // namespace vlm_test
