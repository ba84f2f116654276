#include "browser.h"

#include <regex>

#include "temp_files.h"
#include "test_media.h"

namespace batch_test {

bool HaveChromium() { return vlm_test::HaveProgram("chromium"); }

namespace {

// Chromium runs as root here: without its sandbox, and with a profile of its
// own in a temporary folder.
std::string Chromium(const vlm_test::TempDir& profile) {
    return "chromium --headless --no-sandbox --disable-gpu --hide-scrollbars "
           "--no-first-run --user-data-dir=" +
           vlm_test::ShellQuoted(profile.path());
}

std::string FileUrl(const std::string& file, const std::string& fragment) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : file) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '/' || c == '-' || c == '_' || c == '.') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return fragment.empty() ? url : url + "#" + fragment;
}

}  // namespace

std::string DumpDom(const std::string& file, const std::string& fragment) {
    vlm_test::TempDir profile, out;
    std::string ignored;
    vlm_test::RunShell(Chromium(profile) + " --dump-dom " +
                           vlm_test::ShellQuoted(FileUrl(file, fragment)) + " >" +
                           vlm_test::ShellQuoted(out.Path("dom.html")) + " 2>/dev/null",
                       &ignored);
    return vlm_test::ReadFileBytes(out.Path("dom.html"));
}

bool TakeScreenshot(const std::string& file, int width, int height, Screenshot* shot,
                    std::string* error) {
    vlm_test::TempDir profile, out;
    const std::string png = out.Path("shot.png");
    std::string said;
    vlm_test::RunShell(Chromium(profile) + " --screenshot=" + vlm_test::ShellQuoted(png) +
                           " --window-size=" + std::to_string(width) + "," +
                           std::to_string(height) + " " + vlm_test::ShellQuoted(FileUrl(file, "")),
                       &said);
    const std::string rgb = out.Path("shot.rgb");
    if (!vlm_test::RunFfmpeg({"-i", png, "-f", "rawvideo", "-pix_fmt", "rgb24", rgb}, error)) {
        *error += "\n" + said;
        return false;
    }
    shot->rgb = vlm_test::ReadFileBytes(rgb);
    shot->width = width;
    shot->height = height;
    if (shot->rgb.size() != static_cast<size_t>(width) * height * 3) {
        *error = "the screenshot is not " + std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    return true;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const size_t end = text.find(';', i);
        if (end == std::string::npos) {
            out += text[i];
            continue;
        }
        const std::string name = text.substr(i + 1, end - i - 1);
        std::string with;
        if (name == "amp")
            with = "&";
        else if (name == "lt")
            with = "<";
        else if (name == "gt")
            with = ">";
        else if (name == "quot")
            with = "\"";
        else if (name == "apos" || name == "#39")
            with = "'";
        else if (name == "nbsp")
            with = "\xC2\xA0";
        else {
            out += text[i];
            continue;
        }
        out += with;
        i = end;
    }
    return out;
}

std::vector<Row> RowsOf(const std::string& dom, const std::string& marker) {
    std::vector<Row> rows;
    static const std::regex attribute("([a-z-]+)=\"([^\"]*)\"");
    static const std::regex cell("<td[^>]*>([\\s\\S]*?)</td>");
    static const std::regex tag("<[^>]*>");
    size_t at = 0;
    while ((at = dom.find("<tr", at)) != std::string::npos) {
        const size_t open_end = dom.find('>', at);
        const size_t close = dom.find("</tr>", at);
        if (open_end == std::string::npos || close == std::string::npos) break;
        const std::string open = dom.substr(at, open_end - at);
        const std::string body = dom.substr(open_end + 1, close - open_end - 1);
        at = close;
        if (open.find(marker) == std::string::npos) continue;
        Row row;
        for (std::sregex_iterator it(open.begin(), open.end(), attribute), end; it != end; ++it)
            row.attributes[(*it)[1]] = Unescape((*it)[2]);
        for (std::sregex_iterator it(body.begin(), body.end(), cell), end; it != end; ++it)
            row.cells.push_back(Unescape(std::regex_replace((*it)[1].str(), tag, "")));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace batch_test
