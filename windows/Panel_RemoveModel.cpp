/*
 * Removes one of the player's own models after a confirmation. OnBeforeShow keeps the name from
 * the context in model_; OnConfirm looks it up again, removes the model with its saved progress,
 * then clears it from the running game and rebuilds the menu. If the removal fails, a log line and
 * a toast say so and the run's own data stays untouched.
 */
#include "windows/Panel_RemoveModel.h"

#include "config/ExcelDataMgr.h"
#include "config/MapList.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "modelmaker/PlayerModels.h"
#include "ui/UIManager.h"
#include "windows/Panel_Toast.h"
#include "windows/Panle_Menu.h"

namespace {

// Takes a removed model out of the running game: its tables row, its progress in memory and its
// picture, so that nothing shows it again.
void ForgetInRun(const std::string& name) {
    if (ExcelDataMgr* excel = ExcelDataMgr::InstanceNotAutoCreate()) excel->RemoveModelNow(name);
    if (GameManager* game = GameManager::InstanceNotAutoCreate()) {
        game->GetuserDate().pros.erase(name);
        if (game->mapList) game->mapList->maplist.erase(name);
    }
}

} // namespace

bool Panel_RemoveModel::Removable(std::string_view name) {
    const ModelLibrary* library = RunningLibrary();
    const LibraryModel* model = library ? library->Find(name) : nullptr;
    // A library model has a key besides its name, so a match counts only when the name itself is
    // equal.
    return model && model->name == name;
}

void Panel_RemoveModel::OnBeforeShow(UIWindowContextData* data) {
    model_ = data ? data->name : std::string();
    if (auto* label = FindComponent<engine::ui::Text>("bg/Name")) label->SetText(model_);
}

void Panel_RemoveModel::OnConfirm() {
    ModelLibrary* library = RunningLibrary();
    const LibraryModel* model = library ? library->Find(model_) : nullptr;
    // Hidden before the check, so the panel also closes when the model has gone in the meantime.
    Hide();
    if (!model || model->name != model_) return;
    // Copied first, because model points at the library entry that the removal is about to take
    // out.
    const std::string key = model->key;
    std::string name, error;
    if (!RemoveModelAndProgress(*library, key, engine::Engine::Current().Find<engine::Prefs>(), name,
                                error)) {
        engine::Log::Error("my models: " + model_ + ": " + error);
        Panel_Toast::Say("Could not remove the model", error);
        return;
    }
    engine::Log::Info("my models: removed " + name);
    ForgetInRun(name);
    // The menu's cards are built once: a fresh menu, on the same tab, has them without this model.
    if (UIManager* windows = UIManager::InstanceNotAutoCreate()) {
        Panle_Menu* menu = windows->FindWindow<Panle_Menu>();
        const bool shown = menu && menu->IsShown();
        // The tab must be read before DestroyWindow, after which menu may not be used. A menu that
        // exists but is hidden is destroyed and not reopened.
        const std::string tab = menu ? menu->Tab() : std::string();
        if (menu) windows->DestroyWindow<Panle_Menu>();
        if (Panle_Menu* fresh = shown ? windows->ShowWindow<Panle_Menu>() : nullptr) fresh->ChoiceMenu(tab);
    }
    Panel_Toast::Say("Removed from My models", name);
}
