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

std::vector<std::uint8_t> PlainVoxBytes(const VoxelModel& model) {
    std::vector<std::uint8_t> out;
    auto put = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto id = [&out](const char* name) { out.insert(out.end(), name, name + 4); };
    const std::uint32_t voxels = static_cast<std::uint32_t>(model.CountFilled());
    const std::uint32_t children = (12 + 12) + (12 + 4 + 4 * voxels) + (12 + 256 * 4);
    id("VOX "), put(150), id("MAIN"), put(0), put(children);
    // Game axes (x, y up, z depth) are the file's (x, z, y).
    id("SIZE"), put(12), put(0), put(std::uint32_t(model.SizeX())), put(std::uint32_t(model.SizeZ())),
        put(std::uint32_t(model.SizeY()));
    id("XYZI"), put(4 + 4 * voxels), put(0), put(voxels);
    for (int z = 0; z < model.SizeZ(); ++z)
        for (int y = 0; y < model.SizeY(); ++y)
            for (int x = 0; x < model.SizeX(); ++x)
                if (std::uint8_t c = model.At(x, y, z))
                    out.insert(out.end(), {std::uint8_t(x), std::uint8_t(z), std::uint8_t(y), c});
    id("RGBA"), put(256 * 4), put(0);
    for (const Rgba8& c : model.palette)
        out.insert(out.end(), {c.r, c.g, c.b, c.a});
    return out;
}
