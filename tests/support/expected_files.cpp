/*
 * Compares a text with a stored file byte by byte and reports the first line that differs, or
 * writes the text to that file when the environment asks for an update.
 */
#include "expected_files.h"

#include <cstdlib>
#include <fstream>

#include "temp_files.h"

namespace vlm_test {

testing::AssertionResult MatchesExpectedFile(const std::string& text, const std::string& path) {
    const char* update = std::getenv("VLM_UPDATE_EXPECTED");
    // Any non-empty value switches to writing, even "0", and then nothing is compared.
    if (update != nullptr && *update != '\0') {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) return testing::AssertionFailure() << "cannot write " << path;
        return testing::AssertionSuccess();
    }
    const std::string expected = ReadFileBytes(path);
    if (expected.empty() && !text.empty())
        return testing::AssertionFailure()
               << path << " is missing or empty (VLM_UPDATE_EXPECTED=1 writes it)";
    if (expected == text) return testing::AssertionSuccess();
    size_t at = 0;
    while (at < expected.size() && at < text.size() && expected[at] == text[at]) ++at;
    // Searching from at - 1 keeps a difference at a line end on the line it closes. With "ab\ncd"
    // expected and "ab\ncx" written, at is 4, line_start 2 and from 3, so "cd" and "cx" are shown.
    const size_t line_start = expected.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t from = line_start == std::string::npos ? 0 : line_start + 1;
    return testing::AssertionFailure()
           << "differs from " << path << " at byte " << at << " (sizes " << text.size() << " and "
           << expected.size()
           << "):\n  expected: " << expected.substr(from, expected.find('\n', at) - from)
           << "\n  written:  " << text.substr(from, text.find('\n', at) - from);
}

}  // namespace vlm_test
