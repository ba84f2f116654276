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
    explicit HighestTrack(size_t leaves) : size_(PowerOfTwo(leaves)), nodes_(2 * size_) {}

    // The highest value over [from, to): the tops of the nodes that make up
    // the range, and the covers of every node above them, which lie on the
    // paths from the range's two end leaves to the root (walked side by side
    // until they meet, then once).
    int32_t Query(size_t from, size_t to) const {
        int32_t best = -1;
        for (size_t l = from + size_, r = to + size_; l < r; l /= 2, r /= 2) {
            if (l & 1) best = std::max(best, nodes_[l++].top);
            if (r & 1) best = std::max(best, nodes_[--r].top);
        }
        size_t l = (from + size_) / 2;
        size_t r = (to - 1 + size_) / 2;
        for (; l != r; l /= 2, r /= 2) best = std::max({best, nodes_[l].cover, nodes_[r].cover});
        for (; l > 0; l /= 2) best = std::max(best, nodes_[l].cover);
        return best;
    }
    void Raise(size_t from, size_t to, int32_t value) {
        for (size_t l = from + size_, r = to + size_; l < r; l /= 2, r /= 2) {
            if (l & 1) {
                nodes_[l].cover = std::max(nodes_[l].cover, value);
                nodes_[l].top = std::max(nodes_[l].top, value);
                ++l;
            }
            if (r & 1) {
                --r;
                nodes_[r].cover = std::max(nodes_[r].cover, value);
                nodes_[r].top = std::max(nodes_[r].top, value);
            }
        }
        size_t l = (from + size_) / 2;
        size_t r = (to - 1 + size_) / 2;
        for (; l != r; l /= 2, r /= 2) {
            nodes_[l].top = std::max(nodes_[l].top, value);
            nodes_[r].top = std::max(nodes_[r].top, value);
        }
        for (; l > 0; l /= 2) nodes_[l].top = std::max(nodes_[l].top, value);
    }

private:
    static size_t PowerOfTwo(size_t n) {
        size_t p = 1;
        while (p < n) p *= 2;
        return p;
    }

    // A node's two values side by side: a walk reads both of most nodes.
    struct Node {
        int32_t cover = -1;
        int32_t top = -1;
    };
    size_t size_;
    std::vector<Node> nodes_;
};

// Sorts the keys by their bits, eleven at a time from the lowest, over as
// many digits as the largest key has: two or three passes over the keys
// where a comparison sort makes some twenty (the keys are distinct, so the
// order is the same).
void SortKeys(std::vector<uint64_t>* keys) {
    constexpr int kDigitBits = 11;
    constexpr size_t kDigits = size_t{1} << kDigitBits;
    if (keys->size() < 1024) {
        std::sort(keys->begin(), keys->end());
        return;
    }
    uint64_t largest = 0;
    for (const uint64_t key : *keys) largest = std::max(largest, key);
    std::vector<uint64_t> other(keys->size());
    std::vector<size_t> counts(kDigits);
    for (int shift = 0; shift < 64 && (largest >> shift) != 0; shift += kDigitBits) {
        std::fill(counts.begin(), counts.end(), 0);
        for (const uint64_t key : *keys) ++counts[(key >> shift) & (kDigits - 1)];
        size_t at = 0;
        for (size_t& count : counts) {
            const size_t here = count;
            count = at;
            at += here;
        }
        for (const uint64_t key : *keys) other[counts[(key >> shift) & (kDigits - 1)]++] = key;
        keys->swap(other);
    }
}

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
    SortKeys(&keys);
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
