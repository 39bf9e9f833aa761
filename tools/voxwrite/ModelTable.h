// The model table "VoxelAsset" and the upkeep of the generated model files in the resources root.
//
// The table is JSON, {"voxelFiles":[{"name":…,"file":"Voxels/<name>"},…]}, written by a JSON
// library so that any name (quotes, backslashes, any UTF-8) reads back exactly. The default model
// leads; the others keep the order they are given in. The build generates three files per model
// (Voxels/<name>.vox, 2d_X/<name>.json, Thumbnails/<name>.png); when a model is renamed or removed
// its old files would stay and still load, so RemoveStaleModelFiles deletes every generated file
// whose name is no model's. It touches only files with exactly those extensions, so the temporary
// files of a write in progress ("….json.tmp-…") are left alone.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The default model, which the game loads first and the table therefore lists first.
inline constexpr std::string_view kDefaultModel = "螺旋桨飞机";

// A model name that cannot be a resource name: empty, with a "/", "\", ";" or a control
// character, or "." or "..". Gives the reason, or none for a usable name.
std::optional<std::string> BadModelName(std::string_view name);

std::string ModelTableJson(const std::vector<std::string>& names,
                           std::string_view defaultModel = kDefaultModel);

// Deletes the generated files of models not in `names` under `root`; returns what it deleted.
std::vector<std::filesystem::path> RemoveStaleModelFiles(const std::filesystem::path& root,
                                                         const std::vector<std::string>& names);
