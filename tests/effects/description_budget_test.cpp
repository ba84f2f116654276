// What one filter description may hold: every request lowers what is left.
#include <gtest/gtest.h>

#include <cstdint>

#include "effects/vlm_parser6.h"
#include "format/stream_cursor.h"

namespace {

using vlm::DescriptionBudget;
using vlm::StreamCursor;

TEST(DescriptionBudget, OverAnEmptyImageHoldsTheAllowanceAndEachRequestSpendsIt) {
    const StreamCursor empty{};
    DescriptionBudget budget(empty);
    ASSERT_EQ(budget.left(), DescriptionBudget::kAllowance);
    EXPECT_TRUE(budget.Take(DescriptionBudget::kAllowance - 64));
    EXPECT_EQ(budget.left(), 64u);
    EXPECT_TRUE(budget.Take(64));  // all that is left
    EXPECT_EQ(budget.left(), 0u);
    EXPECT_FALSE(budget.Take(1));  // one byte more
    EXPECT_EQ(budget.left(), 0u);
    EXPECT_TRUE(budget.Take(0));
}

TEST(DescriptionBudget, CountsTwiceTheBytesFromTheDescriptorOnAndARefusalTakesNothing) {
    static const uint8_t image[100] = {};
    StreamCursor cursor{image, 10, 100, nullptr};
    DescriptionBudget budget(cursor);
    const uint64_t whole = 2 * 90 + DescriptionBudget::kAllowance;
    ASSERT_EQ(budget.left(), whole);
    EXPECT_FALSE(budget.Take(whole + 1));
    EXPECT_EQ(budget.left(), whole);
    EXPECT_TRUE(budget.Take(whole));
    EXPECT_FALSE(budget.Take(1));
    // A cursor past its end holds the allowance alone.
    cursor.pos = 150;
    EXPECT_EQ(DescriptionBudget(cursor).left(), DescriptionBudget::kAllowance);
}

}  // namespace
