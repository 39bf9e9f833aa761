// levelgen: a model's .vox file to its level data file and its thumbnail.
//
//   levelgen [--merge] MODEL.vox LEVEL.json [THUMBNAIL.png]
//
// A front with more colours than the colour bar numbers is refused, so that a model source is
// fixed rather than blurred; --merge merges its closest colours instead (for .vox files made
// elsewhere). Prints one summary line: cells, numbers, and the front colours they came from.
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Png.h"
#include "tools/levelgen/LevelData.h"
#include "tools/levelgen/Thumbnail.h"
#include "tools/levelgen/VoxFile.h"

int main(int argc, char** argv) {
    bool merge = argc >= 2 && std::string_view(argv[1]) == "--merge";
    if (merge) {
        --argc;
        ++argv;
    }
    if (argc != 3 && argc != 4) {
        std::fputs("usage: levelgen [--merge] MODEL.vox LEVEL.json [THUMBNAIL.png]\n", stderr);
        return 2;
    }
    engine::Log::SetFilter(engine::LogLevel::Warning); // the reader's header lines are noise here
    std::string in = argv[1];
    auto bytes = engine::ReadFile(in);
    if (!bytes) {
        engine::Log::Error("levelgen: cannot read " + in);
        return 1;
    }
    std::string error;
    auto model =
        ReadVoxModel(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), error);
    if (!model) {
        engine::Log::Error("levelgen: " + in + ": " + error);
        return 1;
    }
    LevelData data = BuildLevelData(*model);
    if (data.cells.empty()) {
        engine::Log::Error("levelgen: " + in + ": the model has no blocks");
        return 1;
    }
    if (auto problem = TooManyColours(data); problem && !merge) {
        engine::Log::Error("levelgen: " + in + ": " + *problem);
        return 1;
    }
    if (!engine::WriteFileAtomic(argv[2], LevelDataJson(data))) return 1;
    if (argc == 4) {
        ThumbnailImage image = RenderThumbnail(data);
        if (!engine::WritePng(argv[3], image.width, image.height, image.rgba)) return 1;
    }
    std::printf("%s: %zu cells, %zu numbers from %d colours\n", in.c_str(), data.cells.size(),
                data.numberColours.size(), data.sourceColours);
    return 0;
}
