// GameManager: finishing a model — the completion counters, the replay of the painting that turns
// into the 3D model, the celebration, the way back to the menu or into the scenery, and the
// scenery progress and interstitial point the windows ask for.
#include <algorithm>
#include <charconv>
#include <unordered_map>

#include <fmt/format.h>

#include "camera/CameraMove.h"
#include "common/DelayedActionRunner.h"
#include "config/ExcelDataMgr.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/res/Resources.h"
#include "engine/tween/Tween.h"
#include "engine/ui/ParticleEffect.h"
#include "game/GameManager.h"
#include "game/GameWindows.h"
#include "hub/DicEnmy.h"
#include "hub/EventSender.h"
#include "hub/GameRespons.h"
#include "savedata/DateManager.h"
#include "savedata/PaintingOrder.h"
#include "services/AppFlyerEvent.h"
#include "services/SDKManagerTest.h"
#include "sound/SoundManager.h"
#include "voxel/VoxelManager.h"

using engine::Log;
using engine::Vec3;

namespace {

constexpr float kReplayPause = 0.05f;    // between two batches of recoloured cubes
constexpr float kSettlementDelay = 4.0f; // from the end of the replay to the next window: the model's moment
constexpr float kCameraRelease = 6.0f;   // from the staging to the free orbit
constexpr float kReturnSaveBound = 0.5f; // longest wait for a save that did not happen
constexpr size_t kConfettiColours = 8;

float GameTime() {
    return float(engine::Engine::Current().time().time);
}

int LevelOf(const std::string& key) {
    int level = 0;
    std::from_chars(key.data(), key.data() + key.size(), level);
    return level;
}

engine::Color ColorOf(engine::Color32 c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1};
}

} // namespace

void GameManager::AddFinishHandlers() {
    GameRespons::Btn_Return.Add([this](int state) { ReturnMenu(state); }, this);
    GameRespons::Replay.Add([this] { Replay(); }, this);
}

std::string GameManager::SceneryOf(const std::string& model) {
    const auto& map = ExcelDataMgr::Instance()->SceneNametoModel;
    auto it = map.find(model);
    return it == map.end() ? std::string() : it->second;
}

// ---------------------------------------------------------------------------------------------
// The finish

void GameManager::GameWin() {
    UserDate& user = GetuserDate();
    user.All_Completed += 1;
    AppFlyerEvent::All_Completed(user.All_Completed);
    const std::string scenery = SceneryOf(CurrentName);
    if (scenery == "Dream Town") {
        user.Town_Completed += 1;
        AppFlyerEvent::Town_Completed(user.Town_Completed);
        AppFlyerEvent::Town_CompleteModel_ID(CurrentName);
    } else if (scenery == "Dream Island") {
        user.Island_Completed += 1;
        AppFlyerEvent::Island_Completed(user.Island_Completed);
        AppFlyerEvent::Island_CompleteModel_ID(CurrentName);
    } else if (scenery == "Dream Home") {
        user.Home_Completed += 1;
        AppFlyerEvent::Home_Completed(user.Home_Completed);
        AppFlyerEvent::Home_CompleteModel_ID(CurrentName);
    }
}

void GameManager::GameOver(FinishAction action) {
    GameWindows::SetLocked("Panel_Time", true);
    GameRespons::GameFinish_ForMesh.Raise();
    Currency& currency = GetUserDate();
    const table::gamePropsDefine* tuning = ExcelDataMgr::Instance()->GetgameProps();
    if (tuning && currency.ISevaluate + 1 == tuning->Panel_Model) GameRespons::Showevaluate.Raise();
    currency.ISevaluate += 1;
    StopRoutine(flashRoutine_);
    flashRoutine_ = StartRoutine(FlashNext(std::move(action)));
}

std::vector<SceneBox*> GameManager::ReplayOrder(const std::vector<SceneBox*>& level,
                                                const std::vector<int32_t>& order, bool* fallback) {
    return ReplayOrderOf(
        level, order, [](const SceneBox& box) { return box.id; },
        [](const SceneBox& box) { return box.pos.z; }, fallback);
}

engine::Routine GameManager::FlashNext(FinishAction action) {
    int countdown = ReSpeed;
    RePlayStage = 0;
    GameRespons::Animation_StarPlay.Raise();
    std::string scenery;
    if (boxs) {
        GameRespons::GameFinish.Raise();
        scenery = SceneryOf(CurrentName);
        GameWindows::Hide("Panle_Game");
        StepsAside(true);
        if (plan) plan->SetActive(true);
    }
    co_await engine::NextFrame{};

    VoxelManager* voxels = VoxelManager::Instance();
    // Levels in height order, bottom first: the picture builds up as it was painted, and the last
    // level replayed is the one a later save files `ids` under.
    std::vector<std::pair<int, const std::vector<int32_t>*>> levels;
    for (const auto& [key, order] : dateManager->gameDate.userPoints)
        if (SceneBoxsDir.count(LevelOf(key))) levels.emplace_back(LevelOf(key), &order);
    std::stable_sort(levels.begin(), levels.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [index, order] : levels) {
        const std::vector<SceneBox*>& level = SceneBoxsDir[index];
        ids = *order;
        for (SceneBox* box : level) {
            box->shown = true;
            voxels->ChangeBlockColor(box->pos, engine::Color::White());
            voxels->ShowBlock(box->pos, true);
        }
        voxels->SubmitPaintedChunkColors();
        voxels->SubmitPaintedChunkBlockAlpha();

        bool fallback = false;
        const std::vector<SceneBox*> boxes = ReplayOrder(level, ids, &fallback);
        if (fallback) Log::Error(">>>>空数据");
        for (SceneBox* box : boxes) {
            voxels->ChangeBlockColor(box->pos, ColorOf(box->color));
            if (--countdown < 1) {
                voxels->SubmitPaintedChunkColors();
                countdown = ReSpeed;
                co_await engine::WaitForSeconds{kReplayPause};
            }
        }
        voxels->SubmitPaintedChunkColors();
        GameRespons::Animation_ColoringOver.Raise(index);
        PlayAnmaitonfor2D();
    }
    // The picture has become the model: it goes, so that turning the model shows no flat copy
    // standing in front of it.
    for (const auto& [index, order] : levels)
        for (SceneBox* box : SceneBoxsDir[index])
            voxels->ShowBlock(box->pos, false);
    voxels->SubmitPaintedChunkBlockAlpha();
    RePlayStage = 1;
    co_await engine::NextFrame{};

    const uint64_t token = finishToken_;
    DelayedActionRunner::Instance()->DelayedAction(kSettlementDelay, [this, token, action, scenery] {
        GameWindows::SetLocked("Panel_Time", false);
        StepsAside(false);
        if (token == finishToken_ && action) action(scenery); // unless the player left meanwhile
    });
    PlayCelebration();
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound2D("cheer");
    GameRespons::PlayBack.Raise();
    // The player may turn the model from the moment it stands there, not only seconds into the
    // window that follows.
    StopRoutine(rotaRoutine_);
    InvokeforCanRota();
}

// The replay has the screen to itself: the step panel and its camera button step aside until
// the window after it comes, or the player leaves.
void GameManager::StepsAside(bool aside) {
    if (aside && GameWindows::IsShown("Panel_Time")) {
        stepsAside_ = true;
        GameWindows::SetLocked("Panel_Time", false); // a hidden window takes no input anyway
        GameWindows::Hide("Panel_Time");
    } else if (!aside && stepsAside_) {
        stepsAside_ = false;
        GameWindows::Show("Panel_Time");
    }
}

// ---------------------------------------------------------------------------------------------
// The finish staging and the celebration

void GameManager::PlayAnmaitonfor2D() {
    engine::Engine& run = engine::Engine::Current();
    // One staging per open model: a replay or a second level reuses it.
    if (!InsFinish_Amin) {
        auto* resources = run.Find<engine::Resources>();
        InsFinish_Amin = resources ? resources->Instantiate(Finish_Amin) : nullptr;
        if (!InsFinish_Amin) {
            Log::Error(
                fmt::format("the completion staging \"{}\" is missing; staging on bare nodes", Finish_Amin));
            InsFinish_Amin = run.scene().CreateNode("Finish_Amin");
            run.scene().CreateNode("Threed", InsFinish_Amin);
            run.scene().CreateNode("Tow", InsFinish_Amin);
        }
        InsFinish_Amin->SetActive(false);
    }
    Threed = InsFinish_Amin->Find("Threed");
    Tow = InsFinish_Amin->Find("Tow");
    if (!Threed) Threed = run.scene().CreateNode("Threed", InsFinish_Amin);
    if (!Tow) Tow = run.scene().CreateNode("Tow", InsFinish_Amin);

    if (boxs_parent) {
        boxs_parent->SetParent(Tow, true);
        boxs_parent->SetPosition({0, boxs_parent->position().y, 0});
    }
    // The model rides along with the cubes' move, so it stays right behind the picture on its
    // front: centring each on its own pivot would set the two apart by the difference of the
    // cubes' mean and the grid's centre.
    engine::Node* model = VoxelManager::Instance()->GetRuntimeVoxelTrans();
    Vec3 at;
    if (model) {
        at = model->position();
        model->SetParent(Threed, true);
        model->SetRotation(engine::Quat::Identity());
        model->SetPosition(at);
    }
    const float y = at.y;
    // The soft shadow lies on the ground under the model, a little wider than its footprint.
    if (engine::Node* shadow = Threed->Find("Shadow")) {
        const VoxelController* voxel = VoxelController::InstanceNotAutoCreate();
        const float groundY = plan ? plan->position().y : -0.5f;
        const float w = voxel ? float(voxel->sizeX) : 8, d = voxel ? float(voxel->sizeZ) : 8;
        shadow->SetPosition({at.x, groundY + 0.03f, at.z});
        shadow->SetLocalScale({w * 1.5f + 2, 1, d * 1.5f + 2});
    }
    if (cameraMove && cameraMove->MainCamera) {
        engine::Node* eye = cameraMove->MainCamera->node();
        eye->SetPosition({at.x, y, eye->position().z});
        z = eye->position().z - cameraMove->node()->position().z;
    }
    InsFinish_Amin->SetActive(true);
    // The model settles into place with a small lift.
    Threed->SetLocalScale({0.94f, 0.94f, 0.94f});
    engine::DOScale(Threed, Vec3::One(), 0.45f).SetEase(engine::Ease::OutBack);

    StopRoutine(rotaRoutine_);
    rotaRoutine_ = StartRoutine([](GameManager* self) -> engine::Routine {
        co_await engine::WaitForSeconds{kCameraRelease};
        self->InvokeforCanRota();
    }(this));
}

void GameManager::InvokeforCanRota() {
    engine::Node* model = VoxelManager::Instance()->GetRuntimeVoxelTrans();
    if (curentGameScene != GameScene::ColouringScene || !model || !cameraMove) return;
    engine::Node* rig = cameraMove->node();
    const float oldRigZ = rig->position().z;
    rig->SetPosition(model->position());
    if (cameraMove->MainCamera)
        cameraMove->MainCamera->node()->SetPosition({rig->position().x, rig->position().y, oldRigZ + z});
    cameraMove->CanRota();
}

engine::Node* GameManager::Celebration() {
    if (effect_gameover) return effect_gameover;
    auto* resources = engine::Engine::Current().Find<engine::Resources>();
    effect_gameover = resources ? resources->Instantiate(effect_gameover_template) : nullptr;
    if (!effect_gameover)
        Log::Error(fmt::format("the completion effect \"{}\" is missing", effect_gameover_template));
    else
        effect_gameover->SetActive(false);
    return effect_gameover;
}

void GameManager::PlayCelebration() {
    engine::Node* effect = Celebration();
    if (!effect) return;
    // Confetti in the picture's own colours: its most used ones, first met first on ties.
    std::vector<std::pair<uint32_t, int>> counts;
    std::unordered_map<uint32_t, size_t> slot;
    for (const SceneBox& box : boxStore_) {
        const uint32_t rgb = uint32_t(box.color.r) << 16 | uint32_t(box.color.g) << 8 | box.color.b;
        auto [it, added] = slot.try_emplace(rgb, counts.size());
        if (added) counts.emplace_back(rgb, 0);
        counts[it->second].second += 1;
    }
    std::stable_sort(counts.begin(), counts.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    // Greys read as dust and near-blacks as holes in the air: the picture's lively colours go
    // first, dark ones lifted, and greys only when the picture has few others.
    std::vector<engine::Color> lively, greys;
    for (const auto& [rgb, n] : counts) {
        engine::Color c{((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, 1};
        const float high = std::max({c.r, c.g, c.b}), low = std::min({c.r, c.g, c.b});
        if (high > 0 && high < 0.55f) {
            const float lift = 0.55f / high;
            c = {c.r * lift, c.g * lift, c.b * lift, 1};
        }
        (high - low < 0.12f ? greys : lively).push_back(c);
    }
    std::vector<engine::Color> colours;
    for (const engine::Color& c : lively)
        if (colours.size() < kConfettiColours) colours.push_back(c);
    for (const engine::Color& c : greys)
        if (colours.size() < 3) colours.push_back(c);
    effect->SetActive(true);
    std::vector<engine::ui::ParticleEffect*> bursts;
    effect->GetComponentsInChildren(bursts, true);
    for (auto* particles : bursts) {
        // A few pieces keep the look's warm and accent colours so a one-colour model still sparkles.
        std::vector<engine::Color> mix = colours;
        for (const engine::Color& own : particles->colors)
            if (mix.size() < 3 || colours.empty()) mix.push_back(own);
        if (!mix.empty() && !colours.empty()) particles->colors = mix;
        particles->Stop();
        particles->Play();
    }
}

// ---------------------------------------------------------------------------------------------
// Replay and the way out

void GameManager::Replay() {
    DicEnmy::Eventdic.clear();
    DicEnmy::Eventdic["stage"] = std::to_string(CurrentIndex);
    SendEvent("s_replay_click");
    StopRoutine(flashRoutine_);
    flashRoutine_ = StartRoutine(
        FlashNext([](const std::string& scenery) { GameWindows::Show("Panel_GameFinish", scenery); }));
}

void GameManager::ReturnMenu(int state) {
    if (effect_gameover) {
        std::vector<engine::ui::ParticleEffect*> bursts;
        effect_gameover->GetComponentsInChildren(bursts, true);
        for (auto* particles : bursts)
            particles->Stop();
        effect_gameover->SetActive(false);
    }
    if (auto* input = engine::Engine::Current().Find<engine::Input>()) input->multiTouchEnabled = false;
    StopRoutine(flashRoutine_);
    // A replay cut short never reaches its unlock of the step window.
    GameWindows::SetLocked("Panel_Time", false);
    StepsAside(false);
    curentState = CurentState::UIState;
    ++finishToken_;
    StopRoutine(returnRoutine_);
    returnRoutine_ = StartRoutine(Return_Async(state));

    UserDate& user = GetuserDate();
    if (user.pros.size() > 8) {
        const auto finished =
            std::count_if(user.pros.begin(), user.pros.end(), [](const auto& p) { return p.second >= 1; });
        if (finished > 8 && !user.tagforCustoms_clearance10) {
            SDKManagerTest::Instance()->LogAchieveLevelEvent("10");
            user.tagforCustoms_clearance10 = true;
        }
        if (finished > 13 && !user.tagforCustoms_clearance15) {
            SDKManagerTest::Instance()->LogAchieveLevelEvent("15");
            user.tagforCustoms_clearance15 = true;
        }
    }
    if (user.completcount == 1) user.completcount = 2;
}

engine::Routine GameManager::Return_Async(int state) {
    GameWindows::Show("Panle_Loading");
    co_await engine::NextFrame{};
    const bool saved = SaveMapInfo();
    co_await engine::NextFrame{};
    float timer = 0;
    while (!(timer > kReturnSaveBound || saved)) {
        timer += engine::Engine::Current().time().deltaTime;
        co_await engine::NextFrame{};
    }
    CurrentCount = 0;
    CurrentNumber = "0";
    if (infos) infos->clear();
    // The boxes first: "boxs_parent" may stand under the staging, which goes next.
    ClearModel();
    if (InsFinish_Amin) engine::Engine::Current().scene().DestroyImmediate(InsFinish_Amin);
    InsFinish_Amin = Threed = Tow = nullptr;
    StopRoutine(rotaRoutine_);
    // A replay cut short by the return has ended too: the pause and quit saves work again.
    if (RePlayStage == 0) RePlayStage = 1;
    co_await engine::NextFrame{};

    GameWindows::Hide("Panle_Loading");
    if (state == 0) {
        curentGameScene = GameScene::MainUIScene;
        GameWindows::Show("Panle_Menu");
        co_return;
    }
    const std::string scenery = SceneryOf(CurrentName);
    if (cameraMove) cameraMove->SetCamareColor(1);
    if (!scenery.empty()) {
        InitScene(scenery, "1");
        co_return;
    }
    Log::Error(fmt::format("the model \"{}\" belongs to no scenery; back to the menu", CurrentName));
    curentGameScene = GameScene::MainUIScene;
    GameWindows::Show("Panle_Menu");
}

// ---------------------------------------------------------------------------------------------
// What the windows ask for

void GameManager::GetSceneProgress(const std::string& sceneName, int& current, int& total) {
    current = 0;
    total = 0;
    const auto& lists = ExcelDataMgr::Instance()->ModelToSceneName;
    auto list = lists.find(sceneName);
    if (list == lists.end() || !dateManager) return;
    // A scenery without a record of its own must not count another's placements.
    dateManager->creatModel = {};
    dateManager->LoadCreatModel(sceneName);
    total = int(list->second.size());
    const std::vector<std::string>& placed = dateManager->creatModel.usingNames;
    if (placed.empty()) return;
    for (const std::string& model : list->second)
        current += int(std::count(placed.begin(), placed.end(), model));
}

void GameManager::PlayInsert() {
    const table::gamePropsDefine* tuning = ExcelDataMgr::Instance()->GetgameProps();
    const int threshold = tuning ? tuning->Interstitial_Model : 0;
    if (InsertCdforvideo > 0 || GameTime() - float(insertAD) <= float(timeforInsertAD) ||
        GetuserDate().completcount <= threshold)
        return;
    // This game shows no interstitials: only the reports of the moment one would have come.
    DicEnmy::Eventdic.clear();
    DicEnmy::Eventdic["clickReturn"] = std::string("click");
    SendEvent("s_insert_click");
    DicEnmy::Eventdic.clear();
    DicEnmy::Eventdic["s_insert_notready"] = std::string("s_insert_notready");
    SendEvent("s_insert_notready");
}
