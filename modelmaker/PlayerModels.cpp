/*
 * Publishes the library's models as game resources and table rows, and removes them again together
 * with their progress. InstallPlayerModels and SetRunningLibrary set the shared `running` pointer
 * that RunningLibrary hands out.
 */
#include "modelmaker/PlayerModels.h"

#include <vector>

#include "config/ExcelDataMgr.h"

namespace {

// The saved progress of a model, as the game stores it.
constexpr const char* kProgressPrefix = "GameDate";

// Borrowed, not owned: nothing here deletes the library.
ModelLibrary* running = nullptr;

} // namespace

void AddPlayerModel(engine::Resources& resources, const LibraryModel& m) {
    resources.AddFile("Voxels/" + m.name, m.ModelFile());
    resources.AddFile("2d_X/" + m.name, m.LevelFile());
    resources.AddFile("Thumbnails/" + m.name, m.ThumbnailFile());
}

void InstallPlayerModels(engine::Resources& resources, ModelLibrary& library) {
    running = &library;
    std::vector<table::mapinfoDefine> rows;
    for (const LibraryModel& m : library.models()) {
        AddPlayerModel(resources, m);
        rows.push_back(m.mapinfo);
    }
    ExcelDataMgr::Instance()->SetAddedModels(std::move(rows), std::string(kPlayerCategory));
}

ModelLibrary* RunningLibrary() {
    return running;
}

void SetRunningLibrary(ModelLibrary* library) {
    running = library;
}

bool RemoveModelAndProgress(ModelLibrary& library, std::string_view key, engine::Prefs* prefs,
                            std::string& name, std::string& error) {
    const LibraryModel* model = library.Find(key);
    // Find's answer counts only when its key equals the given one in full, so no other model is
    // deleted.
    if (!model || model->key != key) {
        error = "no imported model has this key";
        return false;
    }
    // Copied before Remove, because `model` points at the library's own entry.
    const std::string removed = model->name;
    if (!library.Remove(key, error)) return false;
    // Progress goes only after the library's removal has succeeded.
    if (prefs) prefs->DeleteKey(kProgressPrefix + removed);
    name = removed;
    return true;
}
