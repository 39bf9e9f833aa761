// PlayerModels: the player's own models joined to a run, so that they play as the shipped ones do.
//
// Each model's 3D model, level data and thumbnail are served under the resource paths the game
// asks for ("Voxels/", "2d_X/" and "Thumbnails/" + name), and its fitted mapinfo row goes into the
// tables with its name on the all-models page and in the category kPlayerCategory.
#pragma once

#include <string_view>

#include "engine/res/Resources.h"
#include "modelmaker/ModelLibrary.h"

// The category's label key, translated like the shipped categories.
inline constexpr std::string_view kPlayerCategory = "My models";

void InstallPlayerModels(engine::Resources& resources, const ModelLibrary& library);
// The resource paths of one model (InstallPlayerModels does this for each).
void AddPlayerModel(engine::Resources& resources, const LibraryModel& model);
