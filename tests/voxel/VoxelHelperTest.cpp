#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "voxel/VoxelHelper.h"

using engine::Color;
using engine::Color32;
using engine::Vec2;
using engine::Vec3;

namespace {

struct Built {
    VoxelPositionLists positions;
    VoxelIndexLists indices;
    VoxelColorLists colors;
    VoxelUVLists uvs;
    size_t Faces(size_t sub) const { return positions[sub].size() / 4; }
};

VoxelPalettePtr TestPalette() {
    auto p = std::make_shared<VoxelPalette>();
    for (int i = 0; i < 256; ++i)
        (*p)[i] = Color(i / 255.0f, 0.5f, 1.0f - i / 255.0f, 1);
    return p;
}

Built Build(const VoxelGridPtr& grid, bool ao = false, bool debug = false, float strength = 0.3f) {
    VoxelHelper::setDebugInfo(debug, ao, Color(1, 0, 1, 1), strength);
    Built b;
    VoxelHelper::BuildChunkUnlimit(grid, TestPalette(), b.positions, b.indices, b.colors, b.uvs);
    return b;
}

Vec3 TriangleNormal(const std::vector<Vec3>& p, const std::vector<uint32_t>& idx, size_t tri) {
    Vec3 a = p[idx[tri * 3]], b = p[idx[tri * 3 + 1]], c = p[idx[tri * 3 + 2]];
    return Vec3::Cross(b - a, c - a);
}

TEST(VoxelHelper, LoneBlockHasSixOutwardFacesInItsColour) {
    auto grid = VoxelGrid::FromEntries(1, 1, 1, {{0, 0, 0, 7}});
    for (bool ao : {false, true}) {
        Built b = Build(grid, ao);
        ASSERT_EQ(b.positions.size(), 1u);
        EXPECT_EQ(b.positions[0].size(), 24u);
        EXPECT_EQ(b.indices[0].size(), 36u);
        EXPECT_EQ(b.uvs[0], std::vector<Vec2>(24, Vec2{0, 0}));
        EXPECT_EQ(b.colors[0], std::vector<Color32>(24, (*TestPalette())[7].ToColor32())) << "ao " << ao;
        // Each quad spans the unit cube's face and both its triangles face outwards.
        for (size_t face = 0; face < 6; ++face) {
            Vec3 centre;
            for (int v = 0; v < 4; ++v)
                centre += b.positions[0][face * 4 + v] * 0.25f;
            Vec3 outward = centre - Vec3(0.5f, 0.5f, 0.5f);
            EXPECT_FLOAT_EQ(outward.Length(), 0.5f) << face;
            for (size_t t = face * 2; t < face * 2 + 2; ++t) {
                Vec3 n = TriangleNormal(b.positions[0], b.indices[0], t);
                EXPECT_GT(Vec3::Dot(n, outward), 0.0f) << "face " << face << " triangle " << t;
            }
        }
    }
}

TEST(VoxelHelper, FacesFollowTheTableOrderAndCorners) {
    // Left, Right, Top, Bottom, Front, Back, each starting at its table corner.
    auto grid = VoxelGrid::FromEntries(3, 3, 3, {{1, 1, 1, 0}});
    Built b = Build(grid);
    const Vec3 corners[6] = {{1, 1, 1}, {2, 1, 1}, {1, 2, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 2}};
    const Vec3 opposite[6] = {{1, 2, 2}, {2, 2, 2}, {2, 2, 2}, {2, 1, 2}, {2, 2, 1}, {2, 2, 2}};
    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(b.positions[0][f * 4], corners[f]) << f;
        EXPECT_EQ(b.positions[0][f * 4 + 2], opposite[f]) << f;
    }
}

TEST(VoxelHelper, FacesBetweenBlocksAreNotBuilt) {
    struct Case {
        std::vector<VoxelGrid::Entry> blocks;
        size_t faces;
    };
    const Case cases[] = {
        {{{0, 0, 0, 1}, {1, 0, 0, 1}}, 10},
        {{{0, 0, 0, 1}, {0, 1, 0, 1}}, 10},
        {{{0, 0, 0, 1}, {0, 0, 1, 1}}, 10},
        {{{0, 0, 0, 1}, {1, 1, 1, 1}}, 12},
        {{{0, 0, 0, 1},
          {1, 0, 0, 1},
          {0, 1, 0, 1},
          {1, 1, 0, 1},
          {0, 0, 1, 1},
          {1, 0, 1, 1},
          {0, 1, 1, 1},
          {1, 1, 1, 1}},
         24},
    };
    for (const Case& c : cases) {
        Built b = Build(VoxelGrid::FromEntries(2, 2, 2, c.blocks));
        EXPECT_EQ(b.Faces(0), c.faces) << c.blocks.size();
        EXPECT_EQ(b.indices[0].size(), c.faces * 6);
    }
}

TEST(VoxelHelper, AmbientOcclusionDarkensTheCornersNextToANeighbour) {
    // The block's Top face with (x+1, y+1, z) occupied: its two vertices on the x+1 edge darken.
    auto grid = VoxelGrid::FromEntries(3, 3, 3, {{0, 0, 0, 40}, {1, 1, 0, 90}});
    Built b = Build(grid, true, false, 0.3f);
    // Meshes store RGBA8, and the stored colour is what darkens.
    Color base = Color((*TestPalette())[40].ToColor32());
    Color dark = VoxelHelper::Darken(base, 0.3f);
    const size_t top = 2 * 4; // faces of block (0,0,0): Left, Right, Top, ...
    ASSERT_EQ(b.positions[0][top], Vec3(0, 1, 0));
    EXPECT_EQ(b.colors[0][top + 0], base.ToColor32());
    EXPECT_EQ(b.colors[0][top + 1], base.ToColor32());
    EXPECT_EQ(b.colors[0][top + 2], dark.ToColor32());
    EXPECT_EQ(b.colors[0][top + 3], dark.ToColor32());
    EXPECT_EQ(b.positions[0][top + 2].x, 1.0f);
    EXPECT_EQ(b.positions[0][top + 3].x, 1.0f);
    // 70 % of the HSV value with hue and saturation kept: the same as scaling r, g, b; alpha 1.
    EXPECT_NEAR(dark.r, base.r * 0.7f, 1e-5f);
    EXPECT_NEAR(dark.g, base.g * 0.7f, 1e-5f);
    EXPECT_NEAR(dark.b, base.b * 0.7f, 1e-5f);
    EXPECT_EQ(dark.a, 1.0f);

    Built debug = Build(grid, true, true);
    EXPECT_EQ(debug.colors[0][top + 2], (Color32{255, 0, 255, 255}));
    EXPECT_EQ(debug.colors[0][top + 3], (Color32{255, 0, 255, 255}));
    EXPECT_EQ(debug.colors[0][top + 0], base.ToColor32());
}

TEST(VoxelHelper, AmbientOcclusionCornerOrderPerFace) {
    // A block at the centre of a 3x3x3 grid with one diagonal neighbour in each face's plane darkens
    // exactly one vertex of that face: the one at the corner the neighbour touches.
    for (int dx : {-1, 1})
        for (int dy : {-1, 1}) {
            auto grid = VoxelGrid::FromEntries(3, 3, 3, {{1, 1, 1, 10}, {1 + dx, 1 + dy, 0, 20}});
            Built b = Build(grid, true, true);
            // The neighbour's six faces come first when it lies lower (grid order is y first).
            const size_t front = 4 * 4 + (dy < 0 ? 24 : 0);
            ASSERT_EQ(b.positions[0][front], Vec3(1, 1, 1));
            for (int v = 0; v < 4; ++v) {
                Vec3 p = b.positions[0][front + v];
                bool touches = p.x == 1.5f + 0.5f * dx && p.y == 1.5f + 0.5f * dy;
                EXPECT_EQ(b.colors[0][front + v] == (Color32{255, 0, 255, 255}), touches)
                    << dx << dy << " vertex " << v;
            }
        }
}

TEST(VoxelHelper, WholeGridSplitsAfterSixteenThousandTwoHundredFiftyFaces) {
    // Separated blocks have six faces each: the count passes 16250 after the 2709th block.
    auto separated = [](int count) {
        std::vector<VoxelGrid::Entry> e;
        for (int y = 0; y < 30 && int(e.size()) < count; y += 2)
            for (int x = 0; x < 30 && int(e.size()) < count; x += 2)
                for (int z = 0; z < 30 && int(e.size()) < count; z += 2)
                    e.push_back({x, y, z, 3});
        return VoxelGrid::FromEntries(30, 30, 30, e);
    };
    Built b = Build(separated(3000));
    ASSERT_EQ(b.positions.size(), 2u);
    EXPECT_EQ(b.Faces(0), 16254u);
    EXPECT_EQ(b.positions[0].size(), 65016u);
    EXPECT_EQ(b.Faces(1), (3000u - 2709u) * 6);
    // Indices restart from 0 in each sub-mesh.
    EXPECT_EQ(b.indices[1][0], 1u);
    EXPECT_EQ(*std::max_element(b.indices[1].begin(), b.indices[1].end()), b.positions[1].size() - 1);

    Built exact = Build(separated(2709));
    ASSERT_EQ(exact.positions.size(), 2u);
    EXPECT_EQ(exact.Faces(0), 16254u);
    EXPECT_TRUE(exact.positions[1].empty() && exact.indices[1].empty() && exact.colors[1].empty() &&
                exact.uvs[1].empty());
}

TEST(VoxelHelper, ReusedOutputsHoldOnlyTheNewBuild) {
    Built b = Build(VoxelGrid::FromEntries(30, 30, 30, {}));
    VoxelHelper::BuildChunkUnlimit(VoxelGrid::FromEntries(1, 1, 1, {{0, 0, 0, 1}}), TestPalette(),
                                   b.positions, b.indices, b.colors, b.uvs);
    ASSERT_EQ(b.positions.size(), 1u);
    EXPECT_EQ(b.positions[0].size(), 24u);
    VoxelHelper::BuildChunkUnlimit(VoxelGrid::FromEntries(1, 1, 1, {}), TestPalette(), b.positions, b.indices,
                                   b.colors, b.uvs);
    ASSERT_EQ(b.positions.size(), 1u);
    EXPECT_TRUE(b.positions[0].empty() && b.colors[0].empty());
}

TEST(VoxelHelper, OneFaceWithoutVisibilityTest) {
    auto grid = VoxelGrid::FromEntries(2, 1, 1, {{0, 0, 0, 1}, {1, 0, 0, 1}});
    Built b = Build(grid); // makes it the grid being built
    std::vector<Vec3> p;
    std::vector<uint32_t> idx;
    std::vector<Color32> c;
    std::vector<Vec2> uv;
    // The Right face of block 0 touches block 1, and is built all the same.
    EXPECT_EQ(VoxelHelper::BuildBlockButOneFace(0, 0, 0, FaceType::Right, p, idx, c, uv), 1);
    EXPECT_EQ(p, (std::vector<Vec3>{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}));
    EXPECT_EQ(idx, (std::vector<uint32_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(VoxelHelper::BuildBlockButOneFace(0, 0, 0, FaceType(9), p, idx, c, uv), 1);
    EXPECT_EQ(p.size(), 4u);
    EXPECT_EQ(c.size(), 4u);
}

// The whole-grid build must give exactly what the face table gives block by block, for any shape:
// a reference built here from BuildBlock with the split rule, on a random grid.
TEST(VoxelHelper, WholeGridBuildMatchesBlockByBlockBuild) {
    struct Shape {
        int sx, sy, sz;
        unsigned keepOneIn; // density: about (keepOneIn - 1) / keepOneIn of the cells are filled
    };
    // Columns shorter than a bit word, and columns spanning several words.
    for (Shape shape : {Shape{11, 9, 7, 3}, Shape{5, 4, 140, 4}}) {
        uint32_t seed = 7;
        std::vector<VoxelGrid::Entry> entries;
        for (int y = 0; y < shape.sy; ++y)
            for (int x = 0; x < shape.sx; ++x)
                for (int z = 0; z < shape.sz; ++z) {
                    seed = seed * 1103515245u + 12345u;
                    if ((seed >> 16) % shape.keepOneIn != 0)
                        entries.push_back({x, y, z, uint8_t((seed >> 8) % 256)});
                }
        auto grid = VoxelGrid::FromEntries(shape.sx, shape.sy, shape.sz, entries);
        struct Mode {
            bool ao, debug;
        };
        for (Mode mode : {Mode{false, false}, Mode{true, false}, Mode{true, true}}) {
            Built fast = Build(grid, mode.ao, mode.debug, 0.4f);
            Built ref;
            ref.positions.emplace_back(), ref.indices.emplace_back(), ref.colors.emplace_back(),
                ref.uvs.emplace_back();
            for (int y = 0; y < shape.sy; ++y)
                for (int x = 0; x < shape.sx; ++x)
                    for (int z = 0; z < shape.sz; ++z)
                        if (grid->Occupied(x, y, z))
                            VoxelHelper::BuildBlock(x, y, z, ref.positions[0], ref.indices[0], ref.colors[0],
                                                    ref.uvs[0]);
            ASSERT_EQ(fast.positions.size(), 1u) << shape.sz;
            EXPECT_EQ(fast.positions[0], ref.positions[0]) << shape.sz << mode.ao << mode.debug;
            EXPECT_EQ(fast.indices[0], ref.indices[0]) << shape.sz << mode.ao << mode.debug;
            EXPECT_EQ(fast.colors[0], ref.colors[0]) << shape.sz << mode.ao << mode.debug;
            EXPECT_EQ(fast.uvs[0], ref.uvs[0]);
            EXPECT_EQ(VoxelHelper::CountVisibleFaces(grid), ref.positions[0].size() / 4) << shape.sz;
        }
    }
}

// The normals the builds write must be bit for bit those the mesh would recalculate (the sign of a
// zero included), on every sub-mesh, far from the origin too.
TEST(VoxelHelper, BuiltNormalsAreTheMeshsRecalculatedOnes) {
    auto expectSame = [](const VoxelPositionLists& positions, const VoxelIndexLists& indices,
                         const VoxelNormalLists& normals, const char* build) {
        ASSERT_EQ(normals.size(), positions.size()) << build;
        for (size_t i = 0; i < positions.size(); ++i) {
            engine::Mesh mesh;
            mesh.vertices = positions[i];
            mesh.triangles = indices[i];
            mesh.RecalculateNormals();
            ASSERT_EQ(normals[i].size(), mesh.normals.size()) << build << i;
            EXPECT_EQ(std::memcmp(normals[i].data(), mesh.normals.data(), normals[i].size() * sizeof(Vec3)),
                      0)
                << build << " sub-mesh " << i;
        }
    };
    uint32_t seed = 11;
    std::vector<VoxelGrid::Entry> entries;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 250; x += 3)
            for (int z = 0; z < 40; ++z) {
                seed = seed * 1103515245u + 12345u;
                if ((seed >> 16) % 3 == 0)
                    entries.push_back({x + y % 3, y, z, uint8_t(1 + (seed >> 8) % 200)});
            }
    auto grid = VoxelGrid::FromEntries(252, 60, 40, entries);
    VoxelHelper::setDebugInfo(false, true, Color(1, 0, 1, 1), 0.3f);
    Built b;
    VoxelNormalLists normals{{Vec3{9, 9, 9}}}; // stale contents are replaced
    VoxelHelper::BuildChunkUnlimit(grid, TestPalette(), b.positions, b.indices, b.colors, b.uvs, &normals);
    ASSERT_GT(b.positions.size(), 1u);
    expectSame(b.positions, b.indices, normals, "whole grid");

    auto front = VoxelGrid::FrontLayer(grid);
    VoxelHelper::BuildPaintingChunk(front, TestPalette(), b.positions, b.indices, b.colors, b.uvs, &normals);
    ASSERT_GT(b.positions.size(), 1u);
    expectSame(b.positions, b.indices, normals, "painting face");
}

// A layer refers to the model grid's own records: the model and every layer of it hand out one
// record per block, whether it was asked for before the layer or after, and it never moves. The
// front records cost a small fixed size each, not a table node.
TEST(VoxelGridRecords, LayersShareTheModelsRecordsWhichStayInPlace) {
    std::vector<VoxelGrid::Entry> entries;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
            if ((x * 7 + y) % 5 != 0) entries.push_back({x, y, (x + y) % 3, uint8_t(1 + (x + y) % 9)});
    entries.push_back({3, 0, 2, 5}); // behind the front block of its column
    for (bool askedFirst : {false, true}) {
        SCOPED_TRACE(askedFirst);
        auto model = VoxelGrid::FromEntries(50, 40, 3, entries);
        VoxelBlock* early = askedFirst ? model->Get(4, 4, 2) : nullptr;
        const size_t before = model->MemoryBytes();
        auto front = VoxelGrid::FrontLayer(model);
        if (!askedFirst) {
            EXPECT_LE(model->MemoryBytes() - before, front->Count() * 16);
        }
        auto again = VoxelGrid::FrontLayer(model);
        ASSERT_EQ(front->Count(), uint32_t(entries.size() - 1));
        for (const VoxelGrid::Entry& e : entries) {
            if (e.x == 3 && e.y == 0 && e.z == 2) continue;
            VoxelBlock* record = model->Get(e.x, e.y, e.z);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(front->Get(e.x, e.y, 0), record) << e.x << "," << e.y;
            EXPECT_EQ(again->Get(e.x, e.y, 0), record) << e.x << "," << e.y;
            EXPECT_EQ(record->colorIndex, e.colorIndex);
        }
        if (early) {
            EXPECT_EQ(model->Get(4, 4, 2), early);
        }
        VoxelBlock* behind = model->Get(3, 0, 2);
        ASSERT_NE(behind, nullptr);
        EXPECT_NE(behind, front->Get(3, 0, 0));
        EXPECT_EQ(behind->colorIndex, 5);
        EXPECT_EQ(model->Get(3, 0, 2), behind);
        EXPECT_EQ(model->Get(0, 0, 1), nullptr) << "an empty cell has no record";
    }
}

// Every other cell of a 256-cell cube: no two blocks touch, so every block shows six faces.
VoxelGridPtr Checkerboard() {
    auto grid = std::make_shared<VoxelGrid>(256, 256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            for (int z = (x + y) & 1; z < 256; z += 2)
                grid->Mark(grid->Linear(x, y, z));
    return grid;
}

TEST(VoxelHelper, FaceBudgetIsCheckedFromTheBitsBeforeBuilding) {
    VoxelGridPtr checker = Checkerboard();
    EXPECT_EQ(VoxelHelper::CountVisibleFaces(checker), 256u * 256 * 128 * 6);
    EXPECT_EQ(VoxelHelper::CheckFaceBudget(checker),
              "the model shows 50331648 faces, more than the 1000000 the game builds");
    EXPECT_EQ(VoxelHelper::CountVisibleFaces(nullptr), 0u);
    EXPECT_EQ(VoxelHelper::CheckFaceBudget(nullptr), "");

    // Exactly the budget passes: 100,000 separate pairs of blocks show ten faces each.
    std::vector<VoxelGrid::Entry> pairs;
    for (int y = 0; y < 256 && pairs.size() < 200000; y += 2)
        for (int z = 0; z < 256 && pairs.size() < 200000; z += 2)
            for (int x = 0; x + 1 < 256 && pairs.size() < 200000; x += 3)
                pairs.push_back({x, y, z, 1}), pairs.push_back({x + 1, y, z, 1});
    auto grid = VoxelGrid::FromEntries(256, 256, 256, pairs);
    EXPECT_EQ(VoxelHelper::CountVisibleFaces(grid), VoxelHelper::modelFaceBudget);
    EXPECT_EQ(VoxelHelper::CheckFaceBudget(grid), "");
    pairs.push_back({255, 255, 255, 1});
    grid = VoxelGrid::FromEntries(256, 256, 256, pairs);
    EXPECT_NE(VoxelHelper::CheckFaceBudget(grid), "");
}

// A caller that skips the check still gets no mesh past the budget rather than gigabytes of it.
TEST(VoxelHelper, WholeGridBuildPastTheBudgetBuildsNothing) {
    engine::LogCapture log;
    Built b = Build(Checkerboard());
    ASSERT_EQ(b.positions.size(), 1u);
    EXPECT_TRUE(b.positions[0].empty());
    EXPECT_TRUE(b.indices[0].empty());
    EXPECT_EQ(
        log.Texts(engine::LogLevel::Error),
        std::vector<std::string>{"BuildChunkUnlimit: more than 1000000 visible faces; nothing is built"});
}

} // namespace
