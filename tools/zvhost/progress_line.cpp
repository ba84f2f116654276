#include "progress_line.h"

#include <cstdio>
#include <string>

#include "terminal_text.h"
#include "zv_substitute.h"

#ifdef _WIN32
#include <io.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace zvhost {
namespace {

bool StderrIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

// Columns of the terminal; 80 when it does not say.
size_t TerminalWidth() {
#ifndef _WIN32
    struct winsize size;
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col >= 20) return size.ws_col;
#endif
    return 80;
}

// At most `columns` characters of UTF-8 text (one column a character), cut
// before a character, never inside one.
std::string Cut(const std::string& text, size_t columns) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars == columns) return text.substr(0, i);
        ++chars;
    }
    return text;
}

bool g_shown = false;

void ZVCALL Show(void*, int32_t files, const char* name) {
    // The line stops a column short of the edge: a terminal that wraps at the
    // last column would move the next "\r" to a line of its own.
    const std::string head = "zvhost: file " + std::to_string(files) + ": ";
    const size_t width = TerminalWidth() - 1;
    const std::string line = head + Cut(TerminalText(name != nullptr ? name : ""),
                                        width > head.size() ? width - head.size() : 0);
    // "\r" to the line's start, the text, then erase what a longer line left.
    std::fprintf(stderr, "\r%s\033[K", line.c_str());
    std::fflush(stderr);
    g_shown = true;
}

}  // namespace

ProgressLine::ProgressLine(bool wanted) : active_(wanted && StderrIsTerminal()) {
    if (active_) ZVSUB_SetProbeProgress(Show, nullptr);
}

ProgressLine::~ProgressLine() { Finish(); }

void ProgressLine::Finish() {
    if (!active_) return;
    ZVSUB_SetProbeProgress(nullptr, nullptr);
    if (g_shown) {
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
        g_shown = false;
    }
    active_ = false;
}

}  // namespace zvhost
