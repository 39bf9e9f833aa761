#include "game/CellStates.h"

#include <algorithm>
#include <charconv>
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
    byKey_ = source_;
    // Stable: of two cells with one id the later is stored last, as a loop over the cells would.
    std::stable_sort(byKey_.begin(), byKey_.end(),
                     [](const Cell& a, const Cell& b) { return Key(a.id).view() < Key(b.id).view(); });
}

void CellStates::Store(const std::vector<SceneBox*>& boxes, std::map<std::string, int32_t>& map) {
    bool same = boxes.size() == source_.size();
    for (size_t i = 0; same && i < boxes.size(); ++i)
        same = boxes[i] == source_[i].box && boxes[i]->id == source_[i].id;
    if (!same) Order(boxes);
    auto at = map.begin();
    for (const Cell& cell : byKey_) {
        const Key key(cell.id);
        // Mostly the level's cells follow each other in the map: the next entry is the cell's.
        if (at == map.end() || at->first != key.view()) {
            while (at != map.end() && std::string_view(at->first) < key.view())
                ++at;
            if (at == map.end() || at->first != key.view())
                at = map.emplace_hint(at, std::string(key.view()), cell.box->IsColouring);
        }
        at->second = cell.box->IsColouring;
        ++at; // a second cell of one id finds its entry through the hint
    }
}
