// ModelMaker: a model to colour from a voxel-editor file or a PNG/JPEG picture.
//
// MakeModel reads the bytes (the kind is told by their first bytes, not by the file name) and gives
// everything a model needs besides its name: the 3D model, its level data (numbered from 1, at most
// 19 numbers, colours merged in OKLab), its thumbnail and its fitted mapinfo values, with a
// one-line summary of what was done. A file of several models is composed as a scene or reduced to
// its largest model (see VoxScene.h); a picture becomes a relief tile (see Picture.h).
//
// Budgets: a file of at most kMaxFileBytes, a front of at most kMaxFrontCells, and a model whose
// faces fit the voxel engine's face budget. Every failure is one line in `error` and no result:
// nothing partial comes back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "config/TableRecords.h"
#include "modelmaker/LevelData.h"
#include "modelmaker/Picture.h"
#include "modelmaker/Thumbnail.h"
#include "modelmaker/VoxelModel.h"

constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t(64) << 20;
constexpr int kMaxFrontCells = 65536;

struct MakerOptions {
    int pictureSide = kDefaultPictureSide; // cells on a picture's longer side, 1 .. kMaxPictureSide
    bool mergeColours = true;              // false: a front of more than 19 colours is refused
};

struct MadeModel {
    VoxelModel model;
    LevelData level;
    ThumbnailImage thumbnail;
    table::mapinfoDefine mapinfo; // fitted values; identity fields are the caller's
    std::string summary;          // e.g. "scene of 3 models: 1200 cells, 12 numbers from 40 colours"
};

std::optional<MadeModel> MakeModel(std::span<const std::uint8_t> bytes, const MakerOptions& options,
                                   std::string& error);

// Reads the file first: a folder, an unreadable file or one past kMaxFileBytes fails here.
std::optional<MadeModel> MakeModelFromFile(const std::filesystem::path& path, const MakerOptions& options,
                                           std::string& error);
