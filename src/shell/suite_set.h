// The host suites of one call, acquired in a fixed order and released in the
// same order when the set goes out of scope.
#pragma once

#include "abi/zv_suites.h"

namespace vlm {

// Thrown by a failed acquisition; the guard of the entry point or callback
// turns it into its result.
struct ThrownError {
    ZvErr code;
};

class SuiteSet {
public:
    // Acquires every suite or throws ThrownError{13} after releasing what it got.
    explicit SuiteSet(const ZvBasicSuite* basic);
    ~SuiteSet();
    SuiteSet(const SuiteSet&) = delete;
    SuiteSet& operator=(const SuiteSet&) = delete;

    const ZvStringSuite1* string = nullptr;
    const ZvRegisterSuite1* register_ = nullptr;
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
    const ZvBasicSuite* basic = nullptr;

private:
    void Release();
};

}  // namespace vlm
