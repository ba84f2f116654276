// The message table and ShowUserMessage, with the string table registered by
// the entry point in the substitute host.
#include "services/user_messages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "audit_expect.h"
#include "host_fixture.h"
#include "services/module_state.h"
#include "services/suite_set.h"
#include "zv_substitute.h"

namespace {

// The texts are found by their position, so the order of the table is part of what is checked. An
// entry put in the middle would shift every message after it.
TEST(UserMessageTableTest, NineTextsThenTheEndMark) {
    const char* const* table = vlm::UserMessageTable();
    const char* const expected[9] = {
        "Velmora Project",
        "Timeline markers",
        "Only projects created with Velmora 5.x and Velmora 6.0 are supported.",
        "Error reading project file.",
        "Internal processing error.",
        "Some effects are missing and cannot be applied.",
        "^1: ^2",
        "Error reading effect info. Some effects will be skipped.",
        "No footage items found. No layers will be added to the comp."};
    for (int i = 0; i < 9; ++i) EXPECT_STREQ(table[i], expected[i]) << "entry " << i;
    // The end mark is the pointer value -1, not null. It points to no text, so it is compared as a
    // number and must never be read as a string.
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(table[9]), -1);
}

class ShowUserMessageTest : public ::testing::Test {
protected:
    // The assertion stops a test whose host did not start, since the strings would not be
    // registered.
    void SetUp() override { ASSERT_EQ(host_.Start(), 0); }

    nlohmann::json Messages() { return host_.Document()["messages"]; }

    vlm_test::HostFixture host_;
};

TEST_F(ShowUserMessageTest, JoinsContextAndTextThroughTheTemplate) {
    {
        // The set lives in an inner block so that its suites are given back before the shutdown
        // and the audit.
        vlm::SuiteSet suites(ZVSUB_BasicSuite());
        // The entry "^1: ^2" joins the two: the context replaces ^1 and the message text ^2.
        // Without a context, as in the next call, the text stands alone.
        vlm::ShowUserMessage(suites, "Vlm_Parser::ReadStruct", vlm::kMsgErrorReadingProject);
        vlm::ShowUserMessage(suites, nullptr, vlm::kMsgEffectsMissing);
    }
    EXPECT_EQ(Messages(),
              nlohmann::json::array({"Vlm_Parser::ReadStruct: Error reading project file.",
                                     "Some effects are missing and cannot be applied."}));
    host_.Shutdown();
    EXPECT_CLEAN_AUDIT(host_.Document());
}

TEST_F(ShowUserMessageTest, AnUnknownEntryShowsNothing) {
    {
        vlm::SuiteSet suites(ZVSUB_BasicSuite());
        // Valid entries run from 0 to 8. Position 9 holds the end mark, so it has to be refused
        // before the table is read there, as does a negative number.
        vlm::ShowUserMessage(suites, nullptr, 9);
        vlm::ShowUserMessage(suites, "Ctx", -5);
    }
    EXPECT_TRUE(Messages().empty());
    host_.Shutdown();
    EXPECT_CLEAN_AUDIT(host_.Document());
}

TEST_F(ShowUserMessageTest, ALongContextStaysInsideTheBuffer) {
    // At 3000 characters the context alone overfills the buffer, so neither the colon nor the
    // message text appears in what is shown.
    const std::string context(3000, 'x');
    {
        vlm::SuiteSet suites(ZVSUB_BasicSuite());
        vlm::ShowUserMessage(suites, context.c_str(), vlm::kMsgInternalError);
    }
    // Shown once, as the host cuts it to the plug-in's buffer of 1024 bytes:
    // the context's first 1023 characters.
    EXPECT_EQ(Messages(), nlohmann::json::array({std::string(1023, 'x')}));
    host_.Shutdown();
    EXPECT_CLEAN_AUDIT(host_.Document());
}

}  // namespace
