// CellStates: writes the painted state of the open level's cells into a model's stored progress
// map (cell id as decimal text → 1 painted, 0 not).
//
// The map is ordered by its text keys. The cells are kept in that order, which is worked out again
// only when the level's cells change, so that a store walks the map once instead of looking up each
// of up to 65,536 cells. The map ends as a lookup and assignment per cell would leave it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class SceneBox;

class CellStates {
public:
    void Store(const std::vector<SceneBox*>& boxes, std::map<std::string, int32_t>& map);

private:
    struct Cell {
        const SceneBox* box;
        int32_t id;
        bool operator==(const Cell&) const = default;
    };
    void Order(const std::vector<SceneBox*>& boxes);

    std::vector<Cell> source_; // the cells in the controller's order, as the key order was made for
    std::vector<Cell> byKey_;
};
