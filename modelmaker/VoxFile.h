// Reads a .vox file into the tools' VoxelModel through the game's own model reader, so the level
// data is cut from exactly the grid and palette the game will build its painting face from.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "modelmaker/VoxelModel.h"

// None (with the reader's reason in `error`) when the file does not parse or holds no model.
std::optional<VoxelModel> ReadVoxModel(std::span<const std::uint8_t> bytes, std::string& error);

// The model as the game's reader takes it: one "SIZE", "XYZI" and "RGBA" chunk, nothing else (the
// build's own files come from voxwrite, which adds the scene nodes the editor shows).
std::vector<std::uint8_t> PlainVoxBytes(const VoxelModel& model);
