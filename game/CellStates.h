// CellStates: writes the painted state of the open level's cells into a model's stored progress
// map (cell id as decimal text → 1 painted, 0 not).
//
// The map is ordered by its text keys. The cells are kept in that order, which is worked out again
// only when the level's cells change, so that a store walks the map once instead of looking up each
// of up to 65,536 cells. Between stores only a few cells change: while the cells and the map are
// the ones of the last store (the same map, of the same size, under the same `mapResets` count of
// its owner), only the cells whose state changed since are written. The map ends as a lookup and
// assignment per cell would leave it.
#pragma once

#include <cstdint>
#include <vector>

#include "savedata/CellStateMap.h"

class SceneBox;

class CellStates {
public:
    void Store(const std::vector<SceneBox*>& boxes, CellStateMap& map, uint64_t mapResets);

private:
    struct Cell {
        const SceneBox* box;
        int32_t id;
    };
    void Order(const std::vector<SceneBox*>& boxes);
    void StoreAll(CellStateMap& map);

    std::vector<Cell> source_;     // the cells in the controller's order, as the key order was made for
    std::vector<uint32_t> byKey_;  // indices into source_ in the order of their keys
    std::vector<int32_t> written_; // the states last written, as source_
    bool sharedIds_ = false;       // two cells have one id
    const CellStateMap* map_ = nullptr;
    size_t mapSize_ = 0;
    uint64_t mapResets_ = 0;
};
