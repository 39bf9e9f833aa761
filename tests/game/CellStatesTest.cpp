#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/CellStates.h"
#include "game/SceneBox.h"

namespace {

using CellMap = CellStateMap;

struct Cells {
    std::vector<std::unique_ptr<SceneBox>> owned;
    std::vector<SceneBox*> boxes;
    void Add(int32_t id, int32_t painted) {
        owned.push_back(std::make_unique<SceneBox>("1", engine::Color32{}, engine::Vec3(), 0, painted, id,
                                                   engine::Vec3()));
        boxes.push_back(owned.back().get());
    }
};

// What a store leaves: the map as a lookup and assignment per cell would leave it.
CellMap ByLookup(CellMap map, const std::vector<SceneBox*>& boxes) {
    for (const SceneBox* box : boxes)
        map[std::to_string(box->id)] = box->IsColouring;
    return map;
}

// The map holds other levels' cells, some of this level's and keys that are not numbers; the
// level's ids are out of text order, and with `shared` one is listed twice. Each step changes
// what a store sees: painted cells, a map loaded again, a new level, cells made again in the same
// places with other ids.
TEST(CellStates, EveryStoreLeavesTheMapAsALookupPerCellWould) {
    const CellMap stored = {{"", 1},  {"0", 1}, {"100", 0}, {"12", 1},
                            {"7", 0}, {"9", 1}, {"99", 1},  {"x", 0}};
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "an id shared by two cells" : "one cell an id");
        Cells cells;
        std::vector<int32_t> ids = {9, 10, 100, 2, 12, 1000, 99, 11, -4, 7};
        if (shared) ids.push_back(10);
        for (size_t i = 0; i < ids.size(); ++i)
            cells.Add(ids[i], int32_t(i % 2));
        CellStates states;
        uint64_t resets = 0;
        CellMap map = stored;
        auto store = [&](const std::vector<SceneBox*>& boxes) {
            const CellMap expected = ByLookup(map, boxes);
            states.Store(boxes, map, resets);
            EXPECT_EQ(map, expected);
        };
        store(cells.boxes);
        cells.boxes[3]->IsColouring = 1;
        cells.boxes[0]->IsColouring = 0;
        cells.boxes[1]->IsColouring = 0; // the first cell of a shared id
        store(cells.boxes);
        cells.boxes[1]->IsColouring = 1;
        store(cells.boxes);

        // The owner loads the stored map again, of the same size, with other states.
        ++resets;
        for (auto& [key, state] : map)
            state = 1 - state;
        store(cells.boxes);

        Cells next;
        for (int32_t id : {5, 50, 500, 3})
            next.Add(id, 1);
        store(next.boxes);
        next.boxes[0]->id = 8;
        store(next.boxes);
        next.boxes[2]->IsColouring = 0;
        store(next.boxes);
    }
}

} // namespace
