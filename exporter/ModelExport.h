// ModelExport: the shared files of a finished model, written without a window.
//
// The GIF: the numbered picture in its greys, coloured cell by cell in the order the player
// painted it (ExportFrames), a short hold on the finished picture, then the 3D model turning once
// (voxelart), looping. The poster: a 1024 px PNG of the turned model with its name below in the
// game's font. Each file is written under a temporary name and renamed when complete.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "voxel/VoxelBlock.h"
#include "voxel/VoxelGrid.h"
#include "voxel/VoxelInfo.h"

namespace exporter {

struct ExportModel {
    std::string name;
    LevelMap levels;
    std::map<std::string, std::vector<int32_t>> paintingOrder; // level number text -> cell ids
    VoxelGridPtr grid;                                         // the 3D model
    VoxelPalettePtr palette;
};

inline constexpr int kPosterSide = 1024;

// False with *error set when the file could not be written (no file is left behind then).
bool WriteShareGif(const ExportModel& model, const std::string& path, std::string* error);
bool WritePoster(const ExportModel& model, const std::string& path, std::string* error);

// Both: the GIF at `gifPath` and the poster beside it. When the poster fails the GIF goes too,
// so a share is whole or absent.
bool WriteShareFiles(const ExportModel& model, const std::string& gifPath, std::string* error);

// The poster's path for a GIF's: the same name with ".png".
std::string PosterPathFor(const std::string& gifPath);

} // namespace exporter
