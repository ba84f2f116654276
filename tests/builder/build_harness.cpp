/*
 * Drives one import from a started host to the JSON document that the host leaves, and gives tests
 * the means to read that document. A test calls Start, fills the fake importer, calls Build and
 * then Finish, and passes the document to the lookup functions. Those return references or
 * pointers into it, so the document must be kept in a variable while they are in use. The rest
 * turns case descriptions into test names and makes markers.
 */
#include "build_harness.h"

#include <cctype>
#include <cstring>

#include "zv_substitute.h"

namespace vlm_test {

void BuildTest::Start(const json& config, uint32_t platform) {
    ASSERT_EQ(host_.Start(config), 0);
    suites_ = std::make_unique<vlm::SuiteSet>(ZVSUB_BasicSuite());
    imp_ = std::make_unique<FakeImporter>(suites_.get(), platform);
}

int32_t BuildTest::Build(const char* name) {
    int32_t err = imp_->NewCompAndMasterFolder(name, host_.target());
    // The master folder exists only once the first step has succeeded.
    if (err == kOk) err = imp_->AddFootageToPWp(imp_->master_folder(), &imp_->items());
    if (err == kOk) err = imp_->ConvertTrackClipsToLayers();
    if (err == kOk) err = imp_->AddTimelineMarkersToComp();
    if (err == kOk) err = imp_->FinishImport();
    return err;
}

json BuildTest::Finish() {
    // Taken down in reverse order of Start: the importer was given a bare pointer to the suites,
    // and the suites came from the running host. After this imp() has nothing to refer to.
    imp_.reset();
    suites_.reset();
    host_.Shutdown();
    return host_.Document();
}

json Medium(const std::string& path, int width, int height, json pixel_aspect, json duration,
            int flags) {
    return json{{"path", path},         {"width", width},
                {"height", height},     {"pixel_aspect", pixel_aspect},
                {"duration", duration}, {"flags", flags}};
}

const json& Comp(const json& doc) { return doc.at("compositions").at(0); }
const json& Layers(const json& doc) { return Comp(doc).at("layers"); }

const json* LayerMade(const json& doc, int made) {
    for (const json& layer : Layers(doc)) {
        if (layer.at("made") == made) return &layer;
    }
    return nullptr;
}

std::vector<json> ItemsOfKind(const json& doc, const std::string& kind) {
    std::vector<json> out;
    for (const json& item : doc.at("items")) {
        if (item.at("kind") == kind) out.push_back(item);
    }
    return out;
}

const json* ItemNamed(const json& doc, const std::string& name) {
    for (const json& item : doc.at("items")) {
        if (item.at("name") == name) return &item;
    }
    return nullptr;
}

::testing::AssertionResult SameInstant(const json& time, int64_t v, int64_t s) {
    const int64_t value = time.at("value").get<int64_t>();
    const int64_t scale = time.at("scale").get<int64_t>();
    // Cross-multiplied to stay in whole numbers: 930/30 equals 31/1 because 930 * 1 == 31 * 30.
    // The scale is checked first, as 0/0 would otherwise equal every time.
    if (scale != 0 && value * s == v * scale) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << time.dump() << " is not " << v << "/" << s;
}

std::string CaseName(const std::string& description) {
    std::string name;
    bool gap = false;
    for (size_t i = 0; i < description.size(); ++i) {
        // isalnum is undefined for negative values, which a plain char can have.
        const unsigned char ch = static_cast<unsigned char>(description[i]);
        if (std::isalnum(ch)) {
            if (gap && !name.empty()) name += '_';
            gap = false;
            name += static_cast<char>(ch);
        } else if (ch == '-' && i + 1 < description.size() &&
                   std::isdigit(static_cast<unsigned char>(description[i + 1]))) {
            // Writes the separator itself and clears the gap, so "rate -30" gives "rate_minus30"
            // with one underscore.
            if (!name.empty()) name += '_';
            gap = false;
            name += "minus";
        } else {
            // Only remembered here and written before the next letter or digit, so a name never
            // ends in '_'.
            gap = true;
        }
    }
    return name.empty() ? "case" : name;
}

vlm::VlmMarker Marker(int32_t value, uint32_t scale, const char* text1) {
    vlm::VlmMarker marker;
    marker.time_value = value;
    marker.time_scale = scale;
    // Copies at most one byte less than the field holds and leaves the last byte as the marker was
    // made.
    std::strncpy(marker.text(1), text1, vlm::kMarkerText1Size - 1);
    return marker;
}

}  // namespace vlm_test
