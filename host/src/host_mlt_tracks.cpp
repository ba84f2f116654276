// Track packing for the MLT export: layers that do not overlap in time share
// a track, and a layer always lies above every layer below it that it
// overlaps, so the stacking survives.
#include <algorithm>
#include <cstddef>

#include "host_mlt.h"

namespace zvh {
namespace {

// Over the elementary intervals between consecutive span ends: the highest
// track placed over any part of a range. A span's track is one above every
// track already over its range, so an update only ever raises the values it
// covers; that needs no pushing down: a node keeps the highest value set
// over the whole of it (cover) and the highest anywhere below it (top).
class HighestTrack {
public:
    explicit HighestTrack(size_t size) : size_(size), cover_(4 * size + 4, -1), top_(4 * size + 4, -1) {}

    int32_t Query(size_t from, size_t to) const { return Query(1, 0, size_, from, to); }
    void Raise(size_t from, size_t to, int32_t value) { Raise(1, 0, size_, from, to, value); }

private:
    int32_t Query(size_t node, size_t lo, size_t hi, size_t from, size_t to) const {
        if (to <= lo || hi <= from) return -1;
        if (from <= lo && hi <= to) return top_[node];
        const size_t mid = lo + (hi - lo) / 2;
        return std::max({cover_[node], Query(2 * node, lo, mid, from, to),
                         Query(2 * node + 1, mid, hi, from, to)});
    }
    void Raise(size_t node, size_t lo, size_t hi, size_t from, size_t to, int32_t value) {
        if (to <= lo || hi <= from) return;
        top_[node] = std::max(top_[node], value);
        if (from <= lo && hi <= to) {
            cover_[node] = std::max(cover_[node], value);
            return;
        }
        const size_t mid = lo + (hi - lo) / 2;
        Raise(2 * node, lo, mid, from, to, value);
        Raise(2 * node + 1, mid, hi, from, to, value);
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
