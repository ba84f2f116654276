// The in-memory host project: items, compositions, layers and what hangs on
// them. Ids and indexes are positions in the tables of HostState, never reused.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "state/block_table.h"
#include "state/node_pool.h"
#include "state/time_ordered.h"
#include "zelvane/zv_types.h"

namespace zvh {

enum class ItemKind : uint8_t { kFolder, kFootage, kPlaceholder, kSolid, kComposition };

struct Item {
    int32_t id = 0;
    ItemKind kind = ItemKind::kFolder;
    bool has_layer_id = false;
    int32_t parent = 0;     // item id of the folder; 0: the root folder (or none, for the root)
    std::string_view name;  // texts in the host's arena (HostState::names)
    std::string_view path;  // footage and placeholder
    int32_t width = 0;
    int32_t height = 0;
    ZvRatio pixel_aspect{1, 1};
    ZvTime duration{0, 1};
    int32_t flags = 0;
    int32_t layer_id = 0;
    ZvColor color{1, 0, 0, 0};  // solid
    int32_t footage = -1;       // footage index (footage and placeholder)
    int32_t comp = -1;          // composition index
};

struct Footage {
    bool placeholder = false;
    std::string_view path;  // texts in the host's arena (HostState::names)
    std::string_view name;
    int32_t width = 0;
    int32_t height = 0;
    ZvRatio pixel_aspect{1, 1};
    ZvTime duration{0, 1};
    int32_t flags = 0;
    bool has_layer_id = false;
    int32_t layer_id = 0;
    int32_t item = 0;     // item id once added to the project
    int32_t lookup = -1;  // the request of the plug-in it answers (HostState::lookups)
};

// A marker's four texts (name, chapter, URL, frame target) kept one after
// the other in the host's arena: most markers have one short text or none,
// and a layer may hold tens of thousands of them.
class MarkerTexts {
public:
    static constexpr size_t size() { return 4; }
    std::string_view operator[](size_t i) const {
        const uint32_t begin = i == 0 ? 0 : end_[i - 1];
        return std::string_view(all_ + begin, end_[i] - begin);
    }
    void Set(const std::array<std::string_view, 4>& texts, TextArena& arena) {
        size_t total = 0;
        for (const std::string_view text : texts) total += text.size();
        char* const room = total == 0 ? nullptr : arena.Room(total);
        size_t at = 0;
        for (size_t i = 0; i < 4; ++i) {
            if (!texts[i].empty()) std::memcpy(room + at, texts[i].data(), texts[i].size());
            at += texts[i].size();
            end_[i] = static_cast<uint32_t>(at);
        }
        all_ = room == nullptr ? "" : room;
    }

private:
    const char* all_ = "";
    std::array<uint32_t, 4> end_{};
};

struct Marker {
    ZvTime time{0, 1};
    MarkerTexts texts;
};

struct ParamKey {
    ZvTime time{0, 1};
    std::array<double, 4> value{};
};

// An applied effect's keyframes, by parameter index (in the order of the
// index), each parameter's in time order: a flat array of the parameters
// that have any, as an effect has a few.
class ParamKeyTable {
public:
    using Entry = std::pair<int32_t, TimeOrdered<ParamKey>>;
    // The parameter's keyframes, made empty at the first use.
    TimeOrdered<ParamKey>& operator[](int32_t param) {
        auto at = std::lower_bound(entries_.begin(), entries_.end(), param,
                                   [](const Entry& e, int32_t p) { return e.first < p; });
        if (at == entries_.end() || at->first != param) {
            at = entries_.emplace(at, param, TimeOrdered<ParamKey>());
        }
        return at->second;
    }
    size_t size() const { return entries_.size(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
};

struct AppliedEffect {
    int32_t installed = 0;  // catalog index
    int32_t layer = 0;      // layer index
    ParamKeyTable keys;
};

// A short list of indexes that grows at the end (a layer's applied
// effects: most layers have none): a pointer and two counts.
class IndexList {
public:
    IndexList() = default;
    IndexList(IndexList&&) noexcept = default;
    IndexList& operator=(IndexList&&) noexcept = default;
    IndexList(const IndexList& other) { *this = other; }
    IndexList& operator=(const IndexList& other) {
        if (this != &other) {
            std::unique_ptr<int32_t[]> data(other.size_ == 0 ? nullptr : new int32_t[other.size_]);
            std::copy(other.begin(), other.end(), data.get());
            data_ = std::move(data);
            size_ = other.size_;
            cap_ = other.size_;
        }
        return *this;
    }

    void push_back(int32_t index) {
        if (size_ == cap_) {
            const uint32_t cap = cap_ == 0 ? 1 : cap_ * 2;
            std::unique_ptr<int32_t[]> data(new int32_t[cap]);
            std::copy(begin(), end(), data.get());
            data_ = std::move(data);
            cap_ = cap;
        }
        data_[size_++] = index;
    }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    int32_t operator[](size_t i) const { return data_[i]; }
    const int32_t* begin() const { return data_.get(); }
    const int32_t* end() const { return data_.get() + size_; }

private:
    std::unique_ptr<int32_t[]> data_;
    uint32_t size_ = 0;
    uint32_t cap_ = 0;
};

struct Layer {
    int32_t comp = 0;       // composition index
    int32_t made = 0;       // 1 for the first layer made in its composition
    std::string_view name;  // in the host's arena (HostState::names)
    int32_t source = 0;     // item id
    int32_t flags = 3;
    ZvTime in_point{0, 1};
    ZvTime out_point{0, 1};
    ZvTime start_time{0, 1};
    ZvRatio stretch{1, 1};
    std::array<double, 3> scale{{100, 100, 100}};
    std::array<double, 3> position{{0, 0, 0}};
    TimeOrdered<Marker> markers;  // in time order
    IndexList effects;            // applied effect indexes, in order of application
};

struct Composition {
    int32_t item = 0;
    int32_t width = 0;
    int32_t height = 0;
    ZvRatio pixel_aspect{1, 1};
    ZvRatio frame_rate{1, 1};
    ZvTime duration{0, 1};
    ZvColor background{1, 0, 0, 0};
    std::vector<int32_t> layers;  // layer indexes in creation order (the last is on top)
};

struct InstalledEffect {
    std::string match_name;
    std::vector<int32_t> params;
};

struct MediaEntry {
    std::string path;
    int32_t width = 0;
    int32_t height = 0;
    ZvRatio pixel_aspect{1, 1};
    ZvTime duration{0, 1};
    int32_t flags = 0;
};

}  // namespace zvh
