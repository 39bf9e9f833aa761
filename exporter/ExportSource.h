// ExportSource: what the export of a model reads, without a running game: its level data and its
// 3D model file (for a shipped model "2d_X/" + name and its .vox by the table "VoxelAsset" in the
// resources root; the player's own models keep theirs in the data folder) and, from the store,
// whether the model was finished and its painting order.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "exporter/ModelExport.h"

namespace engine {
class Engine;
class Prefs;
class Resources;
} // namespace engine

namespace exporter {

enum class SourceProblem { None, NotFinished, Unreadable };

// Where a model's level data and 3D model file are; an empty path is a file that is missing.
struct ModelFiles {
    std::filesystem::path levels, model;
};
// A shipped model's files in the resources root.
ModelFiles ShippedModelFiles(const std::filesystem::path& resources, const std::string& name);
// A model's files as a run's resources serve them, the player's own models among them.
ModelFiles RunModelFiles(const engine::Resources& resources, const std::string& name);

// The model's export input; nullopt with *error (and *problem) set when it was never finished or
// a file it needs is missing or damaged.
std::optional<ExportModel> LoadFinishedModel(const ModelFiles& files, const engine::Prefs& prefs,
                                             const std::string& name, std::string* error,
                                             SourceProblem* problem = nullptr);
// As above for a shipped model of the resources root.
std::optional<ExportModel> LoadFinishedModel(const std::filesystem::path& resources,
                                             const engine::Prefs& prefs, const std::string& name,
                                             std::string* error, SourceProblem* problem = nullptr);

// Both shared files of a finished model from a running game (its resources and store): the GIF
// at `gifPath`, the poster beside it. False with *error set when nothing could be shared.
bool ExportFromRun(engine::Engine& run, const std::string& name, const std::string& gifPath,
                   std::string* error);

} // namespace exporter
