/*
 * Parses a project image in one forward pass, without copying it, and reads such a file into
 * memory. FloorParse cuts the image into lines; a line that opens with '[' adds its tag code to
 * the sum, and the others are split into items that Item converts or measures. Everything found
 * goes into one FloorCounts, whose sum wraps modulo 2^64.
 */
#include "floor_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstring>

namespace vlmfloor {

namespace {

bool StartsNumber(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.'; }

// One item of a value: a number when it reads as one, else a text.
void Item(const char* from, const char* to, FloorCounts& counts) {
    if (from < to && StartsNumber(*from)) {
        // std::from_chars takes a leading minus but no plus, so the plus is stepped over first.
        const char* start = *from == '+' ? from + 1 : from;
        int64_t whole = 0;
        auto r = std::from_chars(start, to, whole);
        // The number must fill the item: 12.5 stops the integer parse at the point and goes on to
        // the double, while 12ab fails both and counts as a text.
        if (r.ec == std::errc() && r.ptr == to) {
            ++counts.numbers;
            counts.sum += static_cast<uint64_t>(whole);
            return;
        }
        double real = 0;
        r = std::from_chars(start, to, real);
        if (r.ec == std::errc() && r.ptr == to) {
            ++counts.numbers;
            counts.sum += static_cast<uint64_t>(static_cast<int64_t>(real));
            return;
        }
    }
    ++counts.texts;
    counts.sum += static_cast<uint64_t>(to - from);
}

}  // namespace

FloorCounts FloorParse(const char* data, size_t size) {
    FloorCounts counts;
    const char* p = data;
    const char* const end = data + size;
    while (p < end) {
        const char* eol =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* next = eol ? eol + 1 : end;
        const char* line_end = eol ? eol : end;
        if (line_end > p && line_end[-1] == '\r') --line_end;
        ++counts.lines;
        if (p < line_end && *p == '[') {
            uint32_t code = 0;
            const char* q = p + 1;
            for (int n = 0; q < line_end && *q != ']' && n < 5; ++q, ++n) {
                // The first four bytes are packed with the first one highest, so [HEAD] gives
                // 0x48454144.
                if (n < 4) code = (code << 8) | static_cast<uint8_t>(*q);
            }
            ++counts.tags;
            counts.sum += code;
        } else {
            const char* eq =
                static_cast<const char*>(std::memchr(p, '=', static_cast<size_t>(line_end - p)));
            const char* item = eq ? eq + 1 : p;
            // For k=12,-3.5,abc the items add 12, -3 (the fraction is cut) and the length 3, so
            // the sum grows by 12. An empty item, as after a trailing comma or on a blank line,
            // counts as a text of length 0.
            for (;;) {
                const char* comma = static_cast<const char*>(
                    std::memchr(item, ',', static_cast<size_t>(line_end - item)));
                const char* item_end = comma ? comma : line_end;
                Item(item, item_end, counts);
                if (!comma) break;
                item = comma + 1;
            }
        }
        p = next;
    }
    return counts;
}

bool FloorRead(const std::string& path, std::string* bytes, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        *error = "cannot open " + path;
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        *error = "cannot stat " + path;
        return false;
    }
    bytes->resize(static_cast<size_t>(st.st_size));
    size_t have = 0;
    // read may return fewer bytes than asked, so it is repeated from where it stopped. An error or
    // an early end leaves the loop, and the size check below then reports the failure.
    while (have < bytes->size()) {
        const ssize_t n = ::read(fd, &(*bytes)[have], bytes->size() - have);
        if (n <= 0) break;
        have += static_cast<size_t>(n);
    }
    ::close(fd);
    if (have != bytes->size()) {
        *error = "cannot read " + path;
        return false;
    }
    return true;
}

}  // namespace vlmfloor
