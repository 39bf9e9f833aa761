/*
 * Adds models made from the player's files to the library and removes them, from the command line
 * or while the game runs. The two commands load the library from the data folder, make one change
 * and print its outcome. ImportWhilePlaying changes the library it is given, then hands the new
 * model to the managers that are already running, and ends by opening the model or showing a
 * toast.
 */
#include "app/LibraryCommands.h"

#include <cstdio>

#include "camera/CameraMove.h"
#include "config/ExcelDataMgr.h"
#include "config/MapList.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/res/Resources.h"
#include "game/GameManager.h"
#include "modelmaker/PlayerModels.h"
#include "ui/UIManager.h"
#include "voxel/VoxelManager.h"
#include "windows/Panel_Toast.h"
#include "windows/Panle_Menu.h"

namespace fs = std::filesystem;

namespace {

int Failed(const std::string& what, const std::string& reason) {
    std::fprintf(stderr, "tessera: %s: %s\n", what.c_str(), reason.c_str());
    return 1;
}

MakerOptions ImportOptions(const CommandLine& options) {
    MakerOptions maker;
    // Zero or less means no size was asked for, and the default in MakerOptions stands.
    if (options.pictureSide > 0) maker.pictureSide = options.pictureSide;
    return maker;
}

} // namespace

fs::path LibraryFolder(const fs::path& dataDir) {
    return dataDir / "models";
}

int ImportCommand(const CommandLine& options, const fs::path& dataDir, const ModelCatalog& shipped) {
    TakenNames taken;
    for (const CatalogModel& m : shipped.models()) {
        taken.names.insert(m.name);
        // An empty key means the catalog found none for that model, so it reserves nothing.
        if (!m.key.empty()) taken.keys.insert(m.key);
    }
    ModelLibrary library = ModelLibrary::Load(LibraryFolder(dataDir));
    std::string error;
    std::optional<LibraryModel> model =
        library.Import(options.importFile, options.importName, taken, ImportOptions(options), error);
    if (!model) return Failed(options.importFile, error);
    std::printf("%s\t%s\t%d cells\t%d numbers\t%s\n", model->key.c_str(), model->name.c_str(), model->cells,
                model->numbers, model->summary.c_str());
    return 0;
}

int RemoveCommand(const CommandLine& options, const fs::path& dataDir) {
    ModelLibrary library = ModelLibrary::Load(LibraryFolder(dataDir));
    const LibraryModel* model = library.Find(options.remove);
    // A model that Find returns under anything but its exact key is refused, so nothing is deleted
    // on a looser match.
    if (!model || model->key != options.remove)
        return Failed(options.remove,
                      "no imported model has this key (tessera --list shows them, scenery \"mine\")");
    // RemoveModelAndProgress fills in the name, so the line printed afterwards does not read
    // `model`, whose entry has left the library by then.
    std::string name, error;
    std::unique_ptr<engine::Prefs> prefs = engine::Prefs::Open(dataDir);
    if (!RemoveModelAndProgress(library, options.remove, prefs.get(), name, error))
        return Failed(options.remove, error);
    std::printf("removed %s\t%s\n", options.remove.c_str(), name.c_str());
    return 0;
}

bool ImportWhilePlaying(engine::Engine& run, ModelLibrary& library, const TakenNames& shipped,
                        const fs::path& file, std::string& message) {
    std::string error;
    std::optional<LibraryModel> model = library.Import(file, "", shipped, {}, error);
    if (!model) {
        message = fmt::format("{}: {}", file.filename().string(), error);
        Panel_Toast::Say("Could not import", message);
        return false;
    }
    engine::Resources& resources = run.Get<engine::Resources>();
    // This comes before the steps below, which ask the resources for the model file and the
    // thumbnail by the new model's name.
    AddPlayerModel(resources, *model);
    // From here on a manager that does not exist is skipped, not created, and a model file or
    // thumbnail that does not load is left out without failing the import.
    if (ExcelDataMgr* excel = ExcelDataMgr::InstanceNotAutoCreate()) excel->AddModelNow(model->mapinfo);
    if (VoxelManager* voxels = VoxelManager::InstanceNotAutoCreate(); voxels && voxels->m_VoxelAssets)
        if (std::optional<std::vector<uint8_t>> bytes = resources.LoadBytes("Voxels/" + model->name))
            voxels->m_VoxelAssets->Add(model->name, std::make_shared<const VoxelBytes>(std::move(*bytes)));
    GameManager* game = GameManager::InstanceNotAutoCreate();
    if (game && game->cameraMove) game->cameraMove->Initdate(); // its camera values by name
    if (game && game->mapList)
        if (engine::TexturePtr picture = resources.LoadTexture("Thumbnails/" + model->name))
            game->mapList->maplist[model->name] = picture;
    message = fmt::format("{} is one of My models: {}", model->name, model->summary);
    UIManager* windows = UIManager::InstanceNotAutoCreate();
    Panle_Menu* menu = windows ? windows->FindWindow<Panle_Menu>() : nullptr;
    // Read before the window can be destroyed below, after which `menu` must not be used.
    const bool inMenu = menu && menu->IsShown();
    // Its cards are built once; the next showing builds them with the new model.
    if (menu && !inMenu) windows->DestroyWindow<Panle_Menu>();
    // The model opens at once only when the menu is showing and Loading is set; Loading is cleared
    // before InitMap. In every other case the player stays where they are and gets a toast.
    if (inMenu && game && game->Loading) {
        windows->DestroyWindow<Panle_Menu>();
        game->Loading = false;
        game->InitMap(model->name);
    } else {
        Panel_Toast::Say("Added to My models", model->name);
    }
    return true;
}
