// Writes a VoxelModel as a .vox file laid out the way the voxel editor writes one.
//
// The file holds the header "VOX " with version 200 and a "MAIN" chunk whose children are, in
// order: "SIZE" and "XYZI" of the one model, the scene graph (root "nTRN" → "nGRP" → "nTRN" →
// "nSHP"), one "LAYR" and the "RGBA" palette. Axes are exchanged on the way out: game (x, y, z) is
// stored as file (x, z, y), because the file's up axis is its third. Deliberately left out: "PACK"
// (no multi-model files), "MATL" materials, render settings and cameras.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "modelmaker/VoxelModel.h"

// `nodeName` goes into the model transform's "_name" attribute, as the editor's outliner shows it.
std::vector<std::uint8_t> WriteVox(const VoxelModel& model, std::string_view nodeName);

// Written atomically: a failed write never leaves half a file under the name.
bool SaveVox(const VoxelModel& model, std::string_view nodeName, const std::string& path);
