/*
 * Gives window code short calls into the sound, analytics, game, config and save singletons. Most
 * of these helpers look their singleton up at each call and fall back to a quiet default when it
 * is absent, so they can run before a game exists. ShowFinish is the exception: it needs a live
 * UIManager.
 */
#include "windows/WindowKit.h"

#include "config/ExcelDataMgr.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/tween/Tween.h"
#include "game/GameManager.h"
#include "hub/EventSender.h"
#include "savedata/DateManager.h"
#include "sound/SoundManager.h"
#include "ui/UIManager.h"
#include "windows/Panel_GameFinish.h"

namespace WindowKit {

void PlayClick(std::string_view sound) {
    if (SoundManager* sounds = SoundManager::Instance()) sounds->PlaySound2D(sound);
}

void SendEvent(const std::string& name, AnalyticsParams params) {
    // The parameters replace the shared Eventdic entirely, even when no sender exists, and the
    // sender is given that shared copy; params is moved from and must not be read below.
    DicEnmy::Eventdic = std::move(params);
    GameManager* game = GameManager::InstanceNotAutoCreate();
    if (game && game->Event_sDK)
        game->Event_sDK->SendEvent(name, DicEnmy::Eventdic);
    else
        engine::Log::Info("analytics event " + name + " (no sender)");
}

int64_t Stage() {
    GameManager* game = GameManager::InstanceNotAutoCreate();
    return game ? game->CurrentIndex : 0;
}

table::gamePropsDefine* Tuning() {
    ExcelDataMgr* excel = ExcelDataMgr::InstanceNotAutoCreate();
    return excel ? excel->GetgameProps() : nullptr;
}

UserDate* User() {
    DateManager* data = DateManager::InstanceNotAutoCreate();
    return data ? &data->userDate : nullptr;
}

bool SceneGuideShown() {
    UserDate* user = User();
    return !user || user->SceneGuide;
}

void PopIn(engine::Node* node, float seconds) {
    if (!node) return;
    node->SetActive(true);
    // The scale is reset at each call so that a panel shown before grows from nothing again. With
    // out-back easing it passes 1 briefly before settling there.
    node->SetLocalScale({0, 0, 0});
    engine::DOScale(node, {1, 1, 1}, seconds).SetEase(engine::Ease::OutBack);
}

void ShowFinish(const std::string& modelName) {
    UIManager::Instance()->ShowWindow<Panel_GameFinish>(UIWindowContextData(modelName));
}

bool InGameScene() {
    GameManager* game = GameManager::InstanceNotAutoCreate();
    // Without a game manager the answer is false, the same as on the main UI scene.
    return game && game->curentGameScene != GameScene::MainUIScene;
}

} // namespace WindowKit
