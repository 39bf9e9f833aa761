// VoxelAssets: the table of model files, loaded from the resource "VoxelAsset".
//
// The table is a JSON resource that names each model and the resource holding its file:
//
//     { "voxelFiles": [ { "name": "Cat", "file": "Voxels/Cat" },
//                       { "name": "Teapot", "file": "Voxels/Teapot" } ] }
//
// "name" is the model name the game asks for (unique in the list); "file" is a resource path,
// without extension, of the model's .vox bytes. Entries are read in list order. An entry without
// a name or file, or whose file is missing, is left out with one error line (a bounded preview of
// the entry or its texts, never the whole of them); the rest still load.
// The bytes of every listed file are read when the table loads, as the game asks for them by name
// at any time after start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "voxel/VoxelBlock.h"

class VoxelAssets {
public:
    struct VoxelFile {
        std::string name;
        VoxelBytesPtr bytes;
    };
    std::vector<VoxelFile> voxelFiles;
    std::unordered_map<std::string, VoxelBytesPtr> voxelFileDict;
    // Models the table names whose file could not be read, with the file's resource path.
    std::unordered_map<std::string, std::string> missingFiles;

    // One more model after the table loaded (a player's import); its name is new to the table.
    void Add(std::string name, VoxelBytesPtr bytes);
    // Rebuilds voxelFileDict from voxelFiles, in list order.
    void InitDict();
    // The file bytes of a model, or none (empty name, unknown name, or InitDict not run).
    const VoxelBytes* GetFile(std::string_view name) const;

    // Reads the table JSON; loadBytes returns a resource's bytes or none.
    using ByteLoader = std::function<std::optional<VoxelBytes>(const std::string& path)>;
    static VoxelAssets FromJson(const nlohmann::json& table, const ByteLoader& loadBytes);

private:
    bool dictReady_ = false;
};
