// VoxelParse: reads a model file of the voxel editor's chunk format into a block grid and a palette.
//
// The file is a short header and a tree of chunks; only "SIZE", "XYZI" and "RGBA" shape the model.
// The scene-graph chunks ("nTRN", "nGRP", "nSHP", "MATL", "LAYR") are read only to stay in step and
// then dropped, and unknown chunks are skipped whole. File axes (fx, fy, fz) with fz up become game
// axes (fx, fz, fy). With several models in one file only the last "SIZE"/"XYZI" pair survives.
//
// The palette is created once per reader and changed in place by every "RGBA" chunk, so callers
// holding it see the newest colours; a file without "RGBA" keeps the previous file's palette.
//
// Bad data never crashes or exhausts memory: a file that ends early, a size beyond the format's
// 256 cells, a negative chunk size or count stops the parse with an error text, and the grid keeps
// what was read before. Left out: node transforms, materials, layers, multi-model scenes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "voxel/VoxelGrid.h"

class VoxelParse {
public:
    VoxelParse();

    // Reads a whole file and returns the grid of its last "SIZE" chunk, with the reader's palette
    // in `palette`. With no bytes, nothing is read and the previous grid comes back. On failure
    // `error` (when given) receives the reason; it is emptied on success.
    VoxelGridPtr ParseExternal(const std::vector<uint8_t>* voxelBytes, VoxelPalettePtr& palette,
                               std::string* error = nullptr);
    VoxelGridPtr ParseExternal(std::span<const uint8_t> voxelBytes, VoxelPalettePtr& palette,
                               std::string* error = nullptr);

    const VoxelPalettePtr& palette() const { return palette_; }
    const VoxelGridPtr& grid() const { return grid_; }
    // Header values and the "PACK" model count of the last parse.
    const std::string& magic() const { return magic_; }
    int32_t version() const { return version_; }
    int32_t modelCount() const { return modelCount_; }

private:
    class Reader;
    void ReadChunks(Reader& in);
    int64_t ReadChildChunk(Reader& in);
    void ReadPack_CHUNK(Reader& in);
    void ReadSIZE_CHUNK(Reader& in);
    void ReadXYZI_CHUNK(Reader& in);
    void ReadRGBA_CHUNK(Reader& in);
    void ReadnTRN_CHUNK(Reader& in);
    void ReadnGRP_CHUNK(Reader& in);
    void ReadnSHP_CHUNK(Reader& in);
    void ReadMATL_CHUNK(Reader& in);
    void ReadLAYR_CHUNK(Reader& in);
    void ReadDICT_TYPE(Reader& in);
    void ReadSTRING_TYPE(Reader& in);
    void PlaceVoxel(const uint8_t* entry, bool fresh, uint32_t& repeats, uint32_t& outside);
    bool TestAndSetSeen(uint32_t key);
    void ClearSeen(const uint8_t* entries, uint32_t count);

    VoxelPalettePtr palette_;
    VoxelGridPtr grid_;
    std::string magic_;
    int32_t version_ = 0;
    int32_t modelCount_ = 0;

    // Storage of the grids this reader made and that have gone, for the next model.
    std::shared_ptr<VoxelGrid::Spare> spare_ = VoxelGrid::MakeSpare();

    // State of one parse.
    VoxelGridPtr building_;       // grid of the newest "SIZE" of this file
    bool buildingFilled_ = false; // an "XYZI" chunk has gone into it
    // Position keys met in the current "XYZI" chunk, one bit per game position (x, y, z < 256),
    // standing in for a set of "x,y,z" texts; emptied after each chunk.
    std::vector<uint64_t> seen_;
    uint32_t seenSet_ = 0;
};
