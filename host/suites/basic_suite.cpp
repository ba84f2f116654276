// The BasicSuite: suites by name and version, counted while held.
#include "state/host_state.h"

namespace zvh {
namespace {

// Hands out suite tables by name and version, and keeps a count for each pair held as well as a
// total over all pairs. Both counts go up only once a table has been found and down on release, so
// every successful acquire needs a release with the same name and version. A failed acquire leaves
// the counts as they were.
ZvErr ZVCALL AcquireSuite(const char* name, int32_t version, const void** suite) {
    HostState& h = Host();
    if (h.Enter(kBasicAcquire)) {
        if (suite != nullptr) *suite = nullptr;
        return kHostErrInjected;
    }
    if (suite == nullptr) return h.Violation(kBasicAcquire, "null out-address for the suite");
    *suite = nullptr;
    if (name == nullptr) return h.Violation(kBasicAcquire, "null suite name");
    if (h.phase == 1 && h.without_suites.count(name) != 0) return kHostErrMissingSuite;
    const void* table = h.SuiteByName(name, version);
    if (table == nullptr) return kHostErrMissingSuite;
    ++h.suites_held[{name, version}];
    ++h.held_suites;
    *suite = table;
    return kZvErrNone;
}

ZvErr ZVCALL ReleaseSuite(const char* name, int32_t version) {
    HostState& h = Host();
    // A failing release still releases: the caller has no second chance.
    const bool injected = h.Enter(kBasicRelease);
    if (name == nullptr) return h.Violation(kBasicRelease, "null suite name");
    const auto held = h.suites_held.find({name, version});
    // A pair stays in the map after its count falls to 0, so finding it is not enough: acquired
    // once and released twice, it is refused here the second time.
    if (held == h.suites_held.end() || held->second == 0) {
        return h.Violation(kBasicRelease,
                           std::string("\"") + name + "\" version " + std::to_string(version) +
                               " released but not held",
                           kHostErrBadState);
    }
    --held->second;
    --h.held_suites;
    return injected ? ZvErr{kHostErrInjected} : ZvErr{kZvErrNone};
}

const ZvBasicSuite kBasic = {AcquireSuite, ReleaseSuite};

}  // namespace

const ZvBasicSuite* BasicSuiteTable() { return &kBasic; }

}  // namespace zvh
