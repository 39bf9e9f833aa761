// VoxelHelper: turns a block grid and its palette into cube meshes, one quad per visible face.
//
// Every face has its own four vertices (positions in grid units, the block at [x, y, z] spans
// x..x+1, y..y+1, z..z+1), colours from the palette, optional per-vertex ambient occlusion and
// all-zero UVs. Whole-grid builds split into sub-meshes of about 65000 vertices (16250 faces); the
// painting face splits every 1500 cells. Outputs are lists of per-sub-mesh lists, index i of all
// four belonging to sub-mesh i; passing the same lists again reuses their memory.
//
// The operations are static and share one builder state, which each build overwrites; the corner
// order `ao_conner` stays as the last face left it (number UVs rely on their caller setting it).
// They run on the main thread, one at a time. BuildModelLists is the exception: it reads and writes
// no shared state, so the 3D model can be built on a worker while the main thread goes on.
// Normals, when asked for, are what the mesh's own RecalculateNormals gives (a face owns its
// vertices, so each face row has one fixed set). Colours are RGBA8, as meshes hold them. Not here:
// scene nodes, greedy merging of faces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "voxel/VoxelGrid.h"

using VoxelPositionLists = std::vector<std::vector<engine::Vec3>>;
using VoxelIndexLists = std::vector<std::vector<uint32_t>>;
using VoxelColorLists = std::vector<std::vector<engine::Color32>>;
using VoxelUVLists = std::vector<std::vector<engine::Vec2>>;
using VoxelNormalLists = std::vector<std::vector<engine::Vec3>>;

// The ambient-occlusion settings of one build.
struct VoxelAO {
    bool caculateAO = false;
    bool isDebugAO = false;
    engine::Color debugAOCol;
    float AOStrength = 0;
};

// The blocks with visible faces, a whole-grid build's working list; the caller's, so that a build
// touches no shared state.
struct VoxelVisibleBlock {
    uint32_t xyz; // x | y << 8 | z << 16
    uint8_t mask; // visible faces, bit i = row i of the face table
    uint8_t colorIndex;
};
using VoxelBuildScratch = std::vector<VoxelVisibleBlock>;

class VoxelHelper {
public:
    static constexpr int verticeMax = 65000;
    static constexpr int faceMax = 16250;
    static constexpr int paintingfaceMax = 1500;
    static constexpr int uvNumMax = 8;
    static constexpr float uvStep = 0.125f;

    // Visible faces a whole-grid build takes at most. The largest real model known (a Menger sponge
    // of 81 cells a side) shows 336,384 faces; three times that leaves room, while a model built to
    // show as many as possible (a 256-cell checkerboard has 50 million) would need gigabytes of mesh.
    static constexpr uint64_t modelFaceBudget = 1'000'000;

    static constexpr VoxelPos forward{0, 0, 1};
    static constexpr VoxelPos up{0, 1, 0};
    static constexpr VoxelPos right{1, 0, 0};

    // Ambient-occlusion settings for the builds that follow.
    static void setDebugInfo(bool isDebugAO, bool caculateAO, engine::Color debugAOCol, float AOStrength);

    // The visible faces of a whole-grid build, counted from the occupancy bits without building.
    static uint64_t CountVisibleFaces(const VoxelGridPtr& grid);
    // Empty when the grid's faces fit modelFaceBudget; otherwise the reason, naming both counts.
    static std::string CheckFaceBudget(const VoxelGridPtr& grid);

    // A grid past modelFaceBudget builds nothing (one empty sub-mesh) and logs an error; callers
    // check the budget first to report it.
    static void BuildChunkUnlimit(const VoxelGridPtr& grid, const VoxelPalettePtr& palette,
                                  VoxelPositionLists& positions, VoxelIndexLists& indices,
                                  VoxelColorLists& colors, VoxelUVLists& uvs,
                                  VoxelNormalLists* normals = nullptr);
    // BuildChunkUnlimit without the builder state: the settings come in, nothing shared is written
    // (neither the grid, the palette nor the corner order), so it may run on any thread while the
    // grid and palette stay unchanged. UVs (all zero) and normals only when asked for.
    static void BuildModelLists(const VoxelGrid* grid, const VoxelPalette* palette, const VoxelAO& ao,
                                VoxelPositionLists& positions, VoxelIndexLists& indices,
                                VoxelColorLists& colors, VoxelUVLists* uvs, VoxelNormalLists* normals,
                                VoxelBuildScratch& scratch);
    // The front faces of a painting grid (sizeX, sizeY, 1); writes each block's place in its sub-mesh.
    static void BuildPaintingChunk(const VoxelGridPtr& grid, const VoxelPalettePtr& palette,
                                   VoxelPositionLists& positions, VoxelIndexLists& indices,
                                   VoxelColorLists& colors, VoxelUVLists& uvs,
                                   VoxelNormalLists* normals = nullptr);

    // All visible faces of the block at [x, y, z] of the grid being built; returns how many.
    static int BuildBlock(int x, int y, int z, std::vector<engine::Vec3>& positions,
                          std::vector<uint32_t>& indices, std::vector<engine::Color32>& colors,
                          std::vector<engine::Vec2>& uvs);
    // Exactly one face, without a visibility test; a value that names no face adds nothing. Returns 1.
    static int BuildBlockButOneFace(int x, int y, int z, FaceType face, std::vector<engine::Vec3>& positions,
                                    std::vector<uint32_t>& indices, std::vector<engine::Color32>& colors,
                                    std::vector<engine::Vec2>& uvs);
    static void BuildFace(VoxelPos corner, VoxelPos faceUp, VoxelPos faceRight, bool reversed,
                          std::vector<engine::Vec3>& positions, std::vector<uint32_t>& indices,
                          std::vector<engine::Vec2>& uvs);
    static void PreSetUV(std::vector<engine::Vec2>& uvs);
    static void paintCol(int x, int y, int z, std::vector<engine::Color32>& colors);
    // True when the cell is outside the grid or empty.
    static bool CheckNeedBuildFace(int x, int y, int z);
    // True when the cell is inside the grid and holds a block.
    static bool ExistBlock(VoxelPos cell);
    // Ambient occlusion of the face just added, from the eight cells around `cell` in its plane.
    static void CheckArround(std::vector<engine::Color32>& colors, VoxelPos cell, VoxelPos up,
                             VoxelPos right);
    static void AO_CONNER(int leftdown, int leftup, int rightup, int rightdown);
    static void Change_AO_CONNER(FaceType face);
    // Writes number n's atlas corners into the four UVs from `first` (in the current corner order).
    static void CalculateFaceUVByNumber(int number, int first, std::vector<engine::Vec2>& uvs);

    // The corner order last set: offsets of the vertices of leftdown, leftup, rightup, rightdown.
    static const int* ao_conner();

    // The colour that ambient occlusion gives a vertex of colour c.
    static engine::Color Darken(engine::Color c, float strength);
};
