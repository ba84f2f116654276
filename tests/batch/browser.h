// Pages opened in Debian's chromium, headless: the DOM after the page's
// script has run, and a screenshot read back as RGB pixels.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace batch_test {

// Whether chromium is installed (the packages stage installs it).
bool HaveChromium();

// The page's DOM as chromium serializes it once the page has loaded; url is
// a file path, with "#..." kept.
std::string DumpDom(const std::string& file, const std::string& fragment = "");

struct Screenshot {
    int width = 0;
    int height = 0;
    std::string rgb;  // 3 bytes a pixel, row by row
    const uint8_t* At(int x, int y) const {
        return reinterpret_cast<const uint8_t*>(rgb.data()) +
               (static_cast<size_t>(y) * width + x) * 3;
    }
};
// The page drawn in a window of that size.
bool TakeScreenshot(const std::string& file, int width, int height, Screenshot* shot,
                    std::string* error);

// The elements of a serialized DOM: for each <tr> whose opening tag holds
// `marker`, its attributes and its cells' texts (tags dropped, references
// read back).
struct Row {
    std::map<std::string, std::string> attributes;
    std::vector<std::string> cells;
};
std::vector<Row> RowsOf(const std::string& dom, const std::string& marker);
// Character references read back: &amp; &lt; &gt; &quot; &#39; &nbsp; and numbers.
std::string Unescape(const std::string& text);

}  // namespace batch_test
