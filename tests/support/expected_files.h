// Outputs held to documents checked in beside the tests: what the product
// writes, byte for byte. When an output changes on purpose, run the tests
// with VLM_UPDATE_EXPECTED=1 to write the documents again, and read the
// difference before committing it.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace vlm_test {

// Success when `text` is the file's content; with VLM_UPDATE_EXPECTED set,
// writes `text` to the file instead.
testing::AssertionResult MatchesExpectedFile(const std::string& text, const std::string& path);

}  // namespace vlm_test
