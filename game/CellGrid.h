// CellGrid: the first of a model's cells that a ray meets, found by walking the (x, y) columns
// the ray crosses instead of testing every cell.
//
// Cells are unit cubes centred on integer positions in the space of the model's "boxs" node. The
// grid keeps, per column, the cells in it (a front has about one a column, but any number is
// fine), packed in one array. A pick walks the columns under the ray in the order it crosses
// them and slab-tests the cubes of each; the first column that holds a hit holds the nearest one.
// A ray that starts inside a cube does not hit that cube.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Math.h"

class CellGrid {
public:
    struct Hit {
        int32_t cell = -1; // the cell's index in the built list; -1 none
        float distance = std::numeric_limits<float>::infinity(); // along the ray, in its units
    };

    // The grid of cells at these positions (rounded to whole numbers); a cell's index is its place.
    void Build(const std::vector<engine::Vec3>& positions);
    void Clear();
    bool empty() const { return entries_.empty(); }
    size_t MemoryBytes() const;

    // The nearest cube along origin + t * direction, 0 <= t <= maxDistance, among the cells that
    // `accept(index)` lets through. The direction need not be unit length: the distance is in t.
    template <class Accept>
    Hit Pick(engine::Vec3 origin, engine::Vec3 direction, float maxDistance, Accept&& accept) const;

private:
    struct Entry {
        uint32_t cell;
        float z;
    };
    // A walk along the columns under a ray.
    struct Walk {
        engine::Vec3 origin, inverse;
        float to = 0;     // where the ray leaves the grid's box (or its greatest distance)
        int x = 0, y = 0; // the column
        int stepX = 0, stepY = 0;
        float columnEnd = 0; // where the ray leaves the column
    };
    // The span of the ray inside the grid's box and its first column; false when it misses.
    bool Start(engine::Vec3 origin, engine::Vec3 direction, float maxDistance, Walk* walk) const;
    // Moves the walk to the next column; false past the grid or the span.
    bool Step(Walk* walk) const;
    // Entry distance of the ray into the unit cube about `centre`, or -1 when it misses it,
    // starts inside it or enters beyond maxDistance.
    static float EnterCube(engine::Vec3 origin, engine::Vec3 inverse, engine::Vec3 centre,
                           float maxDistance) {
        float enter = -std::numeric_limits<float>::infinity();
        float exit = std::numeric_limits<float>::infinity();
        for (int a = 0; a < 3; ++a) {
            float t0 = (centre[a] - 0.5f - origin[a]) * inverse[a];
            float t1 = (centre[a] + 0.5f - origin[a]) * inverse[a];
            if (t0 > t1) std::swap(t0, t1);
            enter = std::max(enter, t0);
            exit = std::min(exit, t1);
        }
        if (enter > exit || enter < 0 || enter > maxDistance) return -1;
        return enter;
    }

    int x0_ = 0, y0_ = 0, width_ = 0, height_ = 0;
    float zLo_ = 0, zHi_ = 0;
    std::vector<uint32_t> start_; // column c holds entries_[start_[c], start_[c + 1])
    std::vector<Entry> entries_;
};

template <class Accept>
CellGrid::Hit CellGrid::Pick(engine::Vec3 origin, engine::Vec3 direction, float maxDistance,
                             Accept&& accept) const {
    Hit best;
    best.distance = maxDistance;
    Walk walk;
    if (!Start(origin, direction, maxDistance, &walk)) return {};
    do {
        const uint32_t column = uint32_t((walk.y - y0_) * width_ + (walk.x - x0_));
        for (uint32_t i = start_[column]; i < start_[column + 1]; ++i) {
            const Entry& e = entries_[i];
            const float t =
                EnterCube(origin, walk.inverse, {float(walk.x), float(walk.y), e.z}, best.distance);
            if (t < 0 || (best.cell >= 0 && t >= best.distance) || !accept(e.cell)) continue;
            best.cell = int32_t(e.cell);
            best.distance = t;
        }
        // Every cube of a later column is entered after the ray has left this one.
        if (best.cell >= 0 && best.distance <= walk.columnEnd) break;
    } while (Step(&walk));
    if (best.cell < 0) return {};
    return best;
}
