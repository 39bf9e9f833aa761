// links: tessera_voxel
// Model file reader: any bytes must parse or fail cleanly, and whatever grid comes back must build
// into meshes (the 3D model and the painting face) without reading out of bounds or asking for more
// memory than the face budget allows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "voxel/VoxelHelper.h"
#include "voxel/VoxelParse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Log::SetFilter(engine::LogLevel::Error);
    static VoxelParse reader; // one reader for all inputs, as the game keeps one
    std::vector<uint8_t> bytes(data, data + size);
    VoxelPalettePtr palette;
    std::string error;
    VoxelGridPtr grid = reader.ParseExternal(&bytes, palette, &error);
    if (!grid) return 0;
    // The game refuses a model past the face budget before building it; the builder's own guard
    // is exercised too, without the gigabytes an unguarded build of such a model would take.
    if (!VoxelHelper::CheckFaceBudget(grid).empty() && (size & 2) == 0) return 0;
    VoxelPositionLists positions;
    VoxelIndexLists indices;
    VoxelColorLists colors;
    VoxelUVLists uvs;
    VoxelHelper::setDebugInfo(false, (size & 1) != 0, engine::Color(), 0.3f);
    VoxelHelper::BuildChunkUnlimit(grid, palette, positions, indices, colors, uvs);
    VoxelGridPtr front = VoxelGrid::FrontLayer(grid);
    VoxelHelper::BuildPaintingChunk(front, palette, positions, indices, colors, uvs);
    for (size_t i = 0; i < positions.size(); ++i)
        for (uint32_t index : indices[i])
            if (index >= positions[i].size()) __builtin_trap();
    return 0;
}
