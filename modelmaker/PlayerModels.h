// PlayerModels: the player's own models joined to a run, so that they play as the shipped ones do.
//
// Each model's 3D model, level data and thumbnail are served under the resource paths the game
// asks for ("Voxels/", "2d_X/" and "Thumbnails/" + name), and its fitted mapinfo row goes into the
// tables with its name on the all-models page and in the category kPlayerCategory.
#pragma once

#include <string>
#include <string_view>

#include "engine/prefs/Prefs.h"
#include "engine/res/Resources.h"
#include "modelmaker/ModelLibrary.h"

// The category's label key, translated like the shipped categories.
inline constexpr std::string_view kPlayerCategory = "My models";

// Also records the library as the run's (RunningLibrary), so the menu can remove from it; the
// library must outlive the run.
void InstallPlayerModels(engine::Resources& resources, ModelLibrary& library);
// The resource paths of one model (InstallPlayerModels does this for each).
void AddPlayerModel(engine::Resources& resources, const LibraryModel& model);

// The library the running game plays, or nullptr when none is installed.
ModelLibrary* RunningLibrary();
void SetRunningLibrary(ModelLibrary* library);

// Removes a model from the library and its saved progress from `prefs` (when given): the one way
// a model of the player's goes, from the command line or the menu. `name` gets the model's name;
// false with the reason in `error`, and nothing is removed.
bool RemoveModelAndProgress(ModelLibrary& library, std::string_view key, engine::Prefs* prefs,
                            std::string& name, std::string& error);
