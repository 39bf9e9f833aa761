#include "game/CellStates.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string_view>

#include "game/SceneBox.h"

namespace {

struct Key {
    char text[12];
    size_t size;
    explicit Key(int32_t id) : size(size_t(std::to_chars(text, text + sizeof text, id).ptr - text)) {}
    std::string_view view() const { return {text, size}; }
};

} // namespace

void CellStates::Order(const std::vector<SceneBox*>& boxes) {
    source_.clear();
    source_.reserve(boxes.size());
    for (const SceneBox* box : boxes)
        source_.push_back({box, box->id});
    byKey_.resize(source_.size());
    for (size_t i = 0; i < byKey_.size(); ++i)
        byKey_[i] = uint32_t(i);
    // Stable: of two cells with one id the later is stored last, as a loop over the cells would.
    std::stable_sort(byKey_.begin(), byKey_.end(), [this](uint32_t a, uint32_t b) {
        return Key(source_[a].id).view() < Key(source_[b].id).view();
    });
    sharedIds_ = std::adjacent_find(byKey_.begin(), byKey_.end(), [this](uint32_t a, uint32_t b) {
                     return source_[a].id == source_[b].id;
                 }) != byKey_.end();
}

void CellStates::StoreAll(CellStateMap& map) {
    // Keys the map lacks (a level's cells the first time it is stored) go in together at the end.
    std::vector<CellStateMap::value_type> added;
    auto at = map.begin();
    for (uint32_t index : byKey_) {
        const Key key(source_[index].id);
        const int32_t state = written_[index];
        // A second cell of one id comes straight after the first.
        if (!added.empty() && added.back().first == key.view()) {
            added.back().second = state;
            continue;
        }
        if (at != map.begin() && std::prev(at)->first == key.view()) {
            std::prev(at)->second = state;
            continue;
        }
        // Mostly the level's cells follow each other in the map: the next entry is the cell's.
        while (at != map.end() && std::string_view(at->first) < key.view())
            ++at;
        if (at == map.end() || at->first != key.view()) {
            added.emplace_back(std::string(key.view()), state);
            continue;
        }
        at->second = state;
        ++at;
    }
    map.Merge(std::move(added));
}

void CellStates::Store(const std::vector<SceneBox*>& boxes, CellStateMap& map, uint64_t mapResets) {
    bool sameCells = boxes.size() == source_.size();
    for (size_t i = 0; sameCells && i < boxes.size(); ++i)
        sameCells = boxes[i] == source_[i].box && boxes[i]->id == source_[i].id;
    const bool sameMap = sameCells && &map == map_ && map.size() == mapSize_ && mapResets == mapResets_;
    if (!sameCells) Order(boxes);
    // Cells that share an id are written in the walk, where the last of them decides.
    if (!sameMap || sharedIds_) {
        written_.resize(boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i)
            written_[i] = boxes[i]->IsColouring;
        StoreAll(map);
    } else {
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i]->IsColouring == written_[i]) continue;
            written_[i] = boxes[i]->IsColouring;
            const Key key(source_[i].id);
            auto at = map.find(std::string(key.view()));
            if (at == map.end()) at = map.emplace(std::string(key.view()), 0).first;
            at->second = written_[i];
        }
    }
    map_ = &map;
    mapSize_ = map.size();
    mapResets_ = mapResets;
}
