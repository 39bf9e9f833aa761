// A run with a voxel controller, and model files written from game-axis blocks.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "tests/voxel/VoxFileBuilder.h"
#include "voxel/VoxelController.h"

struct GameBlock {
    int x, y, z;
    uint8_t colorByte;
};

// A file of one model with sizes and blocks given in game axes, and a palette whose entry i is
// (i, 255 - i, 7, 255).
inline std::vector<uint8_t> ModelFile(int sx, int sy, int sz, const std::vector<GameBlock>& blocks) {
    std::vector<VoxFileBuilder::Voxel> voxels;
    for (const GameBlock& b : blocks)
        voxels.push_back({uint8_t(b.x), uint8_t(b.z), uint8_t(b.y), b.colorByte});
    std::vector<std::array<uint8_t, 4>> palette;
    for (int i = 0; i < 256; ++i)
        palette.push_back({uint8_t(i), uint8_t(255 - i), 7, 255});
    return VoxFileBuilder().Size(sx, sz, sy).Voxels(voxels).Palette(palette).Build();
}

// Every cell of the front (z = 0) of a sx x sy x depth model.
inline std::vector<GameBlock> FilledFront(int sx, int sy, uint8_t colorByte = 5) {
    std::vector<GameBlock> blocks;
    for (int y = 0; y < sy; ++y)
        for (int x = 0; x < sx; ++x)
            blocks.push_back({x, y, 0, colorByte});
    return blocks;
}

class VoxelRunTest : public ::testing::Test {
protected:
    VoxelController* Controller() { return VoxelController::Instance(); }
    VoxelController* Load(const std::vector<uint8_t>& bytes) {
        VoxelController* c = Controller();
        std::string error;
        EXPECT_TRUE(c->ParseExternal(&bytes, &error)) << error;
        return c;
    }
    engine::Engine run;
};
