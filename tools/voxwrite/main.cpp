// voxwrite: turns model sources (assets/models/*.model) into .vox files.
//
//   voxwrite SOURCE OUT.vox             write one model
//   voxwrite --list OUT.tsv SOURCE...   the model list: a header line, then one tab-separated line
//                                       per model (file, name, key, scenery, category, size x y z,
//                                       blocks, front cells, colours)
//   voxwrite --table ROOT SOURCE...     the model table ROOT/VoxelAsset.json, and the removal of
//                                       the generated files of models no longer in the sources
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "tools/voxwrite/ModelSource.h"
#include "tools/voxwrite/ModelTable.h"
#include "tools/voxwrite/VoxWriter.h"

namespace {

int Usage() {
    std::fputs("usage: voxwrite SOURCE OUT.vox\n       voxwrite --list OUT.tsv SOURCE...\n"
               "       voxwrite --table RESOURCES SOURCE...\n",
               stderr);
    return 2;
}

// The cells of the painting face: the columns that hold a block.
int FrontCells(const VoxelModel& m) {
    int cells = 0;
    for (int y = 0; y < m.SizeY(); ++y)
        for (int x = 0; x < m.SizeX(); ++x)
            for (int z = 0; z < m.SizeZ(); ++z)
                if (m.At(x, y, z) != 0) {
                    ++cells;
                    break;
                }
    return cells;
}

int List(int argc, char** argv) {
    if (argc < 3) return Usage();
    std::string out = "file\tname\tkey\tscenery\tcategory\tsizeX\tsizeY\tsizeZ\tblocks\tcells\tcolours\n";
    int failures = 0;
    for (int i = 3; i < argc; ++i) {
        auto source = LoadModelSource(argv[i]);
        if (!source) {
            ++failures;
            continue;
        }
        const VoxelModel& m = source->model;
        out += fmt::format("{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\n",
                           std::filesystem::path(argv[i]).filename().string(), source->name, source->key,
                           source->scenery, source->category, m.SizeX(), m.SizeY(), m.SizeZ(),
                           m.CountFilled(), FrontCells(m), source->colours.size());
    }
    if (failures != 0) return 1;
    return engine::WriteFileAtomic(argv[2], out) ? 0 : 1;
}

int Table(int argc, char** argv) {
    if (argc < 3) return Usage();
    std::filesystem::path root = argv[2];
    std::vector<std::string> names;
    int failures = 0;
    for (int i = 3; i < argc; ++i) {
        auto source = LoadModelSource(argv[i]);
        if (!source) {
            ++failures;
            continue;
        }
        if (std::find(names.begin(), names.end(), source->name) != names.end()) {
            engine::Log::Error(
                fmt::format("{}: another model is already named \"{}\"", argv[i], source->name));
            ++failures;
            continue;
        }
        names.push_back(source->name);
    }
    if (failures != 0) return 1;
    for (const auto& path : RemoveStaleModelFiles(root, names))
        std::printf("removed %s (no model of that name)\n", path.string().c_str());
    return engine::WriteFileAtomic(root / "VoxelAsset.json", ModelTableJson(names)) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]) == "--list") return List(argc, argv);
    if (argc >= 2 && std::string_view(argv[1]) == "--table") return Table(argc, argv);
    if (argc != 3) return Usage();
    auto source = LoadModelSource(argv[1]);
    if (!source) return 1;
    if (source->model.CountFilled() == 0) {
        engine::Log::Error(std::string(argv[1]) + ": the model has no blocks");
        return 1;
    }
    return SaveVox(source->model, source->key, argv[2]) ? 0 : 1;
}
