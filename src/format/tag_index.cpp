#include "format/tag_index.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "format/byte_search.h"
#include "format/four_cc.h"
#include "services/suite_set.h"

namespace vlm {

namespace {

constexpr int32_t kMaxTagName = 5;

// The index keeps eight bytes a tag, and four more for a tag that ends a
// search or ends off the walk's characters: with one '[' in every 16 bytes
// it takes at most about the file's own size. A file denser than that (a
// project has about one in 100 to 250) is searched by walking its bytes
// instead, as without the index. Below this many tags the index is always
// built.
constexpr size_t kAlwaysIndexed = size_t{1} << 16;
constexpr int32_t kBytesPerTag = 16;

// The '[' bytes of the image: every tag opener, and with a double-byte code
// page also the second bytes of pairs (an upper bound there).
size_t CountBrackets(const uint8_t* data, int32_t size) {
    size_t count = 0;
    ForEachByte(data, static_cast<size_t>(size), '[', [&](size_t) { ++count; });
    return count;
}

}  // namespace

TagEntry ReadTagAt(const uint8_t* data, int32_t size, int32_t open) {
    TagEntry tag;
    tag.open = open;
    int32_t pos = open + 1;  // past the '['
    if (pos >= size) {
        tag.kind = TagKind::kCutShort;
        tag.end = size;
        return tag;
    }
    char name[kMaxTagName] = {};
    int32_t length = 0;
    while (length < kMaxTagName && pos < size && data[pos] != ']') {
        name[length++] = static_cast<char>(data[pos]);
        ++pos;
    }
    if (pos >= size || data[pos] != ']') {
        tag.kind = TagKind::kMalformed;
        tag.end = pos;
        return tag;
    }
    tag.kind = TagKind::kFound;
    tag.end = pos + 1;
    tag.code = PackFourCC(name, static_cast<size_t>(length < 4 ? length : 4));
    return tag;
}

bool TagIndex::Build(const uint8_t* data, int32_t size, const SuiteSet& suites) {
    built_ = false;
    plain_ = false;
    slots_.clear();
    stops_.clear();
    off_step_.clear();
    steps_.clear();
    hint_ = 0;
    if (data == nullptr || size < 0) return false;
    data_ = data;
    size_ = size;
    lead_ = suites.HasLeadBytes();
    for (int byte = 0; byte < 256; ++byte) {
        lead_bytes_[byte] = suites.IsLeadByte(static_cast<uint8_t>(byte)) ? 1 : 0;
    }
    // Keeps the tag whose '[' is at `open`; false past the index's bound.
    const auto add = [&](int32_t open) {
        const TagEntry tag = ReadTagAt(data, size, open);
        if (tag.kind != TagKind::kFound) stops_.push_back(static_cast<uint32_t>(slots_.size()));
        slots_.push_back(Slot{open, tag.kind == TagKind::kFound ? tag.code : 0u});
        return tag.end;
    };
    // Counted first, so that the tags take one block of their own size, and
    // the index is left out where it would not stay in proportion.
    const size_t count = CountBrackets(data, size);
    if (count > kAlwaysIndexed + static_cast<size_t>(size / kBytesPerTag)) return false;
    try {
        slots_.reserve(count);
        if (!lead_) {
            // Every byte begins a character: every '[' opens a tag.
            ForEachByte(data, static_cast<size_t>(size), '[',
                        [&](size_t open) { add(static_cast<int32_t>(open)); });
        } else {
            steps_.assign(static_cast<size_t>(size >> kStepShift) + 1, 0);
            size_t step = 0;
            int64_t mark = 0;  // the byte of checkpoint `step`
            // The tags whose end the walk has not reached yet: (index, end).
            std::vector<std::pair<uint32_t, int32_t>> pending;
            size_t settled = 0;
            int32_t pos = 0;
            while (pos < size) {
                const uint8_t byte = data[pos];
                const int32_t width = lead_bytes_[byte] ? 2 : 1;
                while (step < steps_.size() && mark < static_cast<int64_t>(pos) + width) {
                    steps_[step++] = pos;
                    mark += int64_t{1} << kStepShift;
                }
                // The tags whose end this walk has reached or stepped over.
                while (settled < pending.size() && pending[settled].second <= pos) {
                    if (pending[settled].second != pos) off_step_.push_back(pending[settled].first);
                    ++settled;
                }
                if (settled == pending.size()) {
                    pending.clear();
                    settled = 0;
                }
                if (byte == '[' && width == 1) {
                    const uint32_t index = static_cast<uint32_t>(slots_.size());
                    pending.emplace_back(index, add(pos));
                }
                pos += width;
            }
            // The walk ends at the image's end or one byte past it.
            for (; settled < pending.size(); ++settled) {
                if (pending[settled].second != pos) off_step_.push_back(pending[settled].first);
            }
        }
    } catch (const std::bad_alloc&) {
        std::vector<Slot>().swap(slots_);
        std::vector<uint32_t>().swap(stops_);
        std::vector<uint32_t>().swap(off_step_);
        std::vector<int32_t>().swap(steps_);
        return false;
    }
    plain_ = !lead_ && stops_.empty() && off_step_.empty();
    for (size_t i = 1; plain_ && i < slots_.size(); ++i) {
        // A tag ends at most 7 bytes after its '['.
        if (slots_[i].open < slots_[i - 1].open + 7) plain_ = false;
    }
    built_ = true;
    return true;
}

TagEntry TagIndex::Entry(size_t i) const {
    TagEntry tag = ReadTagAt(data_, size_, slots_[i].open);
    tag.end_in_step = !std::binary_search(off_step_.begin(), off_step_.end(),
                                          static_cast<uint32_t>(i));
    return tag;
}

size_t TagIndex::NextStop(size_t i) const {
    const auto it = std::lower_bound(stops_.begin(), stops_.end(), static_cast<uint32_t>(i));
    return it == stops_.end() ? slots_.size() : static_cast<size_t>(*it);
}

size_t TagIndex::LowerBound(int32_t pos) const {
    const size_t n = slots_.size();
    size_t i = hint_ < n ? hint_ : n;
    // Mostly the search goes on from where the last one ended.
    if ((i == n || slots_[i].open >= pos) && (i == 0 || slots_[i - 1].open < pos)) return i;
    for (size_t k = 0; k < 4 && i < n && slots_[i].open < pos; ++k) ++i;
    if ((i == n || slots_[i].open >= pos) && (i == 0 || slots_[i - 1].open < pos)) return i;
    const auto it = std::lower_bound(slots_.begin(), slots_.end(), pos,
                                     [](const Slot& e, int32_t p) { return e.open < p; });
    return static_cast<size_t>(it - slots_.begin());
}

bool TagIndex::Sync(int32_t from, int32_t* synced, TagEntry* found) const {
    int32_t step = steps_[static_cast<size_t>(from >> kStepShift)];  // at or before from
    int32_t local = from;
    for (;;) {
        if (local >= size_) {
            found->open = -1;
            return false;
        }
        while (step < local) step += lead_bytes_[data_[step]] ? 2 : 1;
        if (step == local) {
            *synced = local;
            return true;
        }
        // `local` is the second byte of a pair of the walk from the top: the
        // search's own characters fall differently until the two meet.
        const uint8_t byte = data_[local];
        const bool is_lead = lead_bytes_[byte] != 0;
        if (byte == '[' && !is_lead) {
            *found = ReadTagAt(data_, size_, local);
            found->end_in_step = false;
            return false;
        }
        local += is_lead ? 2 : 1;
    }
}

bool TagIndex::Find(int32_t from, TagEntry* tag, size_t* next) const {
    if (from < 0) from = 0;
    if (from >= size_) return false;
    int32_t at = from;
    if (lead_) {
        TagEntry own;
        if (!Sync(from, &at, &own)) {
            if (own.open < 0) return false;
            *tag = own;
            *next = npos;
            return true;
        }
    }
    const size_t i = LowerBound(at);
    if (i == slots_.size()) {
        hint_ = i;
        return false;
    }
    *tag = Entry(i);
    *next = i + 1;
    hint_ = i + 1;
    return true;
}

size_t TagIndex::NextWithCode(size_t after, int32_t pos, uint32_t code) const {
    size_t i = after;
    if (i == npos) {
        const auto it = std::lower_bound(slots_.begin(), slots_.end(), pos,
                                         [](const Slot& e, int32_t p) { return e.open < p; });
        i = static_cast<size_t>(it - slots_.begin());
    } else {
        ++i;
    }
    const size_t stop = NextStop(i);
    for (; i < stop; ++i) {
        if (slots_[i].code == code) return i;
    }
    return npos;
}

}  // namespace vlm
