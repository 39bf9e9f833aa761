// GameManager: the app's start-up, its pause, resume and quit, the teardown, and the two reports
// the controller sends on its own (the guide's close and the scenery exit). While a model is being
// coloured its progress is also stored every little while, so that a desktop game killed without
// a pause or quit loses little painting.
#include <chrono>
#include <utility>

#include <fmt/format.h>

#include "config/ExcelDataMgr.h"
#include "config/LocalizationMgr.h"
#include "config/MapList.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "game/GameManager.h"
#include "game/GameWindows.h"
#include "hub/DicEnmy.h"
#include "hub/EventSender.h"
#include "hub/GameRespons.h"
#include "savedata/DateManager.h"
#include "services/AdMgr.h"
#include "services/AppFlyerEvent.h"
#include "services/SDKManager.h"
#include "services/SDKManagerTest.h"
#include "sound/SoundManager.h"
#include "voxel/VoxelManager.h"

using engine::Log;

namespace {

constexpr float kStartWait = 2;     // the loading window's time, and the remote configuration's
constexpr float kVariantDraw = 0.5; // a draw above it reports "mapinfo", else "mapinfo_B"

float GameTime() {
    return float(engine::Engine::Current().time().time);
}

} // namespace

void GameManager::OnInit() {
    VoxelManager::Instance(); // it listens to the hub before anything is raised
    // `dateManager` is set when the saved records are loaded (InitDate): until then a pause or a
    // quit must not store the defaults over them.
    // The log filter is the program's: it is set before the run, from the build and its options.
    if (auto* input = engine::Engine::Current().Find<engine::Input>()) input->multiTouchEnabled = false;
    LocalizationMgr::CheckSystemLanguage(true);
    sdkDate_.InitDate();
    sDKDate = &sdkDate_.Date_Tag;
    if (mapList) mapList->InitMapList();

    AddFinishHandlers();
    GameRespons::CloseGuide.Add([this](int i) { CloseGuilde(i); }, this);

    engine::Engine& run = engine::Engine::Current();
    dateTime = run.clock().Now();
    insertAD = int(run.time().time);
    forSeconds = 1;
    if (SoundManager* sound = SoundManager::Instance()) {
        BGM = sound->ISBGMON();
        Sound = sound->soundOff;
    }
    if (SDKManager* sdk = SDKManager::Instance())
        sdk->InitSDKManager([] {
            if (SoundManager* sound = SoundManager::InstanceNotAutoCreate()) sound->PlayBGM("background", 1);
            AdMgr::Init();
        });
    StartRoutine(OnInit_SDK_Date());
    StartRoutine(WaitForVideo());
    StartRoutine(KeepProgress());
}

engine::Routine GameManager::OnInit_SDK_Date() {
    engine::Engine& run = engine::Engine::Current();
    const double started = run.time().time;
    // The tables first: they hold the loading window's own text in the player's language.
    ExcelDataMgr::Instance()->InitData("mapinfo");
    GameWindows::Show("Panle_Loading", std::string(GameWindows::kLoadingAtOnce));
    SDKManagerTest* remote = SDKManagerTest::Instance();
    remote->FetchRemoteConfig();
    co_await engine::WaitForSeconds{kStartWait};

    // The thumbnails are the tables' models, so they can be found only now.
    if (mapList && mapList->sprites.empty()) {
        mapList->LoadSprites();
        mapList->InitMapList();
    }
    const std::string saved = sdkDate_.Date_Tag.Tag;
    if (!ABtest) {
        ChooseVariant(saved);
        InitDate();
    } else {
        // One fallback timer from the start: the remote answer counts when it came within it.
        float timer = kStartWait - float(run.time().time - started);
        while (!remote->GetFetchbl() && timer > 0) {
            co_await engine::NextFrame{};
            timer -= run.time().deltaTime;
        }
        if (saved.empty()) {
            const bool fetched = remote->GetFetchbl();
            const std::string variant = fetched                               ? remote->GetMapinfostr()
                                        : run.random().Value() > kVariantDraw ? "mapinfo"
                                                                              : "mapinfo_B";
            ABStep = true;
            ChooseVariant(variant);
            Mapinfo = "mapinfo"; // the game always plays this table; the variant is only reported
            InitDate();
            sdkDate_.Date_Tag.Tag = Mapinfo;
            sdkDate_.Date_Tag.ABStep = ABStep;
            sdkDate_.SaveSdkDate_tag();
        } else {
            ChooseVariant(saved);
            InitDate();
        }
    }

    GameWindows::Hide("Panle_Loading");
    const std::string package = ABStep ? "A" : "B";
    if (ABStep) GameWindows::Show("Panel_Time");
    DicEnmy::Eventdic.clear();
    DicEnmy::Eventdic["AB"] = package;
    SendEvent("s_ABpackage");
    AppFlyerEvent::s_ABpackage_N(package);
    GameRespons::Game_Start.Raise();
    EndStartup();
}

void GameManager::ChooseVariant(const std::string& variant) {
    DicEnmy::Eventdic.clear();
    DicEnmy::Eventdic["mapinfo"] = variant;
    SendEvent("s_mapinfo");
}

void GameManager::EndStartup() {
    startupOver_ = true;
    const auto& known = ExcelDataMgr::Instance()->nametoindex;
    if (!askedModel_.empty()) {
        InitMap(std::exchange(askedModel_, {}));
        return;
    }
    const UserDate& user = GetuserDate();
    if (user.curentState == CurentState::GamingState && known.count(user.LastGMap)) {
        resuming_ = true;
        // Until it is finished or left through the menu it stays the model to resume, painted
        // in this run or not.
        curentState = CurentState::GamingState;
        InitMap(user.LastGMap);
        return;
    }
    if (user.curentState == CurentState::GamingState)
        Log::Warning(
            fmt::format("the last model \"{}\" is not in the model table; the menu opens", user.LastGMap));
    GameWindows::Show("Panle_Menu");
    curentState = CurentState::UIState;
}

bool GameManager::ResumeFailed() {
    if (!std::exchange(resuming_, false)) return false;
    // The model left last time does not open any more: the player is not left on an empty screen.
    GameWindows::Show("Panle_Menu");
    curentState = CurentState::UIState;
    return true;
}

void GameManager::OpenAfterStart(const std::string& name) {
    if (startupOver_)
        InitMap(name);
    else
        askedModel_ = name;
}

engine::Routine GameManager::WaitForVideo() {
    for (;;) {
        co_await engine::WaitForSeconds{forSeconds};
        InsertCdforvideo -= 1;
    }
}

// A phone pauses the app before it is killed; a desktop game can be killed or lose power without
// one, so the progress of the model being coloured is stored as it goes.
engine::Routine GameManager::KeepProgress() {
    for (;;) {
        co_await engine::NextFrame{};
        if (paintedSinceStore_ == 0 || loadingModel_ || RePlayStage == 0) continue;
        if (!colourFinished_ && GameTime() - lastStore_ < kKeepProgressSeconds) continue;
        // A finished model was stored with its last cell; nothing is painted after it.
        if (curentGameScene == GameScene::ColouringScene && curentState != CurentState::GamOverState)
            StoreMapInfo();
        paintedSinceStore_ = 0;
        colourFinished_ = false;
        lastStore_ = GameTime();
    }
}

void GameManager::CountColoursLeft() {
    coloursLeft_.clear();
    for (const SceneBox* box : SceneBoxs)
        if (box->IsColouring == 0) ++coloursLeft_[box->number];
    PrepareModelNearFinish();
}

void GameManager::NotePainted(const std::string& number) {
    ++paintedSinceStore_;
    auto left = coloursLeft_.find(number);
    if (left != coloursLeft_.end() && --left->second == 0) {
        colourFinished_ = true;
        PrepareModelNearFinish();
    }
}

void GameManager::PrepareModelNearFinish() {
    if (!infos || Index_Hight + BoxHight < int(infos->size())) return; // not the last level
    int colours = 0;
    for (const auto& [number, left] : coloursLeft_)
        if (left > 0 && ++colours > 1) return;
    if (VoxelManager* voxels = VoxelManager::InstanceNotAutoCreate()) voxels->PrepareModel();
}

void GameManager::OnApplicationPause(bool paused) {
    if (!paused) {
        // The steps earned while away.
        InitTime();
        InitTimeUI();
        return;
    }
    if (curentGameScene == GameScene::CreatScene) {
        SenEvent_Return();
    } else if (curentGameScene == GameScene::ColouringScene && RePlayStage != 0) {
        // None during the replay: the finish was stored with its last cell.
        SaveMapInfo();
    }
    SaveSteps();
}

void GameManager::OnApplicationQuit() {
    const engine::WallTime now = engine::Engine::Current().clock().Now();
    DicEnmy::Eventdic.clear();
    DicEnmy::Eventdic["stage"] = std::to_string(CurrentIndex);
    DicEnmy::Eventdic["time"] = std::chrono::duration<double>(now - dateTime).count();
    SendEvent("s_game_finish");
    dateTime = now;
    SaveSteps();
    if (curentGameScene == GameScene::CreatScene)
        SenEvent_Return();
    else if (curentGameScene == GameScene::ColouringScene && RePlayStage != 0)
        SaveMapInfo();
}

void GameManager::CloseGuilde(int i) {
    DicEnmy::Eventdic.clear();
    DicEnmy::Eventdic["status"] = std::to_string(i);
    SendEvent("s_novice_guide");
}

void GameManager::SenEvent_Return() {
    if (curentGameScene != GameScene::CreatScene) return;
    creattime = GameTime() - creattime;
    DicEnmy::Eventdic.clear();
    DicEnmy::Eventdic["time"] = std::to_string(int64_t(creattime));
    SendEvent("create_return");
    creattime = GameTime();
}

void GameManager::OnDestroy() {
    GameRespons::Btn_Return.RemoveOwner(this);
    GameRespons::Replay.RemoveOwner(this);
    GameRespons::CloseGuide.RemoveOwner(this);
    ComponentSingleton<GameManager>::OnDestroy();
}
