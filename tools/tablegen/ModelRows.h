// ModelRows: the model-dependent parts of the tables, derived from the model sources.
//
// Every model source gives one mapinfo row, so that adding a model file is all it takes to ship it:
// its name, scenery and English key come from the source, its block count is the number of cells of
// its painting face, its background is a pale tint of its front, and its camera values are fitted
// to the extent of its voxels (see ModelRows.cpp). Models are numbered 1, 2, ... in file-name
// order, which gives Index and ListIndex.
//
// The authored tables then name models through one placeholder: a comma-list cell holding only "*"
// is filled from the models. In sceneinfo.ModelName it becomes the scenery's models; in
// sortinfo.ModelName the category's models (every model for the first row, the all-models page);
// in DateSequence.ModelSequence every ListIndex, the k-th row starting at the k-th model, so that
// the gallery opens on another model each day.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "config/Table.h"

namespace tablegen {

struct ModelInfo {
    std::string file; // the source file's name, for messages
    std::string name;
    std::string key;
    std::string scenery;
    std::string category;
    // Bounds of the filled voxels in game axes (inclusive), and the number of painting cells.
    int minX = 0, minY = 0, minZ = 0, maxX = -1, maxY = -1, maxZ = -1;
    int cells = 0;
    int frontR = 255, frontG = 255, frontB = 255; // mean colour of the painting face
};

// Reads every *.model file of dir in file-name order; a source that does not read is an error.
std::vector<ModelInfo> LoadModels(const std::filesystem::path& dir, std::vector<std::string>& errors);

// The mapinfo row of the model numbered number (from 1).
table::mapinfoDefine MapInfoRow(const ModelInfo& model, int number);

// Puts the rows of the models into tables.mapinfo and fills every "*" list cell (see above).
void ApplyModels(const std::vector<ModelInfo>& models, table::Table& tables);

// Faults between the models and the authored tables: a model name used twice, a scenery without
// its sceneinfo row (errors), and a category without its sortinfo row (a warning: the model is
// only on the all-models page).
struct ModelCheck {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};
ModelCheck CheckModels(const std::vector<ModelInfo>& models, const table::Table& tables);

// "*" cells left in a table exported without model sources.
std::vector<std::string> UnfilledPlaceholders(const table::Table& tables);

inline constexpr std::string_view kFromModels = "*";

} // namespace tablegen
