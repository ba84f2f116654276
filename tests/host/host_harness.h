// Direct access to the substitute host for its own tests: a fresh host in the
// callback phase with every suite at hand, and readers of its document.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "zv_substitute.h"

namespace host_test {

// Host error codes as the host documents them.
enum : int32_t {
    kBadArgument = 0x5A01,
    kBadHandle = 0x5A02,
    kWrongKind = 0x5A03,
    kBadState = 0x5A04,
    kInjected = 0x5A05,
    kNotFound = 0x5A06,
    kCannotImport = 0x5A07,
    kIo = 0x5A08,
    // The values are set one by one and skip 0x5A09 and 0x5A0C, so a name added in between must
    // not shift the ones after it.
    kTimeRange = 0x5A0A,
    kVersion = 0x5A0B,
    kMissingSuite = 0x5A0D
};

// Tells the six codes listed here from the host's own, which start at 0x5A01: -39 passes, while
// kBadHandle, 23042, does not.
inline bool IsPluginCode(int32_t code) {
    return code == 0 || code == 1 || code == 3 || code == 4 || code == 13 || code == -39;
}

// The ZVSUB_ calls take no host argument, so building a second Harness resets the host that the
// first one uses. There is no destructor: the suites stay acquired unless a test calls
// ReleaseSuites.
class Harness {
public:
    explicit Harness(const nlohmann::json& config = nlohmann::json::object(),
                     int32_t phase = kZvSubPhaseCallback) {
        const std::string text = config.dump();
        EXPECT_EQ(ZVSUB_Reset(text.c_str()), 0) << ZVSUB_LastError();
        ZVSUB_SetPhase(phase);
        basic = ZVSUB_BasicSuite();
        id = ZVSUB_PluginId();
        Get(kZvStringSuite, kZvStringSuiteVersion, &string);
        Get(kZvRegisterSuite, kZvRegisterSuiteVersion, &reg);
        Get(kZvMemorySuite, kZvMemorySuiteVersion, &memory);
        Get(kZvFileImportSuite, kZvFileImportSuiteVersion, &file_import);
        Get(kZvUtilitySuite, kZvUtilitySuiteVersion, &utility);
        Get(kZvCompSuite, kZvCompSuiteVersion, &comp);
        Get(kZvItemSuite, kZvItemSuiteVersion, &item);
        Get(kZvFootageSuite, kZvFootageSuiteVersion, &footage);
        Get(kZvLayerSuite, kZvLayerSuiteVersion, &layer);
        Get(kZvStreamSuite, kZvStreamSuiteVersion, &stream);
        Get(kZvKeyframeSuite, kZvKeyframeSuiteVersion, &keyframe);
        Get(kZvEffectSuite, kZvEffectSuiteVersion, &effect);
    }

    // Gives the suites back, so that a test sees only what it held itself.
    void ReleaseSuites() {
        // Names and versions pair by index, and a version follows the number in the member's type,
        // such as 4 for ZvCompSuite4. A suite added to the constructor needs an entry in both
        // lists and a higher loop count. The members keep their pointers, so a test must not go on
        // using the suites after this.
        const char* names[] = {kZvStringSuite,     kZvRegisterSuite, kZvMemorySuite,
                               kZvFileImportSuite, kZvUtilitySuite,  kZvCompSuite,
                               kZvItemSuite,       kZvFootageSuite,  kZvLayerSuite,
                               kZvStreamSuite,     kZvKeyframeSuite, kZvEffectSuite};
        const int32_t versions[] = {1, 1, 1, 1, 3, 4, 3, 3, 5, 4, 1, 1};
        for (int i = 0; i < 12; ++i) basic->ReleaseSuite(names[i], versions[i]);
    }

    // Parses the host's document anew on each call, so a result is a snapshot that later host
    // calls do not change.
    nlohmann::json Doc() const { return nlohmann::json::parse(ZVSUB_DocumentJson()); }
    nlohmann::json Violations() const { return Doc()["violations"]; }
    size_t ViolationCount() const { return Doc()["violations"].size(); }
    std::string LastViolation() const {
        const nlohmann::json v = Violations();
        return v.empty() ? std::string() : v.back().get<std::string>();
    }
    // A key that the audit lacks reads as null, on which get throws, so a misspelt key fails the
    // test instead of passing for 0.
    int64_t Audit(const char* key) const { return Doc()["audit"][key].get<int64_t>(); }

    // A composition of 640 x 480, 10 s at 30 fps, in the target folder.
    ZvComp MakeComp(ZvItem* folder_out = nullptr) {
        ZvItem folder = ZVSUB_CreateTargetFolder();
        if (folder_out != nullptr) *folder_out = folder;
        const ZvRatio pa{1, 1};
        const ZvRatio fps{30, 1};
        const ZvTime duration{300, 30};
        // Stays null when the creation fails: EXPECT_EQ records the failure but does not return,
        // so the caller gets the null.
        ZvComp c = nullptr;
        EXPECT_EQ(comp->CreateComp(folder, "Comp", 640, 480, &pa, &duration, &fps, &c), 0);
        return c;
    }
    ZvLayer MakeSolid(ZvComp c, const char* name = "Solid") {
        const ZvColor color{1, 0.5, 0.25, 0};
        ZvLayer l = nullptr;
        EXPECT_EQ(comp->CreateSolidLayer(name, 100, 50, &color, c, &l), 0);
        return l;
    }
    ZvCompRef Ref(ZvComp c) {
        ZvCompRef r = nullptr;
        EXPECT_EQ(comp->GetCompReference(c, &r), 0);
        return r;
    }

    const ZvBasicSuite* basic = nullptr;
    ZvPluginId id = 0;
    const ZvStringSuite1* string = nullptr;
    const ZvRegisterSuite1* reg = nullptr;
    const ZvMemorySuite1* memory = nullptr;
    const ZvFileImportSuite1* file_import = nullptr;
    const ZvUtilitySuite3* utility = nullptr;
    const ZvCompSuite4* comp = nullptr;
    const ZvItemSuite3* item = nullptr;
    const ZvFootageSuite3* footage = nullptr;
    const ZvLayerSuite5* layer = nullptr;
    const ZvStreamSuite4* stream = nullptr;
    const ZvKeyframeSuite1* keyframe = nullptr;
    const ZvEffectSuite1* effect = nullptr;

private:
    // AcquireSuite gives an untyped pointer, so the compiler cannot check that S belongs to the
    // name and version. ASSERT_NE needs a function that returns void, and it leaves only Get: the
    // constructor goes on to the next suite.
    template <typename S>
    void Get(const char* name, int32_t version, const S** out) {
        const void* suite = nullptr;
        EXPECT_EQ(basic->AcquireSuite(name, version, &suite), 0) << name;
        *out = static_cast<const S*>(suite);
        ASSERT_NE(*out, nullptr) << name;
    }
};

// A handle value that the host never gave.
template <typename H>
H Bogus(uintptr_t value = 0x12345678) {
    // The value is only a bit pattern to hand to the host; a test must not dereference it.
    return reinterpret_cast<H>(value);
}

}  // namespace host_test
