/*
 * Starts the game inside a running engine and settles the status the program ends with. Start
 * reads the script before it builds anything, so a script that does not read leaves the scene
 * untouched. AfterFrame then drives the script or, without one, watches for a load error of the
 * named model, and exitCode reports what those frames found.
 */
#include "app/GameRun.h"

#include <iostream>

#include "engine/core/Engine.h"
#include "game/GameManager.h"
#include "windows/GameWorld.h"
#include "windows/Panel_NoSave.h"

std::unique_ptr<GameRun> GameRun::Start(engine::Engine& run, const std::string& model,
                                        const std::string& scriptFile, ScriptPlay::Hooks hooks,
                                        std::string* error) {
    std::optional<Script> script;
    if (!scriptFile.empty()) {
        script = Script::Load(scriptFile, error);
        if (!script) return nullptr;
    }
    auto game = std::unique_ptr<GameRun>(new GameRun());
    game->run_ = &run;
    game->named_ = !model.empty();
    GameManager* manager = GameWorld::Start(run);
    run.scene().CreateNode("SaveWatch")->AddComponent<SaveWatch>();
    if (!model.empty()) manager->OpenAfterStart(model);
    if (script) game->script_ = std::make_unique<ScriptPlay>(run, std::move(*script), std::move(hooks));
    return game;
}

void GameRun::AfterFrame() {
    if (script_) script_->AfterFrame();
    GameManager* game = GameManager::InstanceNotAutoCreate();
    // The flag lets this happen once: the error text may still be set on a later frame. exitCode
    // reads the same flag to return 1.
    if (!script_ && named_ && game && !game->LoadError().empty() && !reportedLoadError_) {
        // The model asked for cannot be coloured: say why and close, rather than leave an empty
        // screen (a plain start's resume that fails opens the menu instead).
        reportedLoadError_ = true;
        std::cerr << "tessera: " << game->LoadError() << std::endl;
        run_->Quit();
    }
}

int GameRun::exitCode() const {
    if (script_) return script_->exitCode();
    return reportedLoadError_ ? 1 : 0;
}
