#include "app/LibraryCommands.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "modelmaker/ModelLibrary.h"

namespace fs = std::filesystem;

namespace {

// The saved progress of a model, as the game stores it.
constexpr const char* kProgressPrefix = "GameDate";

int Failed(const std::string& what, const std::string& reason) {
    std::fprintf(stderr, "tessera: %s: %s\n", what.c_str(), reason.c_str());
    return 1;
}

} // namespace

fs::path LibraryFolder(const fs::path& dataDir) {
    return dataDir / "models";
}

int ImportCommand(const CommandLine& options, const fs::path& dataDir, const ModelCatalog& shipped) {
    TakenNames taken;
    for (const CatalogModel& m : shipped.models()) {
        taken.names.insert(m.name);
        if (!m.key.empty()) taken.keys.insert(m.key);
    }
    ModelLibrary library = ModelLibrary::Load(LibraryFolder(dataDir));
    std::string error;
    std::optional<LibraryModel> model =
        library.Import(options.importFile, options.importName, taken, {}, error);
    if (!model) return Failed(options.importFile, error);
    std::printf("%s\t%s\t%d cells\t%d numbers\t%s\n", model->key.c_str(), model->name.c_str(), model->cells,
                model->numbers, model->summary.c_str());
    return 0;
}

int RemoveCommand(const CommandLine& options, const fs::path& dataDir) {
    ModelLibrary library = ModelLibrary::Load(LibraryFolder(dataDir));
    const LibraryModel* model = library.Find(options.remove);
    if (!model || model->key != options.remove)
        return Failed(options.remove,
                      "no imported model has this key (tessera --list shows them, scenery \"mine\")");
    std::string name = model->name, error;
    if (!library.Remove(options.remove, error)) return Failed(options.remove, error);
    if (std::unique_ptr<engine::Prefs> prefs = engine::Prefs::Open(dataDir))
        prefs->DeleteKey(kProgressPrefix + name);
    std::printf("removed %s\t%s\n", options.remove.c_str(), name.c_str());
    return 0;
}
