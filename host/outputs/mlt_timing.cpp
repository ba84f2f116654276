#include "outputs/mlt_timing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zvh {
namespace {

// Frame counts stay far inside 64 bits (a 32-bit time stretched 2^31 times
// still fits).
constexpr double kLimit = 4e18;

// A margin for instants computed in doubles that are whole frames in the
// host's exact times.
double Slack(double v) { return 1e-9 * std::max(1.0, std::fabs(v)); }

int64_t Held(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int64_t>(std::clamp(v, -kLimit, kLimit));
}

int64_t Floor(double v) { return Held(std::floor(v + Slack(v))); }
int64_t Ceil(double v) { return Held(std::ceil(v - Slack(v))); }

// melt's nearest frame, halves up.
int64_t Nearest(double v) { return Floor(v + 0.5); }

}  // namespace

int64_t FrameAtOrAfter(double frames) { return Ceil(frames); }

int64_t RoundedProduct(const ZvRatio& a, const ZvRatio& b, const ZvRatio& c) {
    int64_t num = 1, den = 1;
    bool exact = true;
    for (const ZvRatio* r : {&a, &b, &c}) {
        if (r->den == 0) return 0;
        exact = exact && !__builtin_mul_overflow(num, static_cast<int64_t>(r->num), &num) &&
                !__builtin_mul_overflow(den, static_cast<int64_t>(r->den), &den);
    }
    if (!exact) {
        double v = 1;
        for (const ZvRatio* r : {&a, &b, &c})
            v *= static_cast<double>(r->num) / static_cast<double>(r->den);
        return Held(std::nearbyint(v));
    }
    int64_t q = num / den;
    int64_t rem = num % den;
    if (rem < 0) {  // toward minus infinity
        --q;
        rem += den;
    }
    // rem / den against a half, without overflow: rem against den - rem.
    const int64_t rest = den - rem;
    if (rem > rest || (rem == rest && (q & 1) != 0)) ++q;
    return std::clamp<int64_t>(q, -static_cast<int64_t>(kLimit), static_cast<int64_t>(kLimit));
}

double HostClock::At(int64_t f) const {
    return (static_cast<double>(f) / fps - start) / stretch * rate;
}

int64_t HostClock::FrameAt(int64_t f) const {
    const double x = At(f);
    return Reversed() ? Ceil(x) - 1 : Floor(x);
}

void HostClock::Within(int64_t* begin, int64_t* end) const {
    // Forward the source has frames from x = 0 up to (not at) its end;
    // backward from its end (where the last frame is left) down to (not at) 0.
    const double at_zero = start * fps;
    const double at_end = (start + static_cast<double>(frames) * stretch / rate) * fps;
    const double from = Reversed() ? at_end : at_zero;
    const double to = Reversed() ? at_zero : at_end;
    *begin = std::max(*begin, Ceil(from));
    *end = std::min(*end, Ceil(to));
}

int64_t MeltClip::FrameAt(int64_t j) const {
    // Forward, a producer given a longer length holds its last frame.
    const int64_t position = reversed ? length - 1 - j : std::min(j, length - 1);
    return Nearest(static_cast<double>(position) * step);
}

bool ChooseEntryIn(const HostClock& host, const MeltClip& melt, int64_t begin, int64_t* skip,
                   int64_t* count, int64_t* in) {
    if (*count < 1 || melt.length < 1 || !(melt.step > 0)) return false;
    // A file at the timeline's rate played forward at normal speed (most
    // layers): melt's frame j is source frame j, the host's frames follow
    // one a frame from its first.
    if (melt.step == 1.0 && !melt.reversed && !host.Reversed() && host.stretch == 1.0) {
        const int64_t first = host.FrameAt(begin);
        if (first >= 0 && first < melt.length) {
            *skip = 0;
            *in = first;
            return true;
        }
    }
    // melt's frame j shows about the source position j x step (reversed:
    // (length - 1 - j) x step); the host's first frame is about host.At()
    // forward and a frame less backward.
    const double first = host.At(begin);
    const double position =
        std::clamp(host.Reversed() ? (first - 1) / melt.step : first / melt.step, -kLimit, kLimit);
    const int64_t estimate =
        host.Reversed() ? melt.length - 1 - Held(std::round(position)) : Held(std::round(position));
    // A few starts around it, and (reversed) the same starts moved past the
    // white frames with the entry beginning as much later: scored on the
    // entry's first and last frames, most frames shown first, then the
    // largest and the summed difference.
    struct Start {
        int64_t skip, in, off;
    };
    constexpr int64_t kAround = 2;
    constexpr int64_t kSampled = 16;
    constexpr int64_t kWhiteFrames = 4096;  // at most; slower still starts where it can
    // Each offset once, and the three nearest once more moved past white frames.
    Start starts[2 * kAround + 1 + 3];
    size_t start_count = 0;
    for (int64_t off = -kAround; off <= kAround; ++off) {
        starts[start_count++] = {0, estimate + off, off};
        if (!melt.reversed || off < -1 || off > 1) continue;
        int64_t k = 0;
        while (k < kWhiteFrames && k < *count &&
               (estimate + off + k < 0 || melt.White(estimate + off + k)))
            ++k;
        if (k > 0) starts[start_count++] = {k, estimate + off + k, off};
    }
    bool found = false;
    Start best{0, 0, 0};
    int64_t best_count = 0, best_max = 0, best_sum = 0;
    for (size_t c = 0; c < start_count; ++c) {
        const Start& start = starts[c];
        const int64_t j0 = start.in;
        if (j0 < 0 || j0 >= melt.length || melt.White(j0) || start.skip >= *count) continue;
        const int64_t wanted = *count - start.skip;
        const int64_t n = melt.reversed ? std::min(wanted, melt.length - j0) : wanted;
        int64_t worst = 0, sum = 0;
        for (int64_t i = 0; i < n; ++i) {
            if (i == kSampled && n > 2 * kSampled) i = n - kSampled;
            const int64_t d =
                std::llabs(melt.FrameAt(j0 + i) - host.FrameAt(begin + start.skip + i));
            worst = std::max(worst, d);
            sum += d;
        }
        const bool better = !found || n > best_count ||
                            (n == best_count &&
                             (worst < best_max ||
                              (worst == best_max &&
                               (sum < best_sum || (sum == best_sum && std::llabs(start.off) <
                                                                          std::llabs(best.off))))));
        if (better) {
            found = true;
            best = start;
            best_count = n;
            best_max = worst;
            best_sum = sum;
            if (worst == 0 && n == *count) break;  // nothing better to find
        }
    }
    if (!found) return false;
    *skip = best.skip;
    *count = best_count;
    *in = best.in;
    return true;
}

}  // namespace zvh
