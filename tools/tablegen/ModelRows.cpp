/*
 * Fills the game's tables from the model sources. LoadModels reads a folder into ModelInfo
 * summaries, ApplyModels builds mapinfo from them and replaces the placeholder lists, and the two
 * checks report what doesn't fit. The order of the summaries carries through: a model's place in
 * the vector gives its number in mapinfo and in DateSequence, and its position in the joined name
 * lists.
 */
#include "tools/tablegen/ModelRows.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <fmt/format.h>

#include "modelmaker/MapInfoFit.h"
#include "tools/voxwrite/ModelSource.h"

namespace tablegen {
namespace {

// Keeps the measured extent and drops the voxels, so the later steps work without the model
// itself.
ModelInfo Summarise(const std::string& file, const ModelSource& source) {
    ModelInfo info;
    info.file = file;
    info.name = source.name;
    info.key = source.key;
    info.scenery = source.scenery;
    info.category = source.category;
    const ModelExtent extent = MeasureModel(source.model);
    info.minX = extent.minX, info.minY = extent.minY, info.minZ = extent.minZ;
    info.maxX = extent.maxX, info.maxY = extent.maxY, info.maxZ = extent.maxZ;
    info.cells = extent.cells;
    info.frontR = extent.frontR, info.frontG = extent.frontG, info.frontB = extent.frontB;
    return info;
}

} // namespace

// Faults are appended to errors and the models that did read are still returned, so the caller has
// to look at errors before using the result.
std::vector<ModelInfo> LoadModels(const std::filesystem::path& dir, std::vector<std::string>& errors) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().extension() == ".model") files.push_back(entry.path());
    // A folder that can't be opened gives an empty loop and sets ec, so it is reported here
    // instead of throwing.
    if (ec) errors.push_back(fmt::format("{}: cannot list the folder: {}", dir.string(), ec.message()));
    // The order of a directory listing is unspecified, and the models are numbered by it. Sorting
    // makes the numbers repeatable, though a new file that sorts earlier shifts those after it.
    std::sort(files.begin(), files.end());
    std::vector<ModelInfo> models;
    for (const auto& path : files) {
        std::optional<ModelSource> source = LoadModelSource(path.string());
        if (!source) {
            errors.push_back(
                fmt::format("{}: the model source does not read (see the line above)", path.string()));
            continue;
        }
        if (source->name.empty()) {
            errors.push_back(fmt::format("{}: the model has no name", path.string()));
            continue;
        }
        // Only the file name is stored, so the caller joins it to the folder again to open the
        // source.
        models.push_back(Summarise(path.filename().string(), *source));
    }
    return models;
}

table::mapinfoDefine MapInfoRow(const ModelInfo& model, int number) {
    ModelExtent extent;
    extent.minX = model.minX, extent.minY = model.minY, extent.minZ = model.minZ;
    extent.maxX = model.maxX, extent.maxY = model.maxY, extent.maxZ = model.maxZ;
    extent.cells = model.cells;
    extent.frontR = model.frontR, extent.frontG = model.frontG, extent.frontB = model.frontB;
    // The fit works from measurements alone and supplies the whole row; the fields that identify
    // the model are set afterwards, over whatever it put there.
    table::mapinfoDefine row = FitMapInfo(extent);
    row.Index = number;
    row.ID = model.key;
    row.ModleNamne = model.name;
    row.ListIndex = number;
    row.SceneName = model.scenery;
    return row;
}

void ApplyModels(const std::vector<ModelInfo>& models, table::Table& tables) {
    // The table is rebuilt, not added to: rows it held before are dropped, and the new ones are
    // numbered from 1.
    tables.mapinfo.clear();
    for (size_t i = 0; i < models.size(); ++i)
        tables.mapinfo.push_back(MapInfoRow(models[i], int(i) + 1));

    // Joins the names of the wanted models with commas, in the order of models; if none is wanted,
    // the list is empty.
    auto join = [&](auto&& wanted) {
        std::string out;
        for (const ModelInfo& m : models)
            if (wanted(m)) out += (out.empty() ? "" : ",") + m.name;
        return out;
    };
    // Only rows that hold the placeholder are filled, so lists written by hand stay. Filling
    // overwrites the placeholder, so a second call with other models leaves these rows as they
    // are.
    for (table::sceneinfoDefine& row : tables.sceneinfo)
        if (row.ModelName == kFromModels)
            row.ModelName = join([&](const ModelInfo& m) { return m.scenery == row.SceneName; });
    for (size_t i = 0; i < tables.sortinfo.size(); ++i) {
        table::sortinfoDefine& row = tables.sortinfo[i];
        // The first row takes every model whatever its category, the others only those whose
        // category equals their type.
        if (row.ModelName == kFromModels)
            row.ModelName = join([&](const ModelInfo& m) { return i == 0 || m.category == row.type; });
    }
    for (size_t k = 0; k < tables.DateSequence.size(); ++k) {
        table::DateSequenceDefine& row = tables.DateSequence[k];
        if (row.ModelSequence != kFromModels) continue;
        // Clears the placeholder, which would otherwise stay in front of the numbers.
        row.ModelSequence.clear();
        // Row k lists all model numbers, starting k places further on and wrapping round. With 3
        // models row 0 is "1,2,3", row 1 is "2,3,1" and row 3 is "1,2,3" again. Without models the
        // loop doesn't run, so there is no modulo by 0 and the list stays empty.
        for (size_t i = 0; i < models.size(); ++i)
            row.ModelSequence += (i ? "," : "") + std::to_string((k + i) % models.size() + 1);
    }
}

ModelCheck CheckModels(const std::vector<ModelInfo>& models, const table::Table& tables) {
    ModelCheck check;
    std::set<std::string> sceneries, categories;
    for (const auto& row : tables.sceneinfo)
        sceneries.insert(row.SceneName);
    for (const auto& row : tables.sortinfo)
        categories.insert(row.type);
    std::map<std::string, std::string> fileOfName;
    for (const ModelInfo& m : models) {
        // emplace keeps the first file under a name, so a third model of that name is reported
        // against the first one too.
        auto [it, added] = fileOfName.emplace(m.name, m.file);
        if (!added)
            check.errors.push_back(
                fmt::format("{}: the name \"{}\" is already the name of {}", m.file, m.name, it->second));
        // An empty scenery or category passes without a message. An unknown scenery is an error,
        // an unknown category only a warning, since the first sortinfo row still lists the model.
        if (!m.scenery.empty() && !sceneries.contains(m.scenery))
            check.errors.push_back(
                fmt::format("{}: scenery \"{}\" has no row in sceneinfo.tsv", m.file, m.scenery));
        if (!m.category.empty() && !categories.contains(m.category))
            check.warnings.push_back(fmt::format(
                "{}: category \"{}\" has no row in sortinfo.tsv; the model is only on the all-models page",
                m.file, m.category));
        if (m.cells == 0) check.errors.push_back(fmt::format("{}: the model has no blocks", m.file));
    }
    return check;
}

std::vector<std::string> UnfilledPlaceholders(const table::Table& tables) {
    std::vector<std::string> errors;
    // The value has to equal the placeholder as a whole; a longer list that contains it isn't
    // reported.
    auto check = [&](std::string_view list, std::string_view row, const std::string& value) {
        if (value == kFromModels)
            errors.push_back(
                fmt::format("{}.tsv: row \"{}\" has a \"*\" list, which only --models can fill", list, row));
    };
    for (const auto& row : tables.sceneinfo)
        check("sceneinfo", row.SceneName, row.ModelName);
    for (const auto& row : tables.sortinfo)
        check("sortinfo", row.type, row.ModelName);
    for (const auto& row : tables.DateSequence)
        check("DateSequence", std::to_string(row.DateIndex), row.ModelSequence);
    return errors;
}

} // namespace tablegen
