// Track packing for the MLT export: layers that do not overlap in time share
// a track, and a layer always lies above every layer below it that it
// overlaps, so the stacking survives.
#include <algorithm>
#include <cstddef>

#include "outputs/host_mlt.h"

namespace zvh {
namespace {

// Over the elementary intervals between consecutive span ends: the highest
// track placed over any part of a range. A span's track is one above every
// track already over its range, so an update only ever raises the values it
// covers; that needs no pushing down: a node keeps the highest value set
// over the whole of it (cover) and the highest anywhere below it (top). The
// tree is perfect (leaves at size_ + i, size_ a power of two), so nodes are
// nested or apart, and it is walked bottom up.
class HighestTrack {
public:
    explicit HighestTrack(size_t leaves)
        : size_(PowerOfTwo(leaves)), cover_(2 * size_, -1), top_(2 * size_, -1) {}

    // The highest value over [from, to): the tops of the nodes that make up
    // the range, and the covers of every node above them, which lie on the
    // paths from the range's two end leaves to the root.
    int32_t Query(size_t from, size_t to) const {
        int32_t best = -1;
        for (size_t l = from + size_, r = to + size_; l < r; l /= 2, r /= 2) {
            if (l & 1) best = std::max(best, top_[l++]);
            if (r & 1) best = std::max(best, top_[--r]);
        }
        for (size_t n = (from + size_) / 2; n > 0; n /= 2) best = std::max(best, cover_[n]);
        for (size_t n = (to - 1 + size_) / 2; n > 0; n /= 2) best = std::max(best, cover_[n]);
        return best;
    }
    void Raise(size_t from, size_t to, int32_t value) {
        for (size_t l = from + size_, r = to + size_; l < r; l /= 2, r /= 2) {
            if (l & 1) {
                cover_[l] = std::max(cover_[l], value);
                top_[l] = std::max(top_[l], value);
                ++l;
            }
            if (r & 1) {
                --r;
                cover_[r] = std::max(cover_[r], value);
                top_[r] = std::max(top_[r], value);
            }
        }
        for (size_t n = (from + size_) / 2; n > 0; n /= 2) top_[n] = std::max(top_[n], value);
        for (size_t n = (to - 1 + size_) / 2; n > 0; n /= 2) top_[n] = std::max(top_[n], value);
    }

private:
    static size_t PowerOfTwo(size_t n) {
        size_t p = 1;
        while (p < n) p *= 2;
        return p;
    }

    size_t size_;
    std::vector<int32_t> cover_;
    std::vector<int32_t> top_;
};

}  // namespace

std::vector<int32_t> PackTracks(const std::vector<TrackSpan>& spans) {
    std::vector<int64_t> ends;
    ends.reserve(2 * spans.size());
    for (const TrackSpan& span : spans) {
        if (span.count < 1) continue;
        ends.push_back(span.begin);
        ends.push_back(span.begin + span.count);
    }
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    const auto index = [&ends](int64_t at) {
        return static_cast<size_t>(std::lower_bound(ends.begin(), ends.end(), at) - ends.begin());
    };
    std::vector<int32_t> tracks(spans.size(), -1);
    if (ends.size() < 2) return tracks;
    HighestTrack highest(ends.size() - 1);
    for (size_t i = 0; i < spans.size(); ++i) {
        const TrackSpan& span = spans[i];
        if (span.count < 1) continue;
        const size_t from = index(span.begin);
        const size_t to = index(span.begin + span.count);
        const int32_t track = highest.Query(from, to) + 1;
        highest.Raise(from, to, track);
        tracks[i] = track;
    }
    return tracks;
}

}  // namespace zvh
