// ModelCatalog: the models the resources hold, for the command line (--list, --view, --play).
//
// Reads the resources root straight from disk, without a run: the model table "VoxelAsset" gives
// the names, the mapinfo rows of the table file "Config" give each model's ASCII key (the row's
// ID) and scenery, and the level data "2d_X/" + name gives its cell count. A model is found by its
// name or its key. Missing resources or a missing or unreadable model table fail the load with one
// clear message; a missing table file or level data only leaves keys, sceneries or counts unknown.
// Not here: loading a model for play (VoxelManager) or checking that its .vox file reads.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CatalogModel {
    std::string name;    // the game's name, which keys saved progress
    std::string key;     // ASCII, for typing on a command line; empty when the table file lacks it
    std::string scenery; // empty for a model of no scenery
    int cells = -1;      // cells of its level data; -1 when not counted, missing or unreadable
};

class ModelCatalog {
public:
    // Nullopt with *error set when the folder or its model table is missing or unreadable.
    // Counting cells reads every model's level data, so only a listing asks for it.
    enum class Cells { Skip, Count };
    static std::optional<ModelCatalog> Load(const std::filesystem::path& resources, std::string* error,
                                            Cells cells = Cells::Skip);

    const std::vector<CatalogModel>& models() const { return models_; }
    // A model from outside the resources (the player's own), after the shipped ones.
    void AddModel(CatalogModel model) { models_.push_back(std::move(model)); }
    // The model's name, for a name or a key; nullopt for an unknown one.
    std::optional<std::string> Resolve(std::string_view nameOrKey) const;
    // One line per model in table order: name, key, scenery, cells, separated by tabs ("-" for
    // what is unknown or empty).
    std::string Listing() const;
    // The error text for a name that Resolve does not know.
    static std::string UnknownModelMessage(std::string_view nameOrKey);

private:
    std::vector<CatalogModel> models_;
};
