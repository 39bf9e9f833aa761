// VoxScene: a voxel-editor file of several models composed as the editor shows it.
//
// The game's own reader keeps one model per file. A file of several models is read here whole:
// every "SIZE"/"XYZI" pair, the palette and the scene graph ("nTRN" transforms with their rotation
// and translation, "nGRP" groups, "nSHP" shapes, "LAYR" layers). ComposeVoxFile walks the graph from
// its root, applies each transform and leaves out hidden nodes and hidden layers. Where the graph
// is missing, broken (a cycle, an unknown node or model) or composes to more than the game's 256
// cells on an axis, the largest model (most voxels) is taken instead, and the result says so.
// Left out: animation frames other than the first, materials.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "modelmaker/VoxelModel.h"

struct ComposedVox {
    VoxelModel model;
    int models = 0;        // models in the file
    bool composed = false; // the scene graph was applied; otherwise the largest model was taken
};

// The number of "SIZE" chunks in a well-formed file, or none (with the reason) when the chunks do
// not read.
std::optional<int> CountVoxModels(std::span<const std::uint8_t> bytes, std::string& error);

// The scene or the largest model; none (with the reason) when the file does not read or holds no
// voxels. The palette is the file's, or the game reader's default where the file has none.
std::optional<ComposedVox> ComposeVoxFile(std::span<const std::uint8_t> bytes, std::string& error);
