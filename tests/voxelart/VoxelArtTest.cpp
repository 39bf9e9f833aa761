// The CPU picture of a voxel model: faces kept and shaded, the turn, the light.
#include "voxelart/VoxelArt.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using voxelart::Rgb;

std::array<Rgb, 256> Palette() {
    std::array<Rgb, 256> p{};
    p[1] = {1, 0, 0};
    p[2] = {0, 0, 1};
    return p;
}

// x = 0 red, x = 1 blue: a model whose left and right tell its turn.
voxelart::Mesh RedBlue() {
    return voxelart::BuildMesh(2, 1, 1, Palette(), [](int x, int, int) { return x == 0 ? 1 : 2; });
}

struct Px {
    int r, g, b;
};
// Rows are bottom-up in the image; y counts from the top here.
Px At(const voxelart::Image& img, int x, int yFromTop) {
    const std::uint8_t* p = &img.rgba[(size_t(img.height - 1 - yFromTop) * img.width + x) * 4];
    return {p[0], p[1], p[2]};
}

TEST(VoxelArtTest, TheMeshKeepsOnlyFacesOnEmptyCellsWithTheirCornersShade) {
    const voxelart::Mesh two = RedBlue();
    EXPECT_EQ(two.faces.size(), 10u) << "the two faces between the cells are hidden";
    // An L of three cells on the ground: the top face of the corner cell has neighbours beside it.
    const voxelart::Mesh l = voxelart::BuildMesh(
        2, 2, 2, Palette(), [](int x, int y, int z) { return y == 0 && (x == 0 || z == 0) ? 1 : -1; });
    int shadedTops = 0;
    for (const voxelart::Face& f : l.faces)
        if (f.side == 3 && f.corners != 0) ++shadedTops;
    EXPECT_EQ(shadedTops, 0) << "nothing stands above the L";
    const voxelart::Mesh step =
        voxelart::BuildMesh(2, 2, 1, Palette(), [](int x, int y, int) { return y == 0 || x == 1 ? 1 : -1; });
    // The top of cell (0, 0): the cell at (1, 1) stands beside its +x corners.
    bool found = false;
    for (const voxelart::Face& f : step.faces)
        if (f.x == 0 && f.y == 0 && f.side == 3) {
            found = true;
            int shaded = 0;
            for (int k = 0; k < 4; ++k)
                shaded += ((f.corners >> (2 * k)) & 3) != 0;
            EXPECT_EQ(shaded, 2);
        }
    EXPECT_TRUE(found);
}

TEST(VoxelArtTest, TurningHalfWaySwapsTheSidesAndTheBackgroundStaysAround) {
    const Rgb background{1, 1, 1};
    voxelart::Lighting flat; // no light: the colours as they are
    flat.ambient = {1, 1, 1};
    flat.light = {0, 0, 0};
    const voxelart::Image front = voxelart::RenderTurn(RedBlue(), 64, 64, 0, 0, background, flat);
    const voxelart::Image back = voxelart::RenderTurn(RedBlue(), 64, 64, 180, 0, background, flat);
    ASSERT_EQ(front.width, 64);
    ASSERT_EQ(front.height, 64);
    const int left = 20, right = 44, row = 32; // inside the model's front
    EXPECT_GT(At(front, left, row).r, 200);
    EXPECT_GT(At(front, right, row).b, 200);
    EXPECT_GT(At(back, left, row).b, 200);
    EXPECT_GT(At(back, right, row).r, 200);
    const Px corner = At(front, 0, 0);
    EXPECT_EQ(corner.r + corner.g + corner.b, 3 * 255);
}

TEST(VoxelArtTest, FacesTakeTheGamesAmbientPlusTheirShareOfItsLight) {
    const voxelart::Lighting game = voxelart::GameLighting();
    EXPECT_LT(game.direction.y, 0) << "the light comes from above";
    EXPECT_FLOAT_EQ(game.cornerShade[0], 1);
    EXPECT_FLOAT_EQ(game.cornerShade[1], 0.75f);
    // A grey cube seen from 45 degrees above: its top in the upper half, its front below.
    std::array<Rgb, 256> grey{};
    grey[1] = {0.5f, 0.5f, 0.5f};
    const voxelart::Mesh cube = voxelart::BuildMesh(1, 1, 1, grey, [](int, int, int) { return 1; });
    const voxelart::Image img = voxelart::RenderTurn(cube, 64, 64, 0, 45, {0, 0, 0}, game);
    auto expected = [&](engine::Vec3 normal) {
        const float diffuse = std::max(0.0f, -engine::Vec3::Dot(normal, game.direction));
        return 0.5f * (game.ambient.g + diffuse) * 255;
    };
    EXPECT_NEAR(At(img, 32, 20).g, expected({0, 1, 0}), 2);
    EXPECT_NEAR(At(img, 32, 44).g, expected({0, 0, -1}), 2);
}

} // namespace
