// Checks of the host's audit in a zvhost or fixture document.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace vlm_test {

// The keys of "audit", in the document's order.
extern const char* const kAuditKeys[10];

// Success when every audit count is 0 and "violations" is empty; otherwise a
// failure that lists what was left and the violations.
::testing::AssertionResult IsCleanAudit(const nlohmann::json& doc);

// EXPECT_TRUE(IsCleanAudit(doc)).
void ExpectCleanAudit(const nlohmann::json& doc);

}  // namespace vlm_test

#define EXPECT_CLEAN_AUDIT(doc) EXPECT_TRUE(::vlm_test::IsCleanAudit(doc))
#define ASSERT_CLEAN_AUDIT(doc) ASSERT_TRUE(::vlm_test::IsCleanAudit(doc))
