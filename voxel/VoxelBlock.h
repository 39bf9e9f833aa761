// The records the voxel engine shares with the colouring game: one block of a model grid, the six
// faces of a cube, and the palette of 256 colours a grid's blocks index into.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

// One occupied grid cell. The painting face writes where its quad lives into the same record the
// model grid holds, so the two grids must refer to one record, never to copies.
struct VoxelBlock {
    uint8_t colorIndex = 0;
    int32_t vertBeginIndex = 0;
    int32_t subMeshIndex = 0;
};

// The faces of a cube, by their outward direction in game axes.
enum class FaceType : int {
    Top = 0,    // +y
    Bottom = 1, // -y
    Left = 2,   // -x
    Right = 3,  // +x
    Front = 4,  // -z
    Back = 5,   // +z
};

// An integer cell position.
struct VoxelPos {
    int x = 0, y = 0, z = 0;
    constexpr VoxelPos operator+(VoxelPos o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr VoxelPos operator-(VoxelPos o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr bool operator==(const VoxelPos&) const = default;
};

// 256 colours; a block's colour is the entry at its colorIndex.
using VoxelPalette = std::array<engine::Color, 256>;
using VoxelPalettePtr = std::shared_ptr<VoxelPalette>;

// The raw bytes of a model file.
using VoxelBytes = std::vector<uint8_t>;
using VoxelBytesPtr = std::shared_ptr<const VoxelBytes>;
