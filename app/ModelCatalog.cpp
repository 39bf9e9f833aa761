/*
 * Builds the list of models from the resources folder and finds or prints its entries. Load takes
 * the names and their order from the model table, then adds key and scenery from the rows of
 * ReadMapRows and, on request, a cell count from CountCells. Only a missing folder or a bad model
 * table stops it; the other sources leave a field at its empty or -1 default, which Listing prints
 * as "-".
 */
#include "app/ModelCatalog.h"

#include <fstream>
#include <map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "config/Table.h"
#include "config/TableReader.h"
#include "engine/core/Log.h"
#include "engine/res/ResourceJson.h"
#include "savedata/LevelMapParser.h"

namespace fs = std::filesystem;

namespace {

std::optional<std::string> ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct MapRow {
    std::string key, scenery;
};

// Model name -> its key and scenery, from the mapinfo rows of the table file (first row wins, as
// in the game's own lookups).
std::map<std::string, MapRow> ReadMapRows(const fs::path& file) {
    std::map<std::string, MapRow> rows;
    std::optional<std::string> bytes = ReadText(file);
    if (!bytes) {
        engine::Log::Warning(
            fmt::format("no table file {}; model keys and sceneries are unknown", file.string()));
        return rows;
    }
    // The span borrows the string's bytes, so `bytes` has to outlive the stream and the reader
    // built on it.
    table::TableStream stream(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
    table::TableReader reader(stream);
    // The header is checked before any row is read, so a damaged file gives an empty map instead
    // of wrong keys.
    if (reader.CheckHeader(table::Table::GetBuildID()) != table::HeaderResult::Valid) {
        engine::Log::Warning(
            fmt::format("the table file {} is damaged; model keys and sceneries are unknown", file.string()));
        return rows;
    }
    table::Table config;
    table::Deserialize(config, reader);
    for (const table::mapinfoDefine& row : config.mapinfo)
        rows.try_emplace(row.ModleNamne, MapRow{row.ID, row.SceneName});
    return rows;
}

// Adds up the cells of all levels: lists of 3 and 5 cells give 8. A file that is missing or does
// not parse gives -1, which keeps it apart from level data that reads but holds no cells and gives
// 0.
int CountCells(const fs::path& file) {
    std::optional<std::string> text = ReadText(file);
    if (!text) return -1;
    std::optional<LevelMap> levels = ParseLevelMap(*text);
    if (!levels) return -1;
    int cells = 0;
    for (const auto& [level, list] : *levels)
        cells += int(list.size());
    return cells;
}

} // namespace

std::optional<ModelCatalog> ModelCatalog::Load(const fs::path& resources, std::string* error, Cells cells) {
    std::error_code ec;
    if (!fs::is_directory(resources, ec)) {
        *error =
            fmt::format("the resources folder {} does not exist (build the game, or give --resources DIR)",
                        resources.string());
        return std::nullopt;
    }
    fs::path tableFile = resources / "VoxelAsset.json";
    std::optional<std::string> text = ReadText(tableFile);
    if (!text) {
        *error = fmt::format("no model table \"VoxelAsset\" in {}", resources.string());
        return std::nullopt;
    }
    std::optional<nlohmann::json> parsed = engine::ParseResourceJson(*text);
    // Text that does not parse becomes a null value, which fails the object test below, so both
    // cases end in the same message.
    nlohmann::json json = parsed ? std::move(*parsed) : nlohmann::json();
    // The order matters: operator[] on a json that is not const would add a missing "voxelFiles"
    // as null, so contains is asked first.
    if (!json.is_object() || !json.contains("voxelFiles") || !json["voxelFiles"].is_array()) {
        *error = fmt::format("the model table {} cannot be read", tableFile.string());
        return std::nullopt;
    }
    std::map<std::string, MapRow> rows = ReadMapRows(resources / "Config.bytes");
    ModelCatalog catalog;
    for (const nlohmann::json& entry : json["voxelFiles"]) {
        // An entry without a usable name is passed over and the rest of the table still loads.
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string()) continue;
        CatalogModel model;
        model.name = entry["name"].get<std::string>();
        if (model.name.empty()) continue;
        if (auto it = rows.find(model.name); it != rows.end()) {
            model.key = it->second.key;
            model.scenery = it->second.scenery;
        }
        if (cells == Cells::Count) model.cells = CountCells(resources / "2d_X" / (model.name + ".json"));
        catalog.models_.push_back(std::move(model));
    }
    return catalog;
}

std::optional<std::string> ModelCatalog::Resolve(std::string_view nameOrKey) const {
    // Models without a key hold an empty one, so an empty argument would otherwise match the first
    // of them.
    if (nameOrKey.empty()) return std::nullopt;
    // A name is the model's identity; a key only stands in for one.
    for (const CatalogModel& model : models_)
        if (model.name == nameOrKey) return model.name;
    // Keys get a pass of their own, after every name has failed. If one model has the key "B" and
    // a later one is named "B", then "B" gives the later one.
    for (const CatalogModel& model : models_)
        if (model.key == nameOrKey) return model.name;
    return std::nullopt;
}

std::string ModelCatalog::Listing() const {
    std::string out;
    // A count of 0 is printed as 0; only a negative one becomes "-".
    for (const CatalogModel& model : models_)
        out += fmt::format("{}\t{}\t{}\t{}\n", model.name, model.key.empty() ? "-" : model.key,
                           model.scenery.empty() ? "-" : model.scenery,
                           model.cells < 0 ? std::string("-") : std::to_string(model.cells));
    return out;
}

std::string ModelCatalog::UnknownModelMessage(std::string_view nameOrKey) {
    return fmt::format("no model named \"{}\" (tessera --list shows the names and keys of the models)",
                       nameOrKey);
}
