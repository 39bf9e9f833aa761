// scenegen: turns a terrain source (assets/sceneries/*.scene) into the files of its scenery.
//
//   scenegen --tables DIR --models DIR SOURCE RESOURCES
//   scenegen --prune RESOURCES SOURCE...
//
// writes, under the resources root RESOURCES: the terrain's voxels "ScenePrefab/<name>.vox", its
// template "ScenePrefab/<name>.json" (one hidden node per model of the scenery, see SceneLayout.h),
// the scenery's sky "CreateScene/Sky_<name>.json" and the menu card's picture "SceneMap/<name>.png".
// The scenery's models are those of its sceneinfo row, with "*" filled from the model sources as
// the table exporter fills it; a terrain that misses one of them, places one twice or places a model
// of no such row fails with a line naming each fault, and writes nothing. --prune removes the files
// above of sceneries that none of the sources names any more (a terrain renamed or removed), so
// nothing stale still loads.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Png.h"
#include "tools/scenegen/SceneLayout.h"
#include "tools/scenegen/ScenePicture.h"
#include "tools/scenegen/SceneSource.h"
#include "tools/tablegen/ModelRows.h"
#include "tools/tablegen/TsvImport.h"
#include "tools/voxwrite/VoxWriter.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
    std::fputs("usage: scenegen --tables DIR --models DIR SOURCE RESOURCES\n"
               "       scenegen --prune RESOURCES SOURCE...\n",
               stderr);
    return 2;
}

// The generated file of a scenery in `folder`, or "" when the file is none of a terrain's.
std::string SceneryOf(const fs::path& file, std::string_view folder) {
    const std::string stem = file.stem().string(), ext = file.extension().string();
    if (folder == "ScenePrefab" && (ext == ".json" || ext == ".vox")) return stem;
    if (folder == "SceneMap" && ext == ".png") return stem;
    if (folder == "CreateScene" && ext == ".json" && stem.rfind("Sky_", 0) == 0) return stem.substr(4);
    return {};
}

int Prune(int argc, char** argv) {
    if (argc < 3) return Usage();
    const fs::path root = argv[2];
    std::set<std::string> names;
    for (int i = 3; i < argc; ++i) {
        std::optional<SceneSource> scene = LoadSceneSource(argv[i]);
        if (!scene) return 1;
        names.insert(scene->terrain.name);
    }
    for (const char* folder : {"ScenePrefab", "SceneMap", "CreateScene"}) {
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(root / folder, ec)) {
            const std::string scenery = SceneryOf(e.path(), folder);
            if (scenery.empty() || names.count(scenery)) continue;
            fs::remove(e.path(), ec);
            std::printf("removed %s (no terrain of that name)\n", e.path().string().c_str());
        }
    }
    return 0;
}

int Fail(const std::vector<std::string>& errors) {
    for (const std::string& e : errors)
        engine::Log::Error(e);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]) == "--prune") return Prune(argc, argv);
    if (argc != 7 || std::string_view(argv[1]) != "--tables" || std::string_view(argv[3]) != "--models")
        return Usage();
    const fs::path tablesDir = argv[2], modelsDir = argv[4], root = argv[6];
    std::optional<SceneSource> scene = LoadSceneSource(argv[5]);
    if (!scene) return 1;

    tablegen::ImportResult imported = tablegen::ImportTables(tablesDir, true);
    const std::vector<tablegen::ModelInfo> infos = tablegen::LoadModels(modelsDir, imported.errors);
    if (!imported.ok()) return Fail(imported.errors);
    tablegen::ApplyModels(infos, imported.tables);
    const std::string& scenery = scene->terrain.scenery;
    const table::sceneinfoDefine* row = nullptr;
    for (const table::sceneinfoDefine& r : imported.tables.sceneinfo)
        if (r.SceneName == scenery) row = &r;
    if (!row) return Fail({fmt::format("{}: the scenery \"{}\" has no sceneinfo row", scene->file, scenery)});

    std::vector<std::string> names;
    for (std::size_t start = 0; start <= row->ModelName.size();) {
        std::size_t comma = row->ModelName.find(',', start);
        if (comma == std::string::npos) comma = row->ModelName.size();
        if (comma > start) names.push_back(row->ModelName.substr(start, comma - start));
        start = comma + 1;
    }

    // The sources of the row's models, by name.
    std::vector<ModelSource> sources;
    sources.reserve(infos.size());
    std::map<std::string, const ModelSource*> byName;
    for (const tablegen::ModelInfo& info : infos) {
        if (std::find(names.begin(), names.end(), info.name) == names.end()) continue;
        std::optional<ModelSource> source = LoadModelSource((modelsDir / info.file).string());
        if (!source) return 1;
        sources.push_back(std::move(*source));
    }
    for (const ModelSource& s : sources)
        byName.emplace(s.name, &s);

    const SceneLayout layout = LayOut(*scene, names, byName);
    if (!layout.ok()) return Fail(layout.errors);

    const std::string& name = scene->terrain.name;
    fs::create_directories(root / "ScenePrefab");
    fs::create_directories(root / "CreateScene");
    fs::create_directories(root / "SceneMap");
    if (!SaveVox(scene->terrain.model, scene->terrain.key, (root / TerrainVoxPath(*scene)).string()))
        return 1;
    if (!engine::WriteFileAtomic(root / "ScenePrefab" / (name + ".json"),
                                 TerrainTemplate(*scene, layout).dump(1) + "\n"))
        return 1;
    if (!engine::WriteFileAtomic(root / "CreateScene" / ("Sky_" + name + ".json"),
                                 SkyMaterial(*scene).dump(1) + "\n"))
        return 1;
    const ScenePictureImage picture = RenderScenePicture(*scene, layout);
    if (!engine::WritePng(root / "SceneMap" / (name + ".png"), picture.width, picture.height, picture.rgba))
        return 1;
    std::printf("%s: %zu models placed\n", name.c_str(), layout.models.size());
    return 0;
}
