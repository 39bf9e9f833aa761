// ScenePicture: the menu card's picture of a scenery, its terrain with every model in place.
//
// Drawn by the CPU rasteriser of voxelart/: every visible voxel face of the terrain and of the placed models
// (at their real size and turn) becomes two triangles, seen through an orthographic camera from the front and
// above, depth-tested, lit as the game lights the scenery (ambient plus the terrain's sun) with the same soft
// corner shading, drawn twice as large and then averaged down for smooth edges, over the scenery's sky
// gradient. Rows run bottom-up, as engine::WritePng takes them. Left out: fog, shadows, perspective.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/scenegen/SceneLayout.h"
#include "tools/scenegen/SceneSource.h"

struct ScenePictureImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba; // bottom-up rows
};

constexpr int kScenePictureWidth = 640;
constexpr int kScenePictureHeight = 610; // the card's picture area is 798 x 760

ScenePictureImage RenderScenePicture(const SceneSource& scene, const SceneLayout& layout,
                                     int width = kScenePictureWidth, int height = kScenePictureHeight);
