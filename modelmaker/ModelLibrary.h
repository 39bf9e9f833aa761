// ModelLibrary: the player's own models, kept in the data folder ("models/" beside the store).
//
// Each model is one folder models/<key>/ holding the file it was made from ("original" plus the
// file's extension), its 3D model ("model.vox"), its level data ("level.json"), its thumbnail
// ("thumbnail.png") and its record
// ("record.json": key, name, original file, cells, numbers, summary and the fitted mapinfo values).
// An import builds the whole folder under a hidden temporary name and renames it into place, so a
// failure at any point leaves no partial model. Load skips (with an error line each) a folder whose
// record or files are missing or damaged; the rest of the library loads.
//
// A model's name keys its saved progress, so names and keys are made unique against the shipped
// models and the library: a suffix " 2", " 3", ... (keys "-2", "-3", ...) up to kMaxSuffix.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "config/TableRecords.h"
#include "modelmaker/ModelMaker.h"

struct LibraryModel {
    std::string key;      // ASCII, for the command line
    std::string name;     // the game's name, which keys saved progress
    std::string original; // the original file's name inside the folder
    int cells = 0;
    int numbers = 0;
    std::string summary;
    table::mapinfoDefine mapinfo; // fitted values, with ID and ModleNamne filled
    std::filesystem::path folder;

    std::filesystem::path LevelFile() const;
    std::filesystem::path ThumbnailFile() const;
    std::filesystem::path ModelFile() const; // the 3D model as the game's reader takes it
};

// Names and keys already in use outside the library (the shipped models).
struct TakenNames {
    std::set<std::string> names, keys;
};

class ModelLibrary {
public:
    static constexpr int kMaxSuffix = 99;

    // The library in root (normally dataDir / "models"); a missing folder is an empty library.
    static ModelLibrary Load(const std::filesystem::path& root);

    const std::filesystem::path& root() const { return root_; }
    const std::vector<LibraryModel>& models() const { return models_; }
    const LibraryModel* Find(std::string_view nameOrKey) const;

    // Makes a model of `file` and adds it; `name` empty takes the file's name. None with the reason
    // in `error` (one line) when the file makes no model or the name cannot be made unique.
    std::optional<LibraryModel> Import(const std::filesystem::path& file, std::string_view name,
                                       const TakenNames& shipped, const MakerOptions& options,
                                       std::string& error);
    // Removes a model's folder; false with the reason when the key is unknown or it cannot be removed.
    bool Remove(std::string_view key, std::string& error);

private:
    std::filesystem::path root_;
    std::vector<LibraryModel> models_;
};
