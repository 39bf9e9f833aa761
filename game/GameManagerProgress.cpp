// GameManager: a finished level, the progress save and the play-time table.
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "config/ExcelDataMgr.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/GameManager.h"
#include "game/GameWindows.h"
#include "hub/EventSender.h"
#include "hub/GameRespons.h"
#include "savedata/DateManager.h"
#include "savedata/RecordJson.h"
#include "services/MirelEvent.h"

using engine::Log;

namespace {

constexpr const char* kUsetimeKey = "usetime";

float GameTime() {
    return engine::Engine::Current().time().time;
}

} // namespace

void GameManager::SendEvent(const std::string& name) {
    if (Event_sDK)
        Event_sDK->SendEvent(name, DicEnmy::Eventdic);
    else
        Log::Info("analytics event " + name + " (no sender)");
}

void GameManager::NextScene() {
    if (RecordLevel())
        ShowFinish();
    else
        NextLevel();
}

bool GameManager::RecordLevel() {
    auto& gameDate = dateManager->gameDate;
    gameDate.userPoints[std::to_string(Index_Hight)] = ids;
    ids.clear();
    Index_Hight += BoxHight;
    if (!infos || Index_Hight < int(infos->size())) return false;
    auto& excel = *ExcelDataMgr::Instance();
    auto index = excel.index.find(CurrentName);
    DicEnmy::Eventdic.clear();
    DicEnmy::Eventdic["stage"] = std::to_string(CurrentIndex);
    DicEnmy::Eventdic["index"] = std::to_string(index == excel.index.end() ? 0 : index->second);
    SendEvent("s_home_model_finish");
    MirelEvent::Game_Finish(CurrentName, GetUsetime());
    curentState = CurentState::GamOverState;
    GetuserDate().completcount += 1;
    GameWin();
    // The finish and its counters are stored with the last cell, and on disk before the replay
    // starts: a quit during the replay or a kill on the windows after it keeps them.
    StoreMapInfo();
    if (auto* prefs = engine::Engine::Current().Find<engine::Prefs>()) prefs->Flush();
    return true;
}

void GameManager::ShowFinish() {
    GameOver([](const std::string& scenery) { GameWindows::Show("Panel_Settlement", scenery); });
}

void GameManager::NextLevel() {
    GameRespons::ColouringOver.Raise();
    // The layout counts the level's painted cells as it starts: the count is reset before it.
    CurrentCount = 0;
    CurrentNumber = "0";
    layoutRoutine_ = StartRoutine(RefreshScene(0));
}

bool GameManager::SaveMapInfo() {
    if (!StoreMapInfo()) return false;
    const float p = GetuserDate().pro;
    DicEnmy::Eventdic.clear();
    DicEnmy::Eventdic["time"] = std::to_string(int64_t(GameTime() - dateTimeGaming));
    DicEnmy::Eventdic["percentage"] = double(p);
    DicEnmy::Eventdic["stage"] = int64_t(CurrentIndex);
    DicEnmy::Eventdic["cellnum"] = int64_t(colorend);
    DicEnmy::Eventdic["cellsum"] = int64_t(totallcolor);
    if (p == 1) {
        DicEnmy::Eventdic["status"] = std::to_string(RePlayStage);
        DicEnmy::Eventdic["name"] = CurrentName;
    }
    SendEvent("s_home_model_return");
    dateTimeGaming = GameTime();
    return true;
}

bool GameManager::StoreMapInfo() {
    // Every record of the store is one commit, made off the main thread.
    engine::Prefs::Batch batch(engine::Engine::Current().Find<engine::Prefs>());
    GetUsetime();
    if (!dateManager) return false;
    dateManager->SetCurrencyDate();
    if (pro == 1 || SceneBoxs.empty() || !infos) return false;
    const int levels = int(infos->size());
    // A finished model stays finished through every later store: the clamp is the record's only.
    const bool finished = Index_Hight >= levels;
    const int level = std::min(Index_Hight, levels - 1);
    auto& gameDate = dateManager->gameDate;
    cellStates_.Store(SceneBoxs, gameDate.SceneMap, dateManager->gameDateResets());

    totallcolor = 0;
    colorend = 0;
    for (const auto& [key, cells] : levelSizes) {
        totallcolor += cells;
        if (std::atoi(key.c_str()) < level) colorend += cells;
    }
    for (const SceneBox* box : SceneBoxs)
        if (box->IsColouring == 1) colorend += 1;
    float p = totallcolor > 0 ? float(colorend) / float(totallcolor) : 0;
    if (p > 0 && p < 0.001f) p = 0.001f;
    p = std::min(p, 1.0f);

    // A finished model's last order was stored when it finished; a save before its replay has
    // put that order back into `ids` must not write an empty one over it.
    if (!(finished && ids.empty())) gameDate.userPoints[std::to_string(level)] = ids;
    UserDate& user = GetuserDate();
    user.pro = p;
    user.LastGMap = CurrentName;
    user.curentState = curentState;
    if (&dateManager->voxelInfos != infos) dateManager->voxelInfos = *infos;
    gameDate.Level = level;
    dateManager->SaveGameDate();
    dateManager->SetLevel();
    // The steps spent on the stored cells go with them.
    SaveSteps();
    paintedSinceStore_ = 0;
    colourFinished_ = false;
    lastStore_ = GameTime();
    return true;
}

void GameManager::Getusetime() {
    auto* prefs = engine::Engine::Current().Find<engine::Prefs>();
    if (!prefs) return;
    const std::string text = prefs->GetString(kUsetimeKey);
    if (text.empty()) return;
    // A stored text is untrusted: its nesting is bounded like every saved record's.
    std::optional<nlohmann::json> parsed = recordjson::ParseUntrusted(text);
    const nlohmann::json table = parsed ? std::move(*parsed) : nlohmann::json();
    if (!table.is_object()) {
        Log::Error("the play-time table \"usetime\" does not read; it starts again");
        return;
    }
    usetime.clear();
    for (const auto& [name, total] : table.items())
        if (total.is_number()) usetime[name] = total.get<double>();
}

void GameManager::Saveusetime() {
    auto* prefs = engine::Engine::Current().Find<engine::Prefs>();
    if (!prefs || usetime.empty()) return;
    nlohmann::json table = nlohmann::json::object();
    for (const auto& [name, total] : usetime)
        table[name] = total;
    prefs->SetString(kUsetimeKey, table.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

double GameManager::GetUsetime() {
    const float now = GameTime();
    const float elapsed = now - Startime;
    Startime = now;
    if (CurrentName.empty()) return 0;
    double& total = usetime[CurrentName];
    total += elapsed;
    Saveusetime();
    return total;
}
