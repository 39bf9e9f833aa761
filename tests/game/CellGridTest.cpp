// The column grid of a model's cells finds what unit-cube colliders at the same positions would:
// the same cell at the same distance, for rays from any side, with cells stacked in a column,
// gaps, cells that do not take taps and rays that start inside a cube or the grid.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "game/CellGrid.h"

namespace {

using engine::Vec3;

// A face of 7 x 5 cells at depth 0 with holes, cells in front of and behind it, and a column
// whose only cell stands far back.
std::vector<Vec3> Cells() {
    std::vector<Vec3> cells;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            if ((x + 2 * y) % 9 != 4) cells.push_back({float(x), float(y), 0});
    for (Vec3 extra : {Vec3{1, 1, -1}, Vec3{1, 1, 1}, Vec3{1, 1, 2}, Vec3{3, 2, -2}, Vec3{5, 3, 1},
                       Vec3{6, 4, -1}, Vec3{8, 2, 3}, Vec3{-2, 0, 1}})
        cells.push_back(extra);
    return cells;
}

class CellGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        positions = Cells();
        grid.Build(positions);
        root = run.scene().CreateNode("reference");
        for (size_t i = 0; i < positions.size(); ++i) {
            engine::Node* n = run.scene().CreateNode("cell", root);
            n->SetLocalPosition(positions[i]);
            colliders.push_back(n->AddComponent<engine::BoxCollider>());
            index[n] = int(i);
        }
        takes.assign(positions.size(), true);
    }
    // What the colliders find, as a cell index (-1 none) and a distance.
    CellGrid::Hit Reference(Vec3 origin, Vec3 direction) {
        for (size_t i = 0; i < colliders.size(); ++i)
            colliders[i]->SetEnabled(takes[i]);
        engine::RaycastHit hit;
        if (!engine::Physics::Of(run).Raycast({origin, direction.Normalized()}, &hit)) return {};
        return {index.at(hit.node), hit.distance};
    }
    CellGrid::Hit Grid(Vec3 origin, Vec3 direction) {
        return grid.Pick(origin, direction.Normalized(), std::numeric_limits<float>::infinity(),
                         [this](uint32_t i) { return takes[i]; });
    }
    // Both ways agree for rays through a raster of points about the grid, all from one side.
    void ExpectSamePicks(Vec3 direction, int* hits) {
        const Vec3 d = direction.Normalized();
        for (float a = -4.13f; a < 11; a += 0.29f)
            for (float b = -4.07f; b < 9; b += 0.31f) {
                const Vec3 through{a, b, 0.5f * a - 0.25f * b};
                const Vec3 origin = through - d * 30;
                const CellGrid::Hit want = Reference(origin, d), got = Grid(origin, d);
                ASSERT_EQ(got.cell, want.cell) << "through " << a << ", " << b;
                if (want.cell >= 0) {
                    EXPECT_NEAR(got.distance, want.distance, 1e-3f);
                    ++*hits;
                }
            }
    }

    engine::Engine run;
    engine::Node* root = nullptr;
    std::vector<Vec3> positions;
    std::vector<engine::BoxCollider*> colliders;
    std::unordered_map<const engine::Node*, int> index;
    std::vector<bool> takes;
    CellGrid grid;
};

TEST_F(CellGridTest, FindsWhatTheCollidersFindFromEverySide) {
    // Straight on from both faces, oblique each way, steep enough to cross many columns before a
    // cell, along a row and along a column.
    const Vec3 directions[] = {{0, 0, 1},        {0, 0, -1},         {0.4f, 0.3f, 1}, {-0.4f, 0.3f, 1},
                               {0.4f, -0.3f, 1}, {-0.5f, -0.2f, -1}, {3, 1, 0.4f},    {-1, 2.5f, 0.3f},
                               {1, 0, 0.05f},    {0, 1, 0}};
    for (const Vec3& d : directions) {
        SCOPED_TRACE(testing::Message() << d.x << " " << d.y << " " << d.z);
        int hits = 0;
        ExpectSamePicks(d, &hits);
        EXPECT_GT(hits, 20) << "the raster meets the cells";
    }
}

// A painted cell whose taps are off lets the ray through to the cell behind it; a column whose
// cells all refuse is passed like a hole.
TEST_F(CellGridTest, CellsThatRefuseATapLetTheRayThrough) {
    const auto at = [this](Vec3 p) {
        for (size_t i = 0; i < positions.size(); ++i)
            if (positions[i] == p) return int(i);
        return -1;
    };
    const Vec3 down{0, 0, 1};
    EXPECT_EQ(Grid({1, 1, -10}, down).cell, at({1, 1, -1}));
    takes[size_t(at({1, 1, -1}))] = false;
    EXPECT_EQ(Grid({1, 1, -10}, down).cell, at({1, 1, 0}));
    EXPECT_NEAR(Grid({1, 1, -10}, down).distance, 9.5f, 1e-4f);
    takes[size_t(at({1, 1, 0}))] = false;
    takes[size_t(at({1, 1, 1}))] = false;
    EXPECT_EQ(Grid({1, 1, -10}, down).cell, at({1, 1, 2}));
    takes[size_t(at({1, 1, 2}))] = false;
    EXPECT_EQ(Grid({1, 1, -10}, down).cell, -1);
    // Every fourth cell refusing, from the oblique views.
    for (size_t i = 0; i < takes.size(); ++i)
        takes[i] = i % 4 != 1;
    int hits = 0;
    for (const Vec3& d : {Vec3{0.4f, 0.3f, 1}, Vec3{-0.6f, 0.2f, 1}, Vec3{0, 0, 1}})
        ExpectSamePicks(d, &hits);
    EXPECT_GT(hits, 0);
}

TEST_F(CellGridTest, RaysThatStartInsideOrStopShortOrMissFindWhatTheyShould) {
    // From inside the cube at (2, 2, 0): that cube is not hit, the next one along is.
    const Vec3 inside{2.1f, 2.2f, 0.1f};
    for (const Vec3& d : {Vec3{1, 0, 0}, Vec3{0, 0, 1}, Vec3{-1, -1, 0}, Vec3{0.3f, 0.5f, -1}}) {
        SCOPED_TRACE(testing::Message() << d.x << " " << d.y << " " << d.z);
        const CellGrid::Hit want = Reference(inside, d), got = Grid(inside, d);
        EXPECT_EQ(got.cell, want.cell);
        if (want.cell >= 0) {
            EXPECT_NEAR(got.distance, want.distance, 1e-4f);
        }
    }
    // Nothing within the greatest distance, away from the grid, or along a zero direction.
    const auto all = [](uint32_t) { return true; };
    EXPECT_EQ(grid.Pick({0, 0, -10}, {0, 0, 1}, 9.4f, all).cell, -1);
    EXPECT_GE(grid.Pick({0, 0, -10}, {0, 0, 1}, 9.6f, all).cell, 0);
    EXPECT_EQ(grid.Pick({20, 0, -10}, {0, 0, 1}, 1e9f, all).cell, -1);
    EXPECT_EQ(grid.Pick({0, 0, -10}, {0, 0, -1}, 1e9f, all).cell, -1);
    EXPECT_EQ(grid.Pick({0, 0, -10}, {0, 0, 0}, 1e9f, all).cell, -1);
    CellGrid none;
    none.Build({});
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.Pick({0, 0, -10}, {0, 0, 1}, 1e9f, all).cell, -1);
}

// Cells spread over millions of columns are refused with a log line instead of an empty grid
// the size of the spread.
TEST(CellGridSpread, AnAbsurdSpreadIsRefusedAndSaysSo) {
    engine::LogCapture log;
    CellGrid grid;
    grid.Build({{0, 0, 0}, {5000, 5000, 0}});
    EXPECT_TRUE(grid.empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "CellGrid: the cells spread over too many columns; none can be picked"));
    EXPECT_EQ(grid.Pick({0, 0, -10}, {0, 0, 1}, 1e9f, [](uint32_t) { return true; }).cell, -1);
}

// Random rays through a random block of cells, several to a column.
TEST(CellGridRandom, FindsWhatTheCollidersFindInADenseBlock) {
    engine::Engine run;
    std::mt19937 rng(7);
    std::vector<Vec3> cells;
    engine::Node* root = run.scene().CreateNode("reference");
    std::unordered_map<const engine::Node*, int> index;
    for (int x = -3; x < 9; ++x)
        for (int y = 0; y < 10; ++y)
            for (int z = -2; z < 3; ++z)
                if (rng() % 3 == 0) {
                    engine::Node* n = run.scene().CreateNode("cell", root);
                    n->SetLocalPosition({float(x), float(y), float(z)});
                    n->AddComponent<engine::BoxCollider>();
                    index[n] = int(cells.size());
                    cells.push_back(n->localPosition());
                }
    CellGrid grid;
    grid.Build(cells);
    // From anywhere about the block towards a point of it, some from inside it.
    std::uniform_real_distribution<float> coord(-12, 18), inBlock(-3, 9);
    int hits = 0;
    for (int n = 0; n < 3000; ++n) {
        const Vec3 origin{coord(rng), coord(rng), coord(rng)};
        const Vec3 d = (Vec3{inBlock(rng), inBlock(rng) + 2, inBlock(rng) * 0.4f} - origin).Normalized();
        engine::RaycastHit hit;
        const int want = engine::Physics::Of(run).Raycast({origin, d}, &hit) ? index.at(hit.node) : -1;
        const CellGrid::Hit got = grid.Pick(origin, d, 1e9f, [](uint32_t) { return true; });
        ASSERT_EQ(got.cell, want) << n;
        if (want >= 0) {
            EXPECT_NEAR(got.distance, hit.distance, 1e-3f);
            ++hits;
        }
    }
    EXPECT_GT(hits, 1000);
}

} // namespace
