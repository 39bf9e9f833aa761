// The thumbnail of a model: its painting face as the finished picture, for the menu cards.
//
// Each cell becomes a square of its true colour, as large as fits kThumbnailSide on the longer
// side (at least one pixel), on a transparent background: the picture exactly as the player will
// have painted it. Rows run bottom-up, as engine::WritePng takes them. Left out: depth shading
// (it dulls the sky of the big pictures), outlines, numbers, the grey variant (the menu greys the
// picture itself).
#pragma once

#include <cstdint>
#include <vector>

#include "modelmaker/LevelData.h"

constexpr int kThumbnailSide = 256;

struct ThumbnailImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba; // bottom-up rows
};

ThumbnailImage RenderThumbnail(const LevelData& data, int side = kThumbnailSide);
