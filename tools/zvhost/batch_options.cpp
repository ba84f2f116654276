// The batch command's options: where the outputs go, which projects, the
// limits of each project's process, the formats, and the shard.
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "options.h"

namespace zvhost {
namespace {

// Takes the whole text or nothing: "12x" fails because strtol stops at the x, and out keeps its
// old value on failure.
bool ParseCount(const std::string& text, long low, long high, long* out) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || v < low || v > high) return false;
    *out = v;
    return true;
}

// The error texts of --formats spell these names out, so a new format has to be added there too.
const char* const kFormats[] = {"json", "view", "svg", "mlt", "html"};

}  // namespace

// Returns true when arg is a batch option, even if its value is wrong, and false when it is none
// of them. A wrong value shows only in *bad, which is set but not cleared here, so the caller must
// start it at false.
bool ParseBatchOption(const std::string& arg, const std::function<bool(std::string*)>& take,
                      BatchOptions* b, std::string* error, bool* bad) {
    std::string v;
    // Takes its text by value, so that fail(*error) copies the message that take left before
    // assigning it back.
    auto fail = [&](std::string text) {
        *error = std::move(text);
        *bad = true;
        return true;
    };
    if (arg == "--out") {
        if (!take(&b->out)) return fail(*error);
        if (b->out.empty()) return fail("--out needs a folder");
    } else if (arg == "--list") {
        if (!take(&b->list)) return fail(*error);
        if (b->list.empty()) return fail("--list needs a file of paths, or - for standard input");
    } else if (arg == "--timeout") {
        if (!take(&v)) return fail(*error);
        char* end = nullptr;
        const double s = std::strtod(v.c_str(), &end);
        // Written as a negated range so that "nan" fails too, as each comparison with it is false;
        // "inf" fails on the upper bound.
        if (v.empty() || *end != '\0' || !(s > 0.0 && s <= 86400.0))
            return fail("--timeout needs a number of seconds from more than 0 to 86400");
        b->timeout_s = s;
    } else if (arg == "--memory") {
        if (!take(&v)) return fail(*error);
        // The upper bound, 1073741824, still fits a long of 32 bits.
        if (!ParseCount(v, 16, 1L << 30, &b->memory_mb))
            return fail("--memory needs a number of megabytes, 16 or more");
    } else if (arg == "--jobs") {
        if (!take(&v)) return fail(*error);
        long jobs = 0;
        if (!ParseCount(v, 1, 4096, &jobs)) return fail("--jobs needs a number from 1 to 4096");
        b->jobs = static_cast<int>(jobs);
    } else if (arg == "--formats") {
        if (!take(&v)) return fail(*error);
        std::vector<std::string> formats;
        std::stringstream in(v);
        std::string part;
        while (std::getline(in, part, ',')) {
            bool known = false;
            for (const char* f : kFormats) known = known || part == f;
            if (!known)
                return fail(
                    "--formats takes json, view, svg, mlt and html, comma-separated (got \"" +
                    part + "\")");
            // A repeated format is dropped and the first order kept: "json,svg,json" gives json,
            // svg.
            bool again = false;
            for (const std::string& f : formats) again = again || f == part;
            if (!again) formats.push_back(part);
        }
        // getline yields no empty part after a final comma, so "json," has to be caught here;
        // "json,,svg" already failed above on its empty part. The test for no formats comes first,
        // as back() needs a non-empty string.
        if (formats.empty() || v.back() == ',')
            return fail("--formats takes json, view, svg, mlt and html, comma-separated");
        b->formats = formats;
    } else if (arg == "--force") {
        b->force = true;
    } else if (arg == "--shard") {
        if (!take(&v)) return fail(*error);
        const size_t slash = v.find('/');
        long k = 0, n = 0;
        if (slash == std::string::npos || !ParseCount(v.substr(0, slash), 0, 1000000, &k) ||
            !ParseCount(v.substr(slash + 1), 1, 1000000, &n) || k > n)
            return fail("--shard needs K/N, the K-th of N parts, K from 0 to N (such as 2/8)");
        // K equal to N wraps to 0, so shards can be numbered from 0 or from 1: 8/8 and 0/8 are the
        // same shard, and 2/8 stays 2.
        b->shard_k = static_cast<int>(k % n);
        b->shard_n = static_cast<int>(n);
    } else if (arg == "--merge") {
        if (!take(&b->merge)) return fail(*error);
        if (b->merge.empty()) return fail("--merge needs the batch's OUTDIR");
    } else {
        return false;
    }
    return true;
}

// Judges by value: the name returned is the first option that differs from a default-built
// BatchOptions, or null when none does. Paths are not looked at.
const char* BatchOptionGiven(const BatchOptions& b) {
    const BatchOptions none;
    if (!b.out.empty()) return "--out";
    if (!b.list.empty()) return "--list";
    if (b.timeout_s != none.timeout_s) return "--timeout";
    if (b.memory_mb != none.memory_mb) return "--memory";
    if (b.jobs != none.jobs) return "--jobs";
    if (b.formats != none.formats) return "--formats";
    if (b.force) return "--force";
    // The parser accepts N from 1 up, so 0 means no shard; shard_k could not tell, as 0 is a valid
    // shard.
    if (b.shard_n != 0) return "--shard";
    if (!b.merge.empty()) return "--merge";
    return nullptr;
}

bool CheckBatchOptions(const Options& o, std::string* error) {
    const BatchOptions& b = o.batch;
    // When several are set, the last one tested is the one named in the message.
    const char* output = nullptr;
    if (o.json) output = "--json";
    if (o.report_only) output = "--report-only";
    if (!o.svg.empty()) output = "--svg";
    if (!o.mlt.empty()) output = "--mlt";
    if (!o.html.empty()) output = "--html";
    if (output != nullptr) {
        *error = std::string(output) +
                 " is for import: batch writes each project's outputs under --out, as --formats "
                 "asks (json, view, svg, mlt, html)";
        return false;
    }
    // Comes before the test for --out, because a merge reads and writes in its own folder and
    // needs neither --out nor a PATH.
    if (!b.merge.empty()) {
        if (!b.paths.empty() || !b.list.empty() || !b.out.empty() || b.shard_n != 0) {
            *error =
                "--merge OUTDIR joins the shards' summaries in OUTDIR: it takes no PATH, "
                "--list, --out or --shard";
            return false;
        }
        return true;
    }
    if (b.out.empty()) {
        *error = "batch needs --out OUTDIR, the folder for the outputs and the summary";
        return false;
    }
    if (b.paths.empty() && b.list.empty()) {
        *error = "batch needs a PATH (a project or a folder of projects) or --list FILE";
        return false;
    }
    return true;
}

}  // namespace zvhost
