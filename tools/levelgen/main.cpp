// levelgen: a model's .vox file to its level data file and its thumbnail, through the model maker.
//
//   levelgen [--merge] MODEL.vox LEVEL.json [THUMBNAIL.png]
//
// A front with more colours than the colour bar numbers is refused, so that a model source is
// fixed rather than blurred; --merge merges its closest colours instead (for .vox files made
// elsewhere). Prints one summary line: cells, numbers, and the front colours they came from.
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Png.h"
#include "modelmaker/ModelMaker.h"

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
    MakerOptions options;
    options.mergeColours = merge;
    std::string error;
    auto made = MakeModelFromFile(in, options, error);
    if (!made) {
        engine::Log::Error("levelgen: " + in + ": " + error);
        return 1;
    }
    if (!engine::WriteFileAtomic(argv[2], LevelDataJson(made->level))) return 1;
    if (argc == 4 &&
        !engine::WritePng(argv[3], made->thumbnail.width, made->thumbnail.height, made->thumbnail.rgba))
        return 1;
    std::printf("%s: %s\n", in.c_str(), made->summary.c_str());
    return 0;
}
