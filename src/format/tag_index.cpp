#include "format/tag_index.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "format/four_cc.h"
#include "services/suite_set.h"

namespace vlm {

namespace {

constexpr int32_t kMaxTagName = 5;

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
    entries_.clear();
    steps_.clear();
    hint_ = 0;
    if (data == nullptr || size < 0) return false;
    data_ = data;
    size_ = size;
    lead_ = suites.HasLeadBytes();
    for (int byte = 0; byte < 256; ++byte) {
        lead_bytes_[byte] = suites.IsLeadByte(static_cast<uint8_t>(byte)) ? 1 : 0;
    }
    try {
        if (!lead_) {
            // Every byte begins a character: every '[' opens a tag. Counted
            // first, so that the entries take one block of their own size.
            size_t count = 0;
            for (const uint8_t* p = data; p < data + size; ++p) {
                p = static_cast<const uint8_t*>(
                    std::memchr(p, '[', static_cast<size_t>(data + size - p)));
                if (!p) break;
                ++count;
            }
            entries_.reserve(count);
            for (const uint8_t* p = data; p < data + size; ++p) {
                p = static_cast<const uint8_t*>(
                    std::memchr(p, '[', static_cast<size_t>(data + size - p)));
                if (!p) break;
                entries_.push_back(ReadTagAt(data, size, static_cast<int32_t>(p - data)));
            }
        } else {
            steps_.assign(static_cast<size_t>(size >> kStepShift) + 1, 0);
            size_t step = 0;
            int64_t mark = 0;        // the byte of checkpoint `step`
            size_t unsettled = 0;    // the first entry whose end is not yet passed
            int32_t pos = 0;
            while (pos < size) {
                const uint8_t byte = data[pos];
                const int32_t width = lead_bytes_[byte] ? 2 : 1;
                while (step < steps_.size() && mark < static_cast<int64_t>(pos) + width) {
                    steps_[step++] = pos;
                    mark += int64_t{1} << kStepShift;
                }
                // The entries whose end this walk has reached or stepped over.
                while (unsettled < entries_.size() && entries_[unsettled].end <= pos) {
                    entries_[unsettled].end_in_step = entries_[unsettled].end == pos;
                    ++unsettled;
                }
                if (byte == '[' && width == 1) {
                    entries_.push_back(ReadTagAt(data, size, pos));
                }
                pos += width;
            }
            // The walk ends at the image's end or one byte past it.
            for (; unsettled < entries_.size(); ++unsettled) {
                entries_[unsettled].end_in_step = entries_[unsettled].end == pos;
            }
            entries_.shrink_to_fit();
        }
    } catch (const std::bad_alloc&) {
        std::vector<TagEntry>().swap(entries_);
        std::vector<int32_t>().swap(steps_);
        return false;
    }
    built_ = true;
    return true;
}

size_t TagIndex::LowerBound(int32_t pos) const {
    const size_t n = entries_.size();
    size_t i = hint_ < n ? hint_ : n;
    // Mostly the search goes on from where the last one ended.
    if ((i == n || entries_[i].open >= pos) && (i == 0 || entries_[i - 1].open < pos)) return i;
    for (size_t k = 0; k < 4 && i < n && entries_[i].open < pos; ++k) ++i;
    if ((i == n || entries_[i].open >= pos) && (i == 0 || entries_[i - 1].open < pos)) return i;
    const auto it = std::lower_bound(
        entries_.begin(), entries_.end(), pos,
        [](const TagEntry& e, int32_t p) { return e.open < p; });
    return static_cast<size_t>(it - entries_.begin());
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
    if (i == entries_.size()) {
        hint_ = i;
        return false;
    }
    *tag = entries_[i];
    *next = i + 1;
    hint_ = i + 1;
    return true;
}

size_t TagIndex::NextWithCode(size_t after, int32_t pos, uint32_t code) const {
    size_t i = after;
    if (i == npos) {
        const auto it = std::lower_bound(
            entries_.begin(), entries_.end(), pos,
            [](const TagEntry& e, int32_t p) { return e.open < p; });
        i = static_cast<size_t>(it - entries_.begin());
    } else {
        ++i;
    }
    for (; i < entries_.size(); ++i) {
        if (entries_[i].kind != TagKind::kFound) return npos;
        if (entries_[i].code == code) return i;
    }
    return npos;
}

bool TagIndex::FindCode(int32_t from, uint32_t code, TagEntry* tag) const {
    const size_t n = entries_.size();
    int32_t at = from;
    for (;;) {
        TagEntry found;
        size_t next = npos;
        if (!Find(at, &found, &next)) return false;
        if (found.kind != TagKind::kFound || found.code == code) {
            *tag = found;
            return true;
        }
        at = found.end;
        if (next == npos || !found.end_in_step) continue;
        // The search goes on from the tag's end, which the walk from the top
        // shares: the entries from there are its answers.
        size_t i = next;
        bool resync = false;
        for (; i < n; ++i) {
            const TagEntry& e = entries_[i];
            if (e.open < at) continue;  // a '[' inside the name before
            if (e.kind != TagKind::kFound || e.code == code) {
                *tag = e;
                hint_ = i + 1;
                return true;
            }
            at = e.end;
            if (!e.end_in_step) {
                resync = true;
                break;
            }
        }
        if (!resync) {
            hint_ = n;
            return false;
        }
    }
}

}  // namespace vlm
