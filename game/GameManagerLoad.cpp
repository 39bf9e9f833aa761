// GameManager: opening a model — the start-of-data step, the load routine, the scene boxes, the
// layout of the presented level, the colour summary and the progress counters.
#include <algorithm>
#include <charconv>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "camera/CameraMove.h"
#include "config/ExcelDataMgr.h"
#include "config/MapList.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/res/Resources.h"
#include "game/GameManager.h"
#include "game/GameWindows.h"
#include "hub/DicEnmy.h"
#include "hub/GameRespons.h"
#include "savedata/DateManager.h"
#include "services/MirelEvent.h"
#include "voxel/VoxelManager.h"

using engine::Log;
using engine::Vec3;

namespace {

int LevelOf(const std::string& key) {
    int level = 0;
    std::from_chars(key.data(), key.data() + key.size(), level);
    return level;
}

template <class V>
std::string LoadErrorOf(V* voxels) {
    if (!voxels) return "no voxel engine";
    if constexpr (requires { voxels->LoadError(); })
        return voxels->LoadError();
    else
        return {};
}
std::string VoxelLoadError() {
    return LoadErrorOf(VoxelManager::InstanceNotAutoCreate());
}

float ProgressFloor(float p) {
    return p > 0 && p < 0.001f ? 0.001f : p;
}

// Stable, by pos.y ascending. Sorting keys held next to the boxes keeps a level of 65,536 boxes
// from chasing a pointer for every comparison.
void SortByHeight(std::vector<SceneBox*>& boxes) {
    auto lower = [](const SceneBox* a, const SceneBox* b) { return a->pos.y < b->pos.y; };
    if (std::is_sorted(boxes.begin(), boxes.end(), lower)) return;
    std::vector<std::pair<float, SceneBox*>> keyed;
    keyed.reserve(boxes.size());
    for (SceneBox* box : boxes)
        keyed.emplace_back(box->pos.y, box);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < boxes.size(); ++i)
        boxes[i] = keyed[i].second;
}

// The ids whose entry is 1, sorted. A key counts only as an id's own decimal text, as a lookup
// by that text would find it.
template <class Map>
std::vector<int32_t> PaintedIds(const Map& sceneMap) {
    std::vector<int32_t> ids;
    for (const auto& [key, value] : sceneMap) {
        if (value != 1) continue;
        int32_t id = 0;
        auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), id);
        if (ec != std::errc() || end != key.data() + key.size() || std::to_string(id) != key) continue;
        ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

void GameManager::InitDate() {
    Getusetime();
    dateManager = DateManager::Instance();
    dateManager->InitDateManager();
    auto& excel = *ExcelDataMgr::Instance();
    if (table::gamePropsDefine* tuning = excel.GetgameProps()) {
        tuning->Power_topLimit += GetimeforGame().LimtStep;
        timeforInsertAD = tuning->Interstitial_time;
    }
    if (cameraMove) cameraMove->Initdate();
    if (ABStep) InitStep();
}

void GameManager::InitMap(const std::string& name) {
    if (auto* input = engine::Engine::Current().Find<engine::Input>()) input->multiTouchEnabled = true;
    StopRoutine(layoutRoutine_);
    StopRoutine(loadRoutine_);
    loadingModel_ = true;
    loadRoutine_ = StartRoutine(Load(name));
    UsePaintbucketing = true;
    IsUsePainBucket = false;
    IsUseBoom = false;
    UseBooming = false;
}

engine::Routine GameManager::Load(std::string name) {
    engine::Engine& run = engine::Engine::Current();
    loadError_.clear();
    GetuserDate().Gametimes += 1;
    GameWindows::Show("Panle_Loading");
    Startime = run.time().time;
    MirelEvent::Game_Start(name);
    co_await engine::NextFrame{};

    ClearModel();
    dateManager->Load(name);
    co_await engine::NextFrame{};
    DateManager* data = dateManager;
    co_await engine::WaitUntil{[data] { return data->LoadOver; }};

    auto& excel = *ExcelDataMgr::Instance();
    infos = &dateManager->voxelInfos;
    if (infos->empty()) {
        FailLoad(dateManager->LevelMapFailed()
                     ? fmt::format("the model \"{}\" cannot open: {}", name, dateManager->LevelMapError())
                     : fmt::format("the level data of \"{}\" is missing or does not read", name));
        co_return;
    }
    // The guide waits for level data that reads, so a model that fails never leaves it open.
    if (!GetuserDate().IsGuide) {
        auto scenery = excel.SceneNametoModel.find(name);
        if (scenery != excel.SceneNametoModel.end() && !scenery->second.empty())
            GameWindows::Show("Panel_Guide");
    }
    Index_Hight = dateManager->gameDate.Level;
    BoxHight = dateManager->gameDate.BoxHight;
    auto saved = GetuserDate().pros.find(name);
    pro = saved == GetuserDate().pros.end() ? 0.0f : saved->second;

    isComplet = pro >= 1;
    if (isComplet) pro = 1;
    GameRespons::LoadModle.Raise(name, isComplet ? 256 : 0);
    if (std::string why = VoxelLoadError(); !why.empty()) {
        FailLoad(fmt::format("the model \"{}\" cannot be shown: {}", name, why));
        co_return;
    }

    BuildModel(pro);
    ReturnFreedMemory();
    GameRespons::Camera_pos.Raise(name, pro);
    co_await engine::NextFrame{};

    GameWindows::Hide("Panle_Loading");
    GameWindows::Show("Panle_Game");
    InitPRO(pro);
    if (isComplet) {
        ColorSummary none;
        GameRespons::ReColors.Raise(none);
        GameRespons::InitPro.Raise();
        curentState = CurentState::GamOverState;
    } else {
        layoutRoutine_ = StartRoutine(RefreshScene(0));
        GameRespons::InitPro.Raise();
    }

    CurrentName = name;
    auto index = excel.nametoindex.find(name);
    CurrentIndex = index == excel.nametoindex.end() ? 0 : index->second;
    dateTimeGaming = run.time().time;
    lastStore_ = dateTimeGaming;
    paintedSinceStore_ = 0;
    ids.clear();
    auto& points = dateManager->gameDate.userPoints;
    if (auto it = points.find(std::to_string(Index_Hight)); it != points.end()) ids = it->second;

    DicEnmy::Eventdic.clear();
    DicEnmy::Eventdic["stage"] = std::to_string(CurrentIndex);
    DicEnmy::Eventdic["position"] = UIStage;
    SendEvent("s_game_start");

    Loading = true;
    loadingModel_ = false;
    resuming_ = false;
    curentGameScene = GameScene::ColouringScene;
    GameRespons::ChanggeUILaout.Raise();
}

void GameManager::ReturnFreedMemory() {
#ifdef __GLIBC__
    // The level data's text, its parse and the model's file are freed by now, but the allocator
    // keeps their pages; an open model should not hold several megabytes it no longer uses.
    ::malloc_trim(0);
#endif
}

void GameManager::FailLoad(const std::string& why) {
    loadError_ = why;
    ClearModel();
    GameWindows::Hide("Panle_Loading");
    GameWindows::Hide("Panel_Guide");
    GameWindows::ShowMessage(why);
    GameRespons::OpenFailed.Raise();
    Loading = true;
    loadingModel_ = false;
    // A model that cannot be shown leaves the player where it was opened from, never on an empty
    // screen: a scenery's card reopens that scenery (its terrain went with the tap), anything
    // else, a resume included, the menu.
    if (ResumeFailed()) return;
    if (curentGameScene == GameScene::CreatScene && !CurrentModel.empty()) {
        if (cameraMove) cameraMove->SetCamareColor(1);
        InitScene(CurrentModel, pos);
    } else {
        GameWindows::Show("Panle_Menu");
    }
}

void GameManager::BuildModel(float progress) {
    engine::Engine& run = engine::Engine::Current();
    auto* resources = run.Find<engine::Resources>();
    boxs = run.scene().CreateNode("boxs");
    boxs_parent = run.scene().CreateNode("boxs_parent");
    boxs_parent->SetPosition({});

    size_t total = 0;
    for (const auto& [key, cells] : *infos)
        total += cells.size();
    // Reserved whole: the level lists and the grid point into it.
    boxStore_.reserve(total);
    Vec3 centreSum;
    bool any = false;
    engine::Bounds bounds;
    std::vector<uint32_t> byHeight;
    for (const auto& [key, cells] : *infos) {
        const int hight = LevelOf(key);
        for (const VoxelInfo& v : cells) {
            // The cell's unit cube, about the voxel ("boxs" stands at the origin until centred).
            const engine::Bounds cube{Vec3(float(v.x), float(v.y), float(v.z)), {0.5f, 0.5f, 0.5f}};
            centreSum = centreSum + cube.center;
            if (!any) bounds = cube;
            any = true;
            bounds.Encapsulate(cube.Min());
            bounds.Encapsulate(cube.Max());
        }
        // The boxes are stored in the order the layout sorts them (by height) while the list
        // keeps the level map's order: the layout, the recolour of every zoom step and the
        // colour summary then walk memory in order.
        byHeight.resize(cells.size());
        for (uint32_t i = 0; i < byHeight.size(); ++i)
            byHeight[i] = i;
        // Level data mostly comes bottom row first already.
        const auto lower = [&byY = cells](uint32_t a, uint32_t b) { return byY[a].y < byY[b].y; };
        if (!std::is_sorted(byHeight.begin(), byHeight.end(), lower))
            std::stable_sort(byHeight.begin(), byHeight.end(), lower);
        std::vector<SceneBox*> level(cells.size());
        for (uint32_t i : byHeight) {
            const VoxelInfo& v = cells[i];
            engine::Color32 c{v.r, v.g, v.b, 255};
            level[i] = &boxStore_.emplace_back(CellNumber(v.Index), c,
                                               Vec3(float(v.x), float(v.y), float(v.z)), hight, v.ISdyeing,
                                               v.id, Vec3(v.r / 255.0f, v.g / 255.0f, v.b / 255.0f));
        }
        if (!level.empty()) SceneBoxsDir[level.front()->hight] = std::move(level);
    }
    // The boxes hold all the open reads of the cells from now on.
    levelSizes.clear();
    for (auto& [key, cells] : *infos) {
        levelSizes[key] = int(cells.size());
        std::vector<VoxelInfo>().swap(cells);
    }
    std::vector<Vec3> positions(boxStore_.size());
    for (size_t i = 0; i < boxStore_.size(); ++i)
        positions[i] = boxStore_[i].pos;
    cellGrid_.Build(positions);

    // Centre on the box that holds every cube, grown from the mean of the cubes' centres over
    // what were once the nodes under "boxs" (a cube and its label each, and the root): the same
    // centre as ever, so that saved views and sceneries keep their framing.
    const float nodes = float(1 + 2 * total);
    engine::Bounds centre{centreSum / nodes, {}};
    if (any) {
        centre.Encapsulate(bounds.Min());
        centre.Encapsulate(bounds.Max());
    }
    boxs->SetLocalScale({1, 1, 1});
    boxs_parent->SetPosition(centre.center);
    boxs->SetParent(boxs_parent, true);

    // The ground sits in the world, under the cubes of the bottom row (voxel y 0), not under the
    // anchor, which is the model's centre.
    plan = resources ? resources->Instantiate("box/Plane") : nullptr;
    if (plan) {
        // Its fade reaches the rim well behind the model and well before the horizon.
        const float across = 8 * std::max(bounds.Size().x, bounds.Size().z) + 40;
        plan->SetLocalPosition({centre.center.x, -0.5f, centre.center.z});
        plan->SetLocalScale({across, 1, across});
    }

    if (plan && progress < 1) plan->SetActive(false);
    GameRespons::GetCenterPoint.Raise(boxs_parent->position(), boxs_parent, boxs);
}

engine::Routine GameManager::RefreshScene(int level) {
    for (SceneBox& box : boxStore_)
        box.laidOut = false;
    colors_Scene.Clear();
    FlashSceneing = false;
    auto found = SceneBoxsDir.find(level);
    if (found == SceneBoxsDir.end()) {
        Log::Error("没有的层数");
        co_return;
    }
    SceneBoxs = found->second;
    VoxelManager* voxels = VoxelManager::Instance();
    voxels->CaculatePaintedNumber(SceneBoxs);
    CurrentScene = int(SceneBoxs.size());
    FlashSpeed = CurrentScene / 15;

    const auto* tuning = ExcelDataMgr::Instance()->GetgameProps();
    const int guideAmount = tuning ? tuning->guide_amount_condition : 60;
    if (level == 0 && CurrentScene >= guideAmount && !GetuserDate().PropGuide &&
        GetuserDate().Gametimes > 1) {
        DicEnmy::Eventdic.clear();
        DicEnmy::Eventdic["stage"] = int64_t(CurrentIndex);
        DicEnmy::Eventdic["style"] = std::string("passive");
        SendEvent("s_props_guide");
        GameRespons::PaintbucketGuide.Raise();
    }

    SortByHeight(SceneBoxs);
    // The saved map holds an entry for every cell, nearly all 0: read out the painted ids once
    // rather than looking each box up by its id's text.
    std::vector<int32_t> painted = PaintedIds(dateManager->gameDate.SceneMap);
    if (!painted.empty())
        for (SceneBox* box : SceneBoxs)
            if (std::binary_search(painted.begin(), painted.end(), box->id)) box->IsColouring = 1;

    ReColorUI();
    CountColoursLeft();
    InitPRO(0.5f);
    ShowCurrentColorforSelect();

    // A level the player has painted in before comes back whole, as it was left; only a fresh
    // one builds up row by row.
    const bool resumed = std::any_of(SceneBoxs.begin(), SceneBoxs.end(),
                                     [](const SceneBox* b) { return b->IsColouring == 1; });
    int countdown = FlashSpeed;
    for (SceneBox* box : SceneBoxs) {
        box->shown = true;
        box->pickable = box->IsColouring != 1;
        if (box->IsColouring == 1) {
            voxels->PaintedBlock(box->pos);
            CurrentCount += 1;
        }
        box->laidOut = true;
        voxels->ShowBlock(box->pos, true);
        if (--countdown <= 0 && !resumed) {
            voxels->SubmitPaintedChunkBlockAlpha();
            voxels->SubmitPaintedChunkColors();
            countdown = FlashSpeed;
            co_await engine::WaitForSeconds{wait};
        }
    }
    voxels->SubmitPaintedChunkBlockAlpha();
    voxels->SubmitPaintedChunkColors();
    FlashSceneing = true;
    GameRespons::SceneFlash.Raise(level);
    if (auto below = SceneBoxsDir.find(level - 1); below != SceneBoxsDir.end())
        for (SceneBox* box : below->second)
            box->shown = false;
}

void GameManager::ReColorUI() {
    // The summary reads level 0 in level-map order (its first box met names a colour), while
    // `SceneBoxs` keeps the layout's bottom-up order.
    static const std::vector<SceneBox*> none;
    auto level0 = SceneBoxsDir.find(0);
    const std::vector<SceneBox*>& boxes = level0 == SceneBoxsDir.end() ? none : level0->second;
    // One pass: each box counts towards the entry of its r, g and b, in first-met order, instead
    // of a pass over the level for every colour.
    struct Tally {
        engine::Color32 color;
        const SceneBox* first;
        int count = 0, painted = 0;
    };
    std::vector<Tally> tallies;
    std::unordered_map<uint32_t, size_t> slotOf;
    uint32_t lastRgb = ~0u;
    size_t slot = 0;
    for (const SceneBox* box : boxes) {
        const uint32_t rgb = uint32_t(box->color.r) << 16 | uint32_t(box->color.g) << 8 | box->color.b;
        if (rgb != lastRgb) { // neighbours mostly share a colour
            auto [it, added] = slotOf.try_emplace(rgb, tallies.size());
            if (added) tallies.push_back({box->color, box});
            slot = it->second;
            lastRgb = rgb;
        }
        Tally& t = tallies[slot];
        t.count += 1;
        if (box->IsColouring != 0) t.painted += 1;
    }
    for (const Tally& t : tallies) {
        if (colors_Scene.Contains(t.color)) continue;
        colorTotall = t.count;
        colorColoringnull = t.painted;
        colors_Scene.Add(t.color, t.first->number.value(), colorTotall, colorColoringnull);
    }
    GameRespons::ReColors.Raise(colors_Scene);
}

void GameManager::InitPRO(float progress) {
    totallcolor = 0;
    colorend = 0;
    if (!infos) return;
    for (const auto& [key, cells] : levelSizes) {
        totallcolor += cells;
        if (LevelOf(key) < Index_Hight) colorend += cells;
    }
    if (progress == 1) {
        colorend = totallcolor;
        return;
    }
    for (const SceneBox* box : SceneBoxs)
        if (box->IsColouring == 1) colorend += 1;
}

float GameManager::GetPro() const {
    if (totallcolor <= 0) return 0;
    return ProgressFloor(float(colorend) / float(totallcolor));
}

engine::TexturePtr GameManager::GetSprite(const std::string& name) const {
    if (!mapList) {
        Log::Error("没有找到对应的缩略图" + name);
        return nullptr;
    }
    return mapList->GetSprite(name);
}

engine::TexturePtr GameManager::GetSprite_Scene(const std::string& name) const {
    auto* resources = engine::Engine::Current().Find<engine::Resources>();
    return resources ? resources->LoadTexture("SceneMap/" + name) : nullptr;
}

void GameManager::ClearModel() {
    StopRoutine(layoutRoutine_);
    if (auto* voxels = VoxelController::InstanceNotAutoCreate(); voxels && boxs) voxels->ForgetRoot(boxs);
    engine::Scene& scene = engine::Engine::Current().scene();
    if (plan) scene.DestroyImmediate(plan);
    if (boxs_parent)
        scene.DestroyImmediate(boxs_parent);
    else if (boxs)
        scene.DestroyImmediate(boxs);
    boxs = boxs_parent = plan = nullptr;
    SceneBoxs.clear();
    SceneBoxsDir.clear();
    levelSizes.clear();
    colors_Scene.Clear();
    cellGrid_.Clear();
    boxStore_ = {};
    sceneBox = nullptr;
    CurrentScene = 0;
    CurrentCount = 0;
    CurrentNumber = "0";
    FlashSceneing = false;
    ISblank = false;
}
