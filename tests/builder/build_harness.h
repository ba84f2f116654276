// Runs the build steps of one import with a FakeImporter against the
// in-process substitute host, and reads what they left in the host project.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "audit_expect.h"
#include "fake_importer.h"
#include "format/file_types.h"
#include "host_fixture.h"
#include "services/suite_set.h"

namespace vlm_test {

using nlohmann::json;

class BuildTest : public ::testing::Test {
protected:
    // A fresh host (config: the keys of ZVSUB_Reset), the plug-in started,
    // suites acquired for the callback, an empty fake project.
    void Start(const json& config = json::object(), uint32_t platform = vlm::kPlatformWindows);
    // The import's steps in their order, each only after the one before
    // succeeded: composition and folder, footage, layers, timeline markers,
    // finish. Returns the first error.
    int32_t Build(const char* name = "project.vlj");
    // Releases importer and suites, shuts the plug-in down and gives the
    // host's document.
    json Finish();

    FakeImporter& imp() { return *imp_; }
    ZvItem target() const { return host_.target(); }

    HostFixture host_;
    std::unique_ptr<vlm::SuiteSet> suites_;
    std::unique_ptr<FakeImporter> imp_;
};

// One medium of the host's manifest.
json Medium(const std::string& path, int width, int height, json pixel_aspect = {1, 1},
            json duration = {600, 30}, int flags = 0);

// The first composition, its layers top first, the items of a kind.
const json& Comp(const json& doc);
const json& Layers(const json& doc);
const json* LayerMade(const json& doc, int made);  // null when there is none
std::vector<json> ItemsOfKind(const json& doc, const std::string& kind);
const json* ItemNamed(const json& doc, const std::string& name);

// value / scale of a JSON time equals v / s exactly.
::testing::AssertionResult SameInstant(const json& time, int64_t v, int64_t s);

vlm::VlmMarker Marker(int32_t value, uint32_t scale, const char* text1 = "");

constexpr int32_t kOk = 0;

// A case's description as a test name: letters and digits, every other run of
// characters one '_', a minus sign before a digit "minus".
std::string CaseName(const std::string& description);

// Names the cases of a value-parameterised suite by `Describe(case)`, which
// lookup finds beside the case's type.
struct DescribedName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return CaseName(Describe(info.param));
    }
};

}  // namespace vlm_test
