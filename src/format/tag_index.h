// The tag index: every section tag of a file image, found in one forward pass
// with the tag search's own rules, so that a search from the top or from any
// cursor is a lookup instead of a walk over the bytes.
//
// The search's rules: a '[' opens a tag where a character begins and the '['
// is not itself a lead byte; with a double-byte code page the characters are
// counted from where the search starts. The index walks the characters from
// the start of the image once. A search that starts where that walk has a
// character is the walk's from there on; one that starts inside a character
// of it (its pairs fall differently) walks on by itself until both walks meet
// at a character start, and from there it is the index again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vlm {

class SuiteSet;

enum class TagKind : uint8_t {
    kFound,      // a tag: code, and the cursor after its ']'
    kMalformed,  // no ']' within the name's bound: reported, the cursor where it stopped
    kCutShort,   // the '[' is the image's last byte: end of data
};

struct TagEntry {
    int32_t open = 0;  // the '['
    int32_t end = 0;   // where the search leaves the cursor
    uint32_t code = 0;
    TagKind kind = TagKind::kFound;
    // With a double-byte code page: `end` is a character start of the walk
    // from the top (always true otherwise).
    bool end_in_step = true;
};

// What the tag search reads at a '[' at `open` (open < size).
TagEntry ReadTagAt(const uint8_t* data, int32_t size, int32_t open);

class TagIndex {
public:
    // Walks the image once; false (and an index that is not used: the
    // searches walk the bytes) when memory runs out or when the image holds
    // more than one '[' in 16 bytes beyond the first 65,536, so that the
    // index never takes more than about the image's own size. The suite set
    // gives the code page's lead bytes.
    bool Build(const uint8_t* data, int32_t size, const SuiteSet& suites);

    // True when this index was built over exactly these bytes.
    bool Covers(const uint8_t* data, int32_t size) const {
        return built_ && data == data_ && size == size_;
    }

    // The first tag that a search from `from` (0 <= from) finds: false when
    // there is none. `*next` is the entry after it in the index, or npos when
    // the tag was found by the search's own walk.
    bool Find(int32_t from, TagEntry* tag, size_t* next) const;

    // The tag that a search from `from` for `code` stops at: the first one
    // with that code, or the first that ends the search (malformed, cut
    // short); false when there is none.
    bool FindCode(int32_t from, uint32_t code, TagEntry* tag) const {
        int32_t start = 0;
        return FindFirst(from, [code](uint32_t c) { return c == code; }, tag, &start);
    }

    // The tag that searches from `from`, each going on from the end of the
    // tag before, stop at: the first whose code `wanted` accepts, or the
    // first that ends a search; false when there is none. `*start`: where the
    // search that finds it starts (`from`, or the end of the tag before).
    template <class Wanted>
    bool FindFirst(int32_t from, Wanted wanted, TagEntry* tag, int32_t* start) const;

    // How many found tags have a code for which `pred` is true.
    template <class Pred>
    size_t CountCodes(Pred pred) const {
        size_t n = 0;
        for (const Slot& slot : slots_) n += pred(slot.code) ? 1 : 0;
        return n;
    }

    // The number of tags, and tag `i` of them in file order.
    size_t size() const { return slots_.size(); }
    TagEntry Entry(size_t i) const;

    // For reading ahead of the search (a guess that changes nothing): the
    // first tag after tag `after` (or from the first whose '[' is at or after
    // `pos`, when `after` is npos) with `code`; npos when there is none before
    // a tag that would end a search.
    size_t NextWithCode(size_t after, int32_t pos, uint32_t code) const;

    static constexpr size_t npos = static_cast<size_t>(-1);

private:
    // The first entry whose '[' is at or after `pos`.
    size_t LowerBound(int32_t pos) const;
    // From `from`: either a character start of the walk from the top (true,
    // *synced set), or the search's own walk finds a '[' before the two meet
    // (false, *found set), or the image ends first (false, found.open < 0).
    bool Sync(int32_t from, int32_t* synced, TagEntry* found) const;

    static constexpr int kStepShift = 8;  // a walk checkpoint per 256 bytes

    // A tag as kept: where its '[' is and its code (0 unless found); the
    // rest is read again from the bytes when it is asked for (ReadTagAt).
    struct Slot {
        int32_t open;
        uint32_t code;
    };
    // The first tag at or after `i` that ends a search (slots_.size(): none).
    size_t NextStop(size_t i) const;

    const uint8_t* data_ = nullptr;
    int32_t size_ = 0;
    bool built_ = false;
    bool lead_ = false;
    // Every tag found, every '[' at least 7 bytes after the one before (past
    // the end of its tag) and no lead bytes: a search that goes on from the
    // end of a tag then finds just the next tag, and FindCode is the first
    // tag with the code at or after the start.
    bool plain_ = false;
    uint8_t lead_bytes_[256] = {};
    std::vector<Slot> slots_;
    // The few tags that are not found ones, and (with lead bytes) those whose
    // end is not a character start of the walk from the top: indexes, ascending.
    std::vector<uint32_t> stops_;
    std::vector<uint32_t> off_step_;
    // With lead bytes: the last character start at or before each 256th byte.
    std::vector<int32_t> steps_;
    mutable size_t hint_ = 0;  // where the last lookup ended
};

template <class Wanted>
bool TagIndex::FindFirst(int32_t from, Wanted wanted, TagEntry* tag, int32_t* start) const {
    const size_t n = slots_.size();
    if (plain_) {
        // Each search from the end of a tag finds the next tag: the answer
        // is the first wanted one from the start, found by one walk over the
        // codes, and its search starts at the end of the tag before it.
        if (from >= size_) return false;
        const size_t first = LowerBound(from < 0 ? 0 : from);
        size_t i = first;
        while (i < n && !wanted(slots_[i].code)) ++i;
        if (i == n) {
            hint_ = n;
            return false;
        }
        *tag = Entry(i);
        *start = i == first ? from : Entry(i - 1).end;
        hint_ = i + 1;
        return true;
    }
    int32_t at = from;
    for (;;) {
        TagEntry found;
        size_t next = npos;
        if (!Find(at, &found, &next)) return false;
        if (found.kind != TagKind::kFound || wanted(found.code)) {
            *tag = found;
            *start = at;
            return true;
        }
        at = found.end;
        if (next == npos || !found.end_in_step) continue;
        // The search goes on from the tag's end, which the walk from the top
        // shares: the tags from there are its answers.
        size_t i = next;
        size_t stop = NextStop(i);
        size_t before = next - 1;  // the tag the next search goes on from
        bool exact = true;         // `at` is that tag's end
        bool resync = false;
        for (; i < n; ++i) {
            if (slots_[i].open < at) {  // a '[' inside the name of the tag before
                if (i == stop) stop = NextStop(i + 1);
                continue;
            }
            if (i == stop || wanted(slots_[i].code)) {
                *tag = Entry(i);
                *start = exact ? at : Entry(before).end;
                hint_ = i + 1;
                return true;
            }
            before = i;
            // A tag ends at most 7 bytes after its '[': when the next '['
            // is that far on, this tag's end need not be read again.
            if (off_step_.empty() && (i + 1 >= n || slots_[i + 1].open >= slots_[i].open + 7)) {
                at = slots_[i].open + 1;
                exact = false;
                continue;
            }
            const TagEntry e = Entry(i);
            at = e.end;
            exact = true;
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
