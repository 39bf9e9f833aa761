/*
 * Loads model bytes through a JSON table and finds them by name. FromJson fills the list and the
 * record of missing files but not the dictionary, so InitDict must run before GetFile can return
 * anything. List and dictionary share the same byte buffers.
 */
#include "voxel/VoxelAssets.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/res/ResourceJson.h"

void VoxelAssets::Add(std::string name, VoxelBytesPtr bytes) {
    // The dictionary copies name and pointer first, because the next line moves both away.
    voxelFileDict[name] = bytes;
    voxelFiles.push_back({std::move(name), std::move(bytes)});
}

void VoxelAssets::InitDict() {
    voxelFileDict.clear();
    for (const VoxelFile& file : voxelFiles)
        voxelFileDict[file.name] = file.bytes;
    dictReady_ = true;
}

const VoxelBytes* VoxelAssets::GetFile(std::string_view name) const {
    if (name.empty() || !dictReady_) return nullptr;
    auto it = voxelFileDict.find(std::string(name));
    // The pointer is borrowed: it stays valid only while the table or another holder keeps the
    // bytes.
    return it == voxelFileDict.end() ? nullptr : it->second.get();
}

VoxelAssets VoxelAssets::FromJson(const nlohmann::json& table, const ByteLoader& loadBytes) {
    VoxelAssets assets;
    const nlohmann::json* files =
        table.is_object() && table.contains("voxelFiles") ? &table["voxelFiles"] : nullptr;
    if (!files || !files->is_array()) {
        engine::Log::Error("VoxelAsset: no \"voxelFiles\" list");
        return assets;
    }
    for (const nlohmann::json& entry : *files) {
        // An absent key, a non-text value or an entry that is no object all give empty text, which
        // the check below turns into a skipped entry.
        auto text = [&](const char* key) {
            return entry.is_object() && entry.contains(key) && entry[key].is_string()
                       ? entry[key].get<std::string>()
                       : std::string();
        };
        std::string name = text("name"), path = text("file");
        if (name.empty() || path.empty()) {
            // The entry comes from a file: only a bounded preview of it goes into the line.
            engine::Log::Error(
                fmt::format("VoxelAsset: entry without name or file: {}", engine::JsonForLog(entry)));
            continue;
        }
        std::optional<VoxelBytes> bytes = loadBytes(path);
        // Only an absent result counts as missing; a file of zero bytes is still listed.
        if (!bytes) {
            engine::Log::Error(fmt::format("VoxelAsset: model {} file {} is missing",
                                           engine::JsonForLog(nlohmann::json(name)),
                                           engine::JsonForLog(nlohmann::json(path))));
            assets.missingFiles[name] = path;
            continue;
        }
        assets.voxelFiles.push_back({name, std::make_shared<const VoxelBytes>(std::move(*bytes))});
    }
    return assets;
}
