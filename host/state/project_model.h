// The in-memory host project: items, compositions, layers and what hangs on
// them. Ids and indexes are positions in the tables of HostState, never reused.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "state/node_pool.h"
#include "state/time_ordered.h"
#include "zelvane/zv_types.h"

namespace zvh {

enum class ItemKind { kFolder, kFootage, kPlaceholder, kSolid, kComposition };

struct Item {
    int32_t id = 0;
    ItemKind kind = ItemKind::kFolder;
    std::string_view name;  // texts in the host's arena (HostState::names)
    int32_t parent = 0;     // item id of the folder; 0: the root folder (or none, for the root)
    std::string_view path;  // footage and placeholder
    int32_t width = 0;
    int32_t height = 0;
    ZvRatio pixel_aspect{1, 1};
    ZvTime duration{0, 1};
    int32_t flags = 0;
    bool has_layer_id = false;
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

// A marker's four texts (name, chapter, URL, frame target) kept in one text:
// most markers have one short text or none, and a layer may hold tens of
// thousands of them.
class MarkerTexts {
public:
    static constexpr size_t size() { return 4; }
    std::string_view operator[](size_t i) const {
        const uint32_t begin = i == 0 ? 0 : end_[i - 1];
        return std::string_view(all_).substr(begin, end_[i] - begin);
    }
    void Set(const std::array<std::string_view, 4>& texts) {
        all_.clear();
        for (size_t i = 0; i < 4; ++i) {
            all_.append(texts[i].data(), texts[i].size());
            end_[i] = static_cast<uint32_t>(all_.size());
        }
    }

private:
    std::string all_;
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
    TimeOrdered<Marker> markers;   // in time order
    std::vector<int32_t> effects;  // applied effect indexes, in order of application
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
