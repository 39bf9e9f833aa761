// voxtool: reads a model file as the game does and reports what the game would make of it.
//
//     voxtool info FILE
//
// prints one JSON object: the header's format version, the grid in game axes (sizeX, sizeY,
// sizeZ), the blocks in it (voxels) and their distinct colour indices (colors), the occupied cells
// of the painting face (cells), what the 3D mesh build makes (faces, vertices, submeshes, an empty
// last sub-mesh included) and the painting face's sub-meshes (paintingSubmeshes). A file that
// cannot be read (a folder, a broken model, a model past the game's face budget, which the game
// refuses too) prints the reason and exits with status 1; bad usage exits with status 2.
#include <bitset>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "voxel/VoxelHelper.h"
#include "voxel/VoxelParse.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: voxtool info FILE\n");
    return 2;
}

int Fail(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "voxtool: %s: %s\n", path.c_str(), why.c_str());
    return 1;
}

int Info(const std::string& path) {
    std::error_code ec;
    // A folder opens as a stream on some systems, and reading it then throws.
    if (std::filesystem::is_directory(path, ec)) return Fail(path, "is a folder, not a model file");
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(path, "cannot open the file");
    std::vector<uint8_t> bytes;
    try {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception& e) {
        return Fail(path, std::string("cannot read the file: ") + e.what());
    }
    VoxelParse reader;
    VoxelPalettePtr palette;
    std::string error;
    VoxelGridPtr grid = reader.ParseExternal(&bytes, palette, &error);
    if (!error.empty()) return Fail(path, error);
    if (!grid) return Fail(path, "the file holds no model");
    if (std::string over = VoxelHelper::CheckFaceBudget(grid); !over.empty()) return Fail(path, over);
    std::bitset<256> colours;
    for (uint32_t cell = grid->NextOccupied(0, grid->CellCount()); cell < grid->CellCount();
         cell = grid->NextOccupied(cell + 1, grid->CellCount()))
        colours.set(grid->ColorIndexLinear(cell));

    VoxelPositionLists positions;
    VoxelIndexLists indices;
    VoxelColorLists colors;
    VoxelUVLists uvs;
    VoxelHelper::setDebugInfo(false, false, engine::Color(), 0);
    VoxelHelper::BuildChunkUnlimit(grid, palette, positions, indices, colors, uvs);
    size_t vertices = 0;
    for (const auto& p : positions)
        vertices += p.size();
    size_t submeshes = positions.size();

    VoxelGridPtr front = VoxelGrid::FrontLayer(grid);
    VoxelHelper::BuildPaintingChunk(front, palette, positions, indices, colors, uvs);

    nlohmann::ordered_json out;
    out["version"] = reader.version();
    out["sizeX"] = grid->sizeX();
    out["sizeY"] = grid->sizeY();
    out["sizeZ"] = grid->sizeZ();
    out["voxels"] = grid->Count();
    out["colors"] = colours.count();
    out["cells"] = front->Count();
    out["faces"] = vertices / 4;
    out["vertices"] = vertices;
    out["submeshes"] = submeshes;
    out["paintingSubmeshes"] = positions.size();
    std::printf("%s\n", out.dump().c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The reader's notes (unknown chunks, header) are for the game's debug log, not for the report.
    engine::Log::SetFilter(engine::LogLevel::Error);
    if (argc != 3 || std::string(argv[1]) != "info") return Usage();
    return Info(argv[2]);
}
