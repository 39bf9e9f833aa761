// PaintingOrder: the order a level's cells are recoloured in when its painting is shown again.
//
// The saved painting order holds the cell ids in the order the player painted them. It is used
// when it names every cell of the level exactly once; otherwise (an old save, a damaged one) the
// cells go front to back by depth, z ascending, keeping their own order among equals.
#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

template <class Cell, class IdOf, class DepthOf>
std::vector<Cell*> ReplayOrderOf(const std::vector<Cell*>& level, const std::vector<int32_t>& order,
                                 IdOf idOf, DepthOf depthOf, bool* fallback) {
    std::vector<Cell*> cells;
    if (order.size() == level.size()) {
        std::unordered_map<int32_t, Cell*> byId;
        byId.reserve(level.size());
        for (Cell* cell : level)
            byId.emplace(idOf(*cell), cell);
        cells.reserve(order.size());
        for (int32_t id : order) {
            auto it = byId.find(id);
            if (it == byId.end() || !it->second) break; // not in the level, or named twice
            cells.push_back(it->second);
            it->second = nullptr;
        }
        if (cells.size() == level.size()) {
            if (fallback) *fallback = false;
            return cells;
        }
    }
    cells = level;
    std::stable_sort(cells.begin(), cells.end(),
                     [&](const Cell* a, const Cell* b) { return depthOf(*a) < depthOf(*b); });
    if (fallback) *fallback = true;
    return cells;
}
