// Track packing for the MLT export: layers that do not overlap in time share
// a track, and a layer always lies above every layer below it that it
// overlaps, so the stacking survives.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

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

// Every span's two ends as ranks among the distinct ends (0, 1, ...): sorted
// once as (end, which) keys and numbered in one walk, instead of a binary
// search per end over the sorted ends. False when the ends or the spans do
// not fit the keys (then the searches are used).
bool RankEnds(const std::vector<TrackSpan>& spans, std::vector<uint32_t>* ranks, size_t* distinct) {
    constexpr int kWhichBits = 22;  // up to 2^21 spans, two ends each
    constexpr int64_t kEndLimit = int64_t{1} << (63 - kWhichBits);
    if (spans.size() >= (size_t{1} << (kWhichBits - 1))) return false;
    std::vector<uint64_t> keys;
    keys.reserve(2 * spans.size());
    for (size_t i = 0; i < spans.size(); ++i) {
        const TrackSpan& span = spans[i];
        if (span.count < 1) continue;
        if (span.begin < 0 || span.count >= kEndLimit || span.begin >= kEndLimit - span.count)
            return false;
        const auto which = static_cast<uint64_t>(2 * i);
        keys.push_back(static_cast<uint64_t>(span.begin) << kWhichBits | which);
        keys.push_back(static_cast<uint64_t>(span.begin + span.count) << kWhichBits | (which + 1));
    }
    std::sort(keys.begin(), keys.end());
    ranks->assign(2 * spans.size(), 0);
    uint32_t rank = 0;
    for (size_t k = 0; k < keys.size(); ++k) {
        if (k != 0 && (keys[k] >> kWhichBits) != (keys[k - 1] >> kWhichBits)) ++rank;
        (*ranks)[keys[k] & ((uint64_t{1} << kWhichBits) - 1)] = rank;
    }
    *distinct = keys.empty() ? 0 : rank + 1;
    return true;
}

}  // namespace

TrackGroup TrackGroupOf(const Layer& layer, const Item& source) {
    const bool picture = source.width > 0 && source.height > 0;
    if ((layer.flags & 1) != 0 && picture) return kVideoTracks;
    // A file with its picture off or without one: sound, or nothing.
    if (source.kind != ItemKind::kSolid)
        return (layer.flags & 2) != 0 ? kSoundTracks : kMutedTracks;
    return kHiddenTracks;  // a solid whose video is off
}

std::vector<int32_t> PackTracks(const std::vector<TrackSpan>& spans) {
    std::vector<int32_t> tracks(spans.size(), -1);
    std::vector<uint32_t> ranks;
    size_t distinct = 0;
    if (!RankEnds(spans, &ranks, &distinct)) {
        std::vector<int64_t> ends;
        ends.reserve(2 * spans.size());
        for (const TrackSpan& span : spans) {
            if (span.count < 1) continue;
            ends.push_back(span.begin);
            ends.push_back(span.begin + span.count);
        }
        std::sort(ends.begin(), ends.end());
        ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
        ranks.assign(2 * spans.size(), 0);
        for (size_t i = 0; i < spans.size(); ++i) {
            const TrackSpan& span = spans[i];
            if (span.count < 1) continue;
            const auto rank = [&ends](int64_t at) {
                return static_cast<uint32_t>(std::lower_bound(ends.begin(), ends.end(), at) -
                                             ends.begin());
            };
            ranks[2 * i] = rank(span.begin);
            ranks[2 * i + 1] = rank(span.begin + span.count);
        }
        distinct = ends.size();
    }
    if (distinct < 2) return tracks;
    HighestTrack highest(distinct - 1);
    for (size_t i = 0; i < spans.size(); ++i) {
        if (spans[i].count < 1) continue;
        const size_t from = ranks[2 * i];
        const size_t to = ranks[2 * i + 1];
        const int32_t track = highest.Query(from, to) + 1;
        highest.Raise(from, to, track);
        tracks[i] = track;
    }
    return tracks;
}

}  // namespace zvh
