// Code-page runs through iconv. One conversion descriptor per code page and
// thread, opened on first use and kept: a large project's document converts
// hundreds of thousands of texts.
#if !defined(_WIN32)

#include <iconv.h>

#include <cerrno>

#include "text/codepage_run.h"

namespace zvh {
namespace {

constexpr int32_t kCodepages[] = {1252, 932, 936, 949, 950};
// glibc's names of the Windows code pages (CP949 is its UHC, with the
// extended Hangul; CP936 its GBK with the euro sign at 0x80).
constexpr const char* kCharsets[] = {"CP1252", "CP932", "CP936", "CP949", "CP950"};
constexpr size_t kCount = sizeof kCodepages / sizeof kCodepages[0];

const iconv_t kNotOpen = reinterpret_cast<iconv_t>(-1);

class Descriptors {
public:
    Descriptors() {
        for (iconv_t& d : open_) d = kNotOpen;
    }
    ~Descriptors() {
        for (iconv_t d : open_) {
            if (d != kNotOpen) iconv_close(d);
        }
    }
    Descriptors(const Descriptors&) = delete;
    Descriptors& operator=(const Descriptors&) = delete;

    // The descriptor from the code page to UTF-8, kNotOpen when the system has none.
    iconv_t For(int32_t codepage) {
        for (size_t i = 0; i < kCount; ++i) {
            if (kCodepages[i] != codepage) continue;
            if (open_[i] == kNotOpen && !tried_[i]) {
                tried_[i] = true;
                open_[i] = iconv_open("UTF-8", kCharsets[i]);
            }
            return open_[i];
        }
        return kNotOpen;
    }

private:
    iconv_t open_[kCount];
    bool tried_[kCount] = {};
};

}  // namespace

bool ConvertCodepageRun(int32_t codepage, std::string_view run, std::string* out) {
    static thread_local Descriptors descriptors;
    const iconv_t d = descriptors.For(codepage);
    if (d == kNotOpen) return false;
    const size_t before = out->size();
    // A byte of these code pages is at most three bytes of UTF-8 (U+20AC
    // for 0x80), a two-byte character at most three as well.
    out->resize(before + 3 * run.size());
    iconv(d, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(run.data());
    size_t in_left = run.size();
    char* to = out->data() + before;
    size_t to_left = 3 * run.size();
    const size_t done = iconv(d, &in, &in_left, &to, &to_left);
    if (done == static_cast<size_t>(-1) || in_left != 0) {
        out->resize(before);
        return false;
    }
    out->resize(before + 3 * run.size() - to_left);
    return true;
}

}  // namespace zvh

#endif
