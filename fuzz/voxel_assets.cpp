// links: tessera_voxel engine_res
// The model table "VoxelAsset", read the way the game reads it: any bytes must give a table or a
// refusal, never a crash; a bad entry is named in a log line of bounded size, however large or
// deep the entry is.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/core/Log.h"
#include "engine/res/ResourceJson.h"
#include "voxel/VoxelAssets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto table = engine::ParseResourceJson(std::span<const uint8_t>(data, size));
    if (!table) return 0;
    engine::LogCapture log;
    // Files whose path has an even length exist, so that both kinds of entry are met.
    VoxelAssets assets =
        VoxelAssets::FromJson(*table, [](const std::string& path) -> std::optional<VoxelBytes> {
            if (path.size() % 2 != 0) return std::nullopt;
            return VoxelBytes(path.begin(), path.end());
        });
    assets.InitDict();
    for (const VoxelAssets::VoxelFile& file : assets.voxelFiles)
        if (!assets.GetFile(file.name)) __builtin_trap();
    for (const engine::LogLine& line : log.Lines())
        if (line.text.size() > 1024) __builtin_trap();
    return 0;
}
