// The suite set against a recording BasicSuite: the order in which suites are
// acquired and released, and what a missing suite does.
#include "services/suite_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "host_fixture.h"
#include "services/guard.h"
#include "services/module_state.h"

namespace {

using vlm::SuiteSet;
using vlm::ThrownError;

// What the fake host saw, in the order of the calls, together with the one input that steers it,
// the list of missing suites.
struct Recorder {
    std::vector<std::string> acquired;
    std::vector<std::string> released;
    std::vector<std::string> messages;
    std::vector<std::string> missing;  // names answered with null
};
// The fakes are plain functions with no argument for a context, so they find the recorder here. It
// belongs to the running fixture and is null outside SuiteSetTest, and the fakes do not check for
// that.
Recorder* g_recorder = nullptr;

ZvErr ZVCALL RecordMessage(ZvPluginId, const char* text) {
    // A std::string must not be built from a null pointer, so a null text is recorded as a word
    // that a comparison will show.
    g_recorder->messages.push_back(text ? text : "(null)");
    return 0;
}

// Every suite but the utility suite is an opaque block: the set only stores it.
ZvUtilitySuite3 g_utility = {&RecordMessage, nullptr, nullptr, nullptr, nullptr};
unsigned char g_other_suite[512] = {};

ZvErr ZVCALL FakeAcquire(const char* name, int32_t version, const void** suite) {
    const std::string key = std::string(name) + " " + std::to_string(version);
    // Recorded before the answer is decided, so a refused suite also counts as tried.
    g_recorder->acquired.push_back(key);
    const auto& missing = g_recorder->missing;
    // Only the name is compared. Entries in the missing list therefore carry no version number.
    if (std::find(missing.begin(), missing.end(), name) != missing.end()) {
        *suite = nullptr;
        // The set does not pass this code on: the tests below expect 13 whenever a suite is
        // refused.
        return 0x5A0D;
    }
    *suite = (std::string(name) == kZvUtilitySuite) ? static_cast<const void*>(&g_utility)
                                                    : static_cast<const void*>(g_other_suite);
    return 0;
}

ZvErr ZVCALL FakeRelease(const char* name, int32_t version) {
    g_recorder->released.push_back(std::string(name) + " " + std::to_string(version));
    return 0;
}

const ZvBasicSuite kFakeBasic = {&FakeAcquire, &FakeRelease};

// The utility suite comes first because it shows the message when any later suite is missing.
const std::vector<std::string> kAcquireOrder = {
    "ZVGP Utility Suite 3",  "ZV String Suite 1",
    "ZVGP Register Suite 1", "ZVGP File Import Manager Suite 1",
    "ZVGP Memory Suite 1",   "ZVGP Comp Suite 4",
    "ZVGP Item Suite 3",     "ZVGP Footage Suite 3",
    "ZVGP Layer Suite 5",    "ZVGP Stream Suite 4",
    "ZVGP Keyframe Suite 1", "ZVGP Effect Suite 1"};

// The same twelve suites in the order of release. The utility suite is fifth here, and the memory
// suite comes before the file import manager.
const std::vector<std::string> kFieldOrder = {
    "ZV String Suite 1",     "ZVGP Register Suite 1",
    "ZVGP Memory Suite 1",   "ZVGP File Import Manager Suite 1",
    "ZVGP Utility Suite 3",  "ZVGP Comp Suite 4",
    "ZVGP Item Suite 3",     "ZVGP Footage Suite 3",
    "ZVGP Layer Suite 5",    "ZVGP Stream Suite 4",
    "ZVGP Keyframe Suite 1", "ZVGP Effect Suite 1"};

// Lends its recorder to the fakes for the length of one test, so each test starts with empty
// lists.
class SuiteSetTest : public ::testing::Test {
protected:
    void SetUp() override { g_recorder = &recorder_; }
    void TearDown() override { g_recorder = nullptr; }

    // Constructs a set and gives the code it threw, or 0.
    int32_t Build() {
        // The set is local to this block, so on success it has been destroyed, and its releases
        // recorded, before Build returns. When the constructor throws, no finished set is left, so
        // what it had acquired must already have been given back on the way out.
        try {
            SuiteSet suites(&kFakeBasic);
            EXPECT_EQ(suites.basic, &kFakeBasic);
            EXPECT_EQ(suites.utility, &g_utility);
            return 0;
        } catch (const ThrownError& thrown) {
            return thrown.code;
        }
    }

    Recorder recorder_;
};

TEST_F(SuiteSetTest, AcquiresUtilityFirstAndReleasesInFieldOrder) {
    EXPECT_EQ(Build(), 0);
    EXPECT_EQ(recorder_.acquired, kAcquireOrder);
    EXPECT_EQ(recorder_.released, kFieldOrder);
    EXPECT_TRUE(recorder_.messages.empty());
}

TEST_F(SuiteSetTest, MissingLayerSuiteReleasesWhatItGotAndTriesNoFurther) {
    recorder_.missing = {kZvLayerSuite};
    // 13 is the code that says the user has already been told, which the single message below
    // bears out.
    EXPECT_EQ(Build(), 13);
    // The layer suite is ninth in the order, so nine suites are tried and the eight before it are
    // released.
    const std::vector<std::string> tried(kAcquireOrder.begin(), kAcquireOrder.begin() + 9);
    EXPECT_EQ(recorder_.acquired, tried);
    const std::vector<std::string> released = {
        "ZV String Suite 1",    "ZVGP Register Suite 1",
        "ZVGP Memory Suite 1",  "ZVGP File Import Manager Suite 1",
        "ZVGP Utility Suite 3", "ZVGP Comp Suite 4",
        "ZVGP Item Suite 3",    "ZVGP Footage Suite 3"};
    EXPECT_EQ(recorder_.released, released);
    EXPECT_EQ(recorder_.messages, std::vector<std::string>{"Cannot acquire a required suite."});
}

TEST_F(SuiteSetTest, EachMissingSuiteAfterUtilityIsToldOnce) {
    // Starts at 1 because a missing utility suite leaves nothing to show a message with. That case
    // has its own test.
    for (size_t i = 1; i < kAcquireOrder.size(); ++i) {
        // The assignment empties the lists but keeps the object in place, so g_recorder stays
        // valid from round to round.
        recorder_ = Recorder{};
        // Cuts off the version after the last space, as FakeAcquire compares bare names: "ZVGP
        // Layer Suite 5" becomes "ZVGP Layer Suite".
        const std::string name = kAcquireOrder[i].substr(0, kAcquireOrder[i].rfind(' '));
        recorder_.missing = {name};
        EXPECT_EQ(Build(), 13) << name;
        // Tried up to the missing one; what was got goes back in field order.
        const std::vector<std::string> tried(kAcquireOrder.begin(), kAcquireOrder.begin() + i + 1);
        EXPECT_EQ(recorder_.acquired, tried) << name;
        std::vector<std::string> got_back;
        for (const std::string& suite : kFieldOrder) {
            // The last suite tried is the refused one, so the search stops before it. For i = 1
            // that leaves only the utility suite to be released.
            if (std::find(tried.begin(), tried.end() - 1, suite) != tried.end() - 1) {
                got_back.push_back(suite);
            }
        }
        EXPECT_EQ(recorder_.released, got_back) << name;
        EXPECT_EQ(recorder_.messages, std::vector<std::string>{"Cannot acquire a required suite."})
            << name;
    }
}

TEST_F(SuiteSetTest, MissingUtilitySuiteBeepsAndShowsNothing) {
    vlm_test::HostFixture host;  // U_Beep is the substitute core library's
    host.Start();
    recorder_.missing = {kZvUtilitySuite};
    EXPECT_EQ(Build(), 13);
    EXPECT_EQ(recorder_.acquired, std::vector<std::string>{"ZVGP Utility Suite 3"});
    EXPECT_TRUE(recorder_.released.empty());
    EXPECT_TRUE(recorder_.messages.empty());
    // The default of -1 makes a document without a beep count fail instead of passing for silence.
    EXPECT_EQ(host.Document().value("beeps", -1), 1);
}

TEST_F(SuiteSetTest, NullBasicSuiteBeepsAndThrows13) {
    vlm_test::HostFixture host;
    host.Start();
    // Starts as 0, so a constructor that accepts the null pointer and does not throw fails the
    // check below.
    int32_t code = 0;
    try {
        SuiteSet suites(nullptr);
    } catch (const ThrownError& thrown) {
        code = thrown.code;
    }
    EXPECT_EQ(code, 13);
    EXPECT_EQ(host.Document().value("beeps", -1), 1);
}

// A returned code passes through unchanged and a ThrownError gives its own code. Running out of
// memory becomes 4.
TEST(GuardTest, TurnsEveryExceptionIntoACode) {
    EXPECT_EQ(vlm::RunGuarded([] { return ZvErr{0x5A05}; }), 0x5A05);
    EXPECT_EQ(vlm::RunGuarded([]() -> ZvErr { throw ThrownError{13}; }), 13);
    EXPECT_EQ(vlm::RunGuarded([]() -> ZvErr { throw std::bad_alloc(); }), 4);
    // Anything else is a plain failure, 2: neither success nor the code that
    // claims the user was told.
    EXPECT_EQ(vlm::RunGuarded([]() -> ZvErr { throw std::length_error("too long"); }), 2);
    // An int is not derived from std::exception, so only a catch-all handler can stop it.
    EXPECT_EQ(vlm::RunGuarded([]() -> ZvErr { throw 42; }), 2);
}

}  // namespace
