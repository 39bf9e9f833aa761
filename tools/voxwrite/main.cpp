// voxwrite: turns model sources (assets/models/*.model) into .vox files.
//
//   voxwrite SOURCE OUT.vox     write one model
//   voxwrite --list SOURCE...   one tab-separated line per model: file, name, key, scenery,
//                               category, size x y z, blocks, colours (a header line first)
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "tools/voxwrite/ModelSource.h"
#include "tools/voxwrite/VoxWriter.h"

namespace {

int Usage() {
    std::fputs("usage: voxwrite SOURCE OUT.vox\n       voxwrite --list SOURCE...\n", stderr);
    return 2;
}

int List(int argc, char** argv) {
    std::puts("file\tname\tkey\tscenery\tcategory\tsizeX\tsizeY\tsizeZ\tblocks\tcolours");
    int failures = 0;
    for (int i = 2; i < argc; ++i) {
        auto source = LoadModelSource(argv[i]);
        if (!source) {
            ++failures;
            continue;
        }
        const VoxelModel& m = source->model;
        std::printf("%s\t%s\t%s\t%s\t%s\t%d\t%d\t%d\t%zu\t%zu\n",
                    std::filesystem::path(argv[i]).filename().string().c_str(), source->name.c_str(),
                    source->key.c_str(), source->scenery.c_str(), source->category.c_str(), m.SizeX(),
                    m.SizeY(), m.SizeZ(), m.CountFilled(), source->colours.size());
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]) == "--list") return List(argc, argv);
    if (argc != 3) return Usage();
    auto source = LoadModelSource(argv[1]);
    if (!source) return 1;
    if (source->model.CountFilled() == 0) {
        engine::Log::Error(std::string(argv[1]) + ": the model has no blocks");
        return 1;
    }
    return SaveVox(source->model, source->key, argv[2]) ? 0 : 1;
}
