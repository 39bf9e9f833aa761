#include "modelmaker/VoxFile.h"

#include <cmath>

#include "voxel/VoxelParse.h"

namespace {

std::uint8_t ToByte(float channel) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

} // namespace

std::optional<VoxelModel> ReadVoxModel(std::span<const std::uint8_t> bytes, std::string& error) {
    VoxelParse parse; // a fresh reader: no palette left over from another file
    VoxelPalettePtr palette;
    VoxelGridPtr grid = parse.ParseExternal(bytes, palette, &error);
    if (!error.empty()) return std::nullopt;
    if (!grid) {
        error = "the file holds no model";
        return std::nullopt;
    }
    VoxelModel model(grid->sizeX(), grid->sizeY(), grid->sizeZ());
    for (std::size_t i = 0; i < model.palette.size(); ++i) {
        const engine::Color& c = (*palette)[i];
        model.palette[i] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    }
    // The reader's colorIndex is the file's colour byte − 1; the model keeps the byte. Reading the
    // colour bytes through the grid's own cell numbers makes no block records.
    for (int y = 0; y < grid->sizeY(); ++y)
        for (int x = 0; x < grid->sizeX(); ++x)
            for (int z = 0; z < grid->sizeZ(); ++z) {
                std::uint32_t cell = grid->Linear(x, y, z);
                if (grid->OccupiedLinear(cell))
                    model.Set(x, y, z, static_cast<std::uint8_t>(grid->ColorIndexLinear(cell) + 1));
            }
    return model;
}
