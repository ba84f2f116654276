// The host suites of one call, acquired in a fixed order and released in the
// same order when the set goes out of scope.
#pragma once

#include <cstdint>

#include "zelvane/zv_suites.h"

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

    // The lead-byte test of the ANSI code page, asked of the system once per
    // byte value for the whole set (on the first question), not once per
    // search: the code page does not change within one call.
    bool IsLeadByte(uint8_t byte) const {
        if (!lead_known_) LearnLeadBytes();
        return lead_[byte] != 0;
    }
    // False when the code page has no lead bytes at all (a single-byte one).
    bool HasLeadBytes() const {
        if (!lead_known_) LearnLeadBytes();
        return any_lead_;
    }

private:
    void Release();
    void LearnLeadBytes() const;

    mutable bool lead_known_ = false;
    mutable bool any_lead_ = false;
    mutable uint8_t lead_[256] = {};
};

}  // namespace vlm
