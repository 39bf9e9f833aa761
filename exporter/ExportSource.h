// ExportSource: what the export of a model reads, straight from the resources root and the saved
// data, without a running game: the level data ("2d_X/" + name), the 3D model (its .vox by the
// table "VoxelAsset") and, from the store, whether the model was finished and its painting order.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "exporter/ModelExport.h"

namespace engine {
class Engine;
class Prefs;
} // namespace engine

namespace exporter {

enum class SourceProblem { None, NotFinished, Unreadable };

// The model's export input; nullopt with *error (and *problem) set when it was never finished or
// a file it needs is missing or damaged.
std::optional<ExportModel> LoadFinishedModel(const std::filesystem::path& resources,
                                             const engine::Prefs& prefs, const std::string& name,
                                             std::string* error, SourceProblem* problem = nullptr);

// Both shared files of a finished model from a running game (its resources and store): the GIF
// at `gifPath`, the poster beside it. False with *error set when nothing could be shared.
bool ExportFromRun(engine::Engine& run, const std::string& name, const std::string& gifPath,
                   std::string* error);

} // namespace exporter
