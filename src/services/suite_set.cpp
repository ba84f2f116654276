// Acquisition and release of the host suites of one call.
#include "services/suite_set.h"

#include <cstddef>

#include "zelvane/zelvcore1.h"
#include "services/lead_byte.h"
#include "services/module_state.h"

namespace vlm {
namespace {

// Fills the pointers of a SuiteSet through the host's basic suite and hands them back. The
// constructor either leaves all the suites acquired or throws with none held; the destructor runs
// the same Release as the failure paths. A null field means not held, which lets Release work on a
// partly filled set. The lead-byte table is separate from the suites and is filled on the first
// question asked of it.
const char kCannotAcquire[] = "Cannot acquire a required suite.";

// Fetches one suite into `field`; only the pointer it leaves tells whether the
// suite is there.
template <typename Suite>
bool Acquire(const ZvBasicSuite* basic, const char* name, int32_t version, const Suite*& field) {
    const void* suite = nullptr;
    // Suite starts out null, so a basic suite without an AcquireSuite entry gives the same result
    // as an absent suite.
    if (basic->AcquireSuite) (void)basic->AcquireSuite(name, version, &suite);
    field = static_cast<const Suite*>(suite);
    return field != nullptr;
}

// Clearing the field makes a second release of the same suite do nothing.
template <typename Suite>
void ReleaseOne(const ZvBasicSuite* basic, const char* name, int32_t version, const Suite*& field) {
    if (!field) return;
    if (basic && basic->ReleaseSuite) (void)basic->ReleaseSuite(name, version);
    field = nullptr;
}

}  // namespace

SuiteSet::SuiteSet(const ZvBasicSuite* basic_suite) : basic(basic_suite) {
    if (!basic) {
        U_Beep();
        // A constructor that throws gets no destructor call, so each failure path must release by
        // hand before its throw.
        Release();
        throw ThrownError{kZvErrMissingSuite};
    }
    // The utility suite comes first: it is how the others' absence is told.
    if (!Acquire(basic, kZvUtilitySuite, kZvUtilitySuiteVersion, utility)) {
        U_Beep();
        Release();
        throw ThrownError{kZvErrMissingSuite};
    }
    // The chain stops at the first absent suite and the later fields stay null: without the memory
    // suite, only utility, string, register_ and file_import are held.
    const bool all = Acquire(basic, kZvStringSuite, kZvStringSuiteVersion, string) &&
                     Acquire(basic, kZvRegisterSuite, kZvRegisterSuiteVersion, register_) &&
                     Acquire(basic, kZvFileImportSuite, kZvFileImportSuiteVersion, file_import) &&
                     Acquire(basic, kZvMemorySuite, kZvMemorySuiteVersion, memory) &&
                     Acquire(basic, kZvCompSuite, kZvCompSuiteVersion, comp) &&
                     Acquire(basic, kZvItemSuite, kZvItemSuiteVersion, item) &&
                     Acquire(basic, kZvFootageSuite, kZvFootageSuiteVersion, footage) &&
                     Acquire(basic, kZvLayerSuite, kZvLayerSuiteVersion, layer) &&
                     Acquire(basic, kZvStreamSuite, kZvStreamSuiteVersion, stream) &&
                     Acquire(basic, kZvKeyframeSuite, kZvKeyframeSuiteVersion, keyframe) &&
                     Acquire(basic, kZvEffectSuite, kZvEffectSuiteVersion, effect);
    // The message has to go out before Release, which sets utility to null.
    if (!all) {
        (void)utility->ReportMessage(Module().plugin_id, kCannotAcquire);
        Release();
        throw ThrownError{kZvErrMissingSuite};
    }
}

SuiteSet::~SuiteSet() { Release(); }

void SuiteSet::LearnLeadBytes() const {
    bool any = false;
    // An int counter, because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int byte = 0; byte < 256; ++byte) {
        const bool lead = vlm::IsLeadByte(static_cast<uint8_t>(byte));
        lead_[byte] = lead ? 1 : 0;
        any = any || lead;
    }
    any_lead_ = any;
    // Set last, once the table and any_lead_ are both filled.
    lead_known_ = true;
}

// In field order, whatever order they were acquired in.
void SuiteSet::Release() {
    ReleaseOne(basic, kZvStringSuite, kZvStringSuiteVersion, string);
    ReleaseOne(basic, kZvRegisterSuite, kZvRegisterSuiteVersion, register_);
    ReleaseOne(basic, kZvMemorySuite, kZvMemorySuiteVersion, memory);
    ReleaseOne(basic, kZvFileImportSuite, kZvFileImportSuiteVersion, file_import);
    ReleaseOne(basic, kZvUtilitySuite, kZvUtilitySuiteVersion, utility);
    ReleaseOne(basic, kZvCompSuite, kZvCompSuiteVersion, comp);
    ReleaseOne(basic, kZvItemSuite, kZvItemSuiteVersion, item);
    ReleaseOne(basic, kZvFootageSuite, kZvFootageSuiteVersion, footage);
    ReleaseOne(basic, kZvLayerSuite, kZvLayerSuiteVersion, layer);
    ReleaseOne(basic, kZvStreamSuite, kZvStreamSuiteVersion, stream);
    ReleaseOne(basic, kZvKeyframeSuite, kZvKeyframeSuiteVersion, keyframe);
    ReleaseOne(basic, kZvEffectSuite, kZvEffectSuiteVersion, effect);
}

}  // namespace vlm
