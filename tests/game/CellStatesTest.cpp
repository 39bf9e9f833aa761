#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/CellStates.h"
#include "game/SceneBox.h"

namespace {

struct Cells {
    std::vector<std::unique_ptr<SceneBox>> owned;
    std::vector<SceneBox*> boxes;
    void Add(int32_t id, int32_t painted) {
        owned.push_back(std::make_unique<SceneBox>("1", engine::Color32{}, engine::Vec3(), nullptr, nullptr,
                                                   0, painted, id, nullptr, nullptr, engine::Vec3()));
        boxes.push_back(owned.back().get());
    }
};

// What a store leaves: the map as a lookup and assignment per cell would leave it.
std::map<std::string, int32_t> ByLookup(std::map<std::string, int32_t> map,
                                        const std::vector<SceneBox*>& boxes) {
    for (const SceneBox* box : boxes)
        map[std::to_string(box->id)] = box->IsColouring;
    return map;
}

// The map holds other levels' cells, some of this level's and keys that are not numbers; the
// level's ids are out of text order and one is listed twice.
TEST(CellStates, StoreLeavesTheMapAsALookupPerCellWould) {
    const std::map<std::string, int32_t> stored = {{"", 1},  {"0", 1}, {"100", 0}, {"12", 1},
                                                   {"7", 0}, {"9", 1}, {"99", 1},  {"x", 0}};
    Cells cells;
    const int32_t ids[] = {9, 10, 100, 2, 12, 1000, 99, 11, -4, 7, 10};
    for (size_t i = 0; i < std::size(ids); ++i)
        cells.Add(ids[i], int32_t(i % 2));
    CellStates states;
    std::map<std::string, int32_t> map = stored;
    states.Store(cells.boxes, map);
    EXPECT_EQ(map, ByLookup(stored, cells.boxes));

    // Painting changes states without changing the cells; a new level brings other cells.
    cells.boxes[3]->IsColouring = 1;
    cells.boxes[0]->IsColouring = 0;
    std::map<std::string, int32_t> expected = ByLookup(map, cells.boxes);
    states.Store(cells.boxes, map);
    EXPECT_EQ(map, expected);
    Cells next;
    for (int32_t id : {5, 50, 500, 3})
        next.Add(id, 1);
    expected = ByLookup(map, next.boxes);
    states.Store(next.boxes, map);
    EXPECT_EQ(map, expected);
    // Cells made again in the same places with other ids are not taken for the old ones.
    next.boxes[0]->id = 8;
    expected = ByLookup(map, next.boxes);
    states.Store(next.boxes, map);
    EXPECT_EQ(map, expected);
}

} // namespace
