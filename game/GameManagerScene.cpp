// GameManager's sceneries: opening one across frames (the terrain, its placed models, the scenery
// camera and window), placing a finished model into it, and saving its record.
#include <algorithm>

#include <fmt/format.h>

#include "camera/CameraMove.h"
#include "config/ExcelDataMgr.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "game/GameManager.h"
#include "game/GameWindows.h"
#include "hub/DicEnmy.h"
#include "hub/GameRespons.h"
#include "savedata/DateManager.h"
#include "scenery/CameraMove_CreateScenery.h"
#include "scenery/SquareColumn.h"
#include "services/AppFlyerEvent.h"

using engine::Log;

namespace {

// Opens a scenery in a routine that shows the loading window, waits, then reads the scenery's
// record, sets up terrain and camera and reports the start. The opening fills CurrentModel, pos
// and dateManager->creatModel, which placing and saving use later, so both belong after it.
// GetModel needs dateManager to be set, while SaveScene returns quietly without it. Events share
// one parameter map, cleared and refilled before each SendEvent so that no key of an earlier event
// goes along.
float GameTime() {
    return float(engine::Engine::Current().time().time);
}

// A missing key gives 0, which the caller cannot tell from a stored 0.
template <class Map>
int32_t NumberOr0(const Map& map, const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? 0 : it->second;
}

} // namespace

// Splits the row's comma-separated ModelName in order, dropping empty parts: "a,,b" gives a and b.
// A repeated name is logged but stays in the list.
std::vector<std::string> GameManager::SceneryModels(const std::string& scenery) {
    const auto& rows = ExcelDataMgr::Instance()->Config().sceneinfo;
    auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.SceneName == scenery; });
    std::vector<std::string> models;
    if (row == rows.end()) {
        Log::Warning(
            fmt::format("the scenery \"{}\" has no configuration row; it offers no models", scenery));
        return models;
    }
    size_t start = 0;
    // The bound includes the size because a trailing comma leaves start there, where substr still
    // gives an empty part. For "a,b" start goes 0, 2, 4 and the loop ends.
    while (start <= row->ModelName.size()) {
        size_t comma = row->ModelName.find(',', start);
        if (comma == std::string::npos) comma = row->ModelName.size();
        std::string name = row->ModelName.substr(start, comma - start);
        if (!name.empty()) {
            if (std::find(models.begin(), models.end(), name) != models.end())
                Log::Error("有重复的场景模型名字");
            models.push_back(std::move(name));
        }
        start = comma + 1;
    }
    return models;
}

// Stops an opening still in progress, so that two never write the same scenery state in turn.
void GameManager::InitScene(const std::string& name, const std::string& position) {
    StopRoutine(sceneRoutine_);
    sceneRoutine_ = StartRoutine(InitScene_(name, position));
}

// The strings are taken by value because the routine outlives the call that started it, and
// references could dangle after the wait.
engine::Routine GameManager::InitScene_(std::string name, std::string position) {
    if (auto* input = engine::Engine::Current().Find<engine::Input>()) input->multiTouchEnabled = true;
    GameWindows::Show("Panle_Loading");
    co_await engine::WaitForSeconds{kSceneOpenWait};
    // Tested after the wait, so records that arrive during it still count. Leaving here keeps the
    // previous CurrentModel.
    if (!dateManager) {
        Log::Error(fmt::format("the scenery \"{}\" cannot open before the saved data is read", name));
        GameWindows::Hide("Panle_Loading");
        co_return;
    }

    CurrentModel = name;
    // A scenery without a record of its own starts bare, not with the last one read.
    dateManager->creatModel = {};
    dateManager->LoadCreatModel(name);
    GetTerrain(name);
    SceneModels = SceneryModels(name);
    // usingNames comes from the record just read, so this must follow LoadCreatModel.
    if (squareColumn) squareColumn->GetAllModels_Show(dateManager->creatModel.usingNames);
    GameRespons::Onint_Create_Move.Raise();

    // Start of the stay that SenEvent_Return measures: opened at 100 and left at 160 reports 60
    // seconds. The loading wait is not counted.
    creattime = GameTime();
    pos = position;
    dateManager->creatModel.Times += 1;

    GameWindows::Hide("Panle_Loading");
    GameWindows::Show("Panel_CreateScenery", name);
    DicEnmy::Eventdic.clear();
    DicEnmy::Eventdic["stage"] = name;
    SendEvent("game_scene_start");
}

void GameManager::GetTerrain(const std::string& name) {
    const int index = NumberOr0(ExcelDataMgr::Instance()->SceneIndex, name);
    if (cameraMove) cameraMove->CameraZore(index);
    // Handed over before GetTerrain runs on the column. Without a column the terrain is null, and
    // boxs is cleared with it.
    if (squareColumn) squareColumn->cameraMove = createScenery;
    engine::Node* terrain = squareColumn ? squareColumn->GetTerrain(name) : nullptr;
    if (createScenery) createScenery->boxs = terrain;
}

void GameManager::GetModel(const std::string& name) {
    const ExcelDataMgr& excel = *ExcelDataMgr::Instance();
    DicEnmy::Eventdic.clear();
    DicEnmy::Eventdic["modelname"] = std::to_string(NumberOr0(excel.nametoindex, name));
    DicEnmy::Eventdic["times"] = std::to_string(dateManager->creatModel.Times);
    DicEnmy::Eventdic["postion"] = pos;
    DicEnmy::Eventdic["index"] = std::to_string(NumberOr0(excel.index, name));
    SendEvent("click_creat_model");

    UserDate& user = GetuserDate();
    user.ALL_Deploy += 1;
    if (squareColumn) squareColumn->GetModelShow(name);
    const std::string scenery = SceneryOf(name);
    if (scenery == "Dream Town") {
        user.Town_Deploy += 1;
        AppFlyerEvent::Town_Deploy(std::to_string(user.Town_Deploy));
    } else if (scenery == "Dream Island") {
        user.Island_Deploy += 1;
    } else if (scenery == "Dream Home") {
        user.Home_Deploy += 1;
    }
    // The counters decide the rating window of a later placement: keep them past a quit here.
    // `pro` may be another model's, so no model's progress is written with them.
    dateManager->SaveUserDate();
}

void GameManager::SaveScene() {
    if (!dateManager || CurrentModel.empty()) return; // no scenery has been opened
    SquareColumn::SaveAllModels(dateManager->creatModel.models);
    dateManager->SaveCreatModel(CurrentModel);
}
