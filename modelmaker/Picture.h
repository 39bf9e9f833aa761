// Picture: a PNG or JPEG picture as a model to colour.
//
// The picture is scaled down by area averaging (each cell the mean of the pixels it covers, partly
// covered pixels by their share) to at most `side` cells on the longer side; it is never scaled up.
// A cell whose pixels are mostly transparent stays empty. Colours are quantised in OKLab without
// dithering: a median cut to a few dozen boxes, split where a box spans the widest colour range so
// that a small distinct feature gets a box of its own, then the closest boxes merged down to the
// colour bar's numbers. The 3D model is a relief tile: two voxels deep, one voxel higher (towards
// the viewer) where a cell is darker than the picture's mean.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "modelmaker/VoxelModel.h"

struct RgbaPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba; // rows top-down
};

constexpr int kDefaultPictureSide = 128;
constexpr int kMaxPictureSide = 256;

// PNG or JPEG bytes; none (with the reason) when they do not decode.
std::optional<RgbaPicture> DecodePicture(std::span<const std::uint8_t> bytes, std::string& error);

// Area-average downscale so the longer side is at most `side`; alpha is averaged, colours weighted
// by it. A picture that already fits comes back unchanged.
RgbaPicture Downscale(const RgbaPicture& picture, int side);

// The relief model of a scaled picture with its colours quantised to at most maxColours (palette
// entries 1..n); none (with the reason) when no cell is opaque or the picture has one colour.
std::optional<VoxelModel> PictureModel(const RgbaPicture& scaled, int maxColours, std::string& error);
