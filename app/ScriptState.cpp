// The scripted play's view of the game: the "state" line and the UI nodes that "click" presses.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "app/ScriptPlay.h"
#include "camera/CameraMove.h"
#include "config/ExcelDataMgr.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/GameManager.h"
#include "savedata/DateManager.h"
#include "scenery/SquareColumn.h"
#include "ui/BaseWindow.h"
#include "ui/UIManager.h"
#include "windows/CenterOnTurnPage.h"
#include "windows/Panel_CreateScenery.h"
#include "windows/Panel_Time.h"
#include "windows/Panle_Game.h"
#include "windows/Panle_Menu.h"

using engine::Vec2;

namespace {

const char* SceneName(GameScene scene) {
    static const char* names[] = {"MainUIScene", "ColouringScene", "CreatScene"};
    return names[int(scene)];
}

const char* StateName(CurentState state) {
    static const char* names[] = {"UIState", "GamingState", "GamOverState", "NUll"};
    return names[int(state)];
}

Vec2 Centre(const engine::ui::RectTransform& rect) {
    Vec2 corners[4];
    rect.GetScreenCorners(corners);
    return (corners[0] + corners[2]) * 0.5f;
}

void Collect(engine::Node* node, const std::string& name, std::vector<engine::Node*>& out) {
    if (!node->activeInHierarchy()) return;
    if (node->name() == name && node->GetComponent<engine::ui::RectTransform>()) out.push_back(node);
    for (size_t i = 0; i < node->ChildCount(); ++i)
        Collect(node->GetChild(i), name, out);
}

// Moves a node that lies outside its scroll view's viewport into it, as a player's swipe would.
void ScrollIntoView(engine::Node* node) {
    auto* scroll = node->GetComponentInParent<engine::ui::ScrollRect>();
    auto* rect = node->GetComponent<engine::ui::RectTransform>();
    if (!scroll || !scroll->content || !rect) return;
    engine::ui::RectTransform* viewport =
        scroll->viewport ? scroll->viewport : scroll->node()->GetComponent<engine::ui::RectTransform>();
    if (!viewport || viewport->ContainsScreenPoint(Centre(*rect))) return;
    // Walk the normalised position to where the node's centre is nearest the viewport's.
    engine::ui::UiSystem& ui = engine::ui::UiSystem::Of(engine::Engine::Current());
    Vec2 best = scroll->normalizedPosition();
    float bestDistance = 1e30f;
    for (int i = 0; i <= 100; ++i) {
        const float t = float(i) / 100;
        Vec2 candidate{scroll->horizontal ? t : best.x, scroll->vertical ? t : best.y};
        scroll->SetNormalizedPosition(candidate);
        ui.Layout();
        const float d = Vec2::Distance(Centre(*rect), Centre(*viewport));
        if (d < bestDistance) bestDistance = d, best = candidate;
    }
    scroll->StopMovement();
    scroll->SetNormalizedPosition(best);
    ui.Layout();
}

// The open model's progress as the store holds it now (null when it holds none): what a new
// run would read, not the record in memory.
nlohmann::json SavedProgress(engine::Engine& run, const std::string& model) {
    auto* prefs = run.Find<engine::Prefs>();
    if (!prefs || model.empty()) return nullptr;
    const nlohmann::json user = nlohmann::json::parse(prefs->GetString("userdate"), nullptr, false);
    if (!user.is_object() || !user.contains("pros") || !user["pros"].is_object()) return nullptr;
    const nlohmann::json& pros = user["pros"];
    auto it = pros.find(model);
    return it != pros.end() && it->is_number() ? *it : nlohmann::json();
}

// A popup or guide overlay inside a window: the offers, the no-video and out-of-steps popups, and
// the guides' masks, which take every tap while they show.
bool IsPopup(const std::string& name) {
    return name.rfind("Popup", 0) == 0 || name == "Mask" || name == "Guide_Animation_Panle";
}

void CollectPopups(engine::Node* node, const std::string& window, std::vector<std::string>& out) {
    for (size_t i = 0; i < node->ChildCount(); ++i) {
        engine::Node* child = node->GetChild(i);
        if (!child->activeSelf()) continue;
        if (IsPopup(child->name())) out.push_back(window + "/" + child->name());
        CollectPopups(child, window, out);
    }
}

// The shown windows, bottom first.
std::vector<BaseWindow*> ShownWindows() {
    UIManager* manager = UIManager::InstanceNotAutoCreate();
    if (!manager) return {};
    std::vector<BaseWindow*> shown = manager->m_ShownWindowsDic.Windows();
    std::stable_sort(shown.begin(), shown.end(),
                     [](BaseWindow* a, BaseWindow* b) { return a->MinPanelDepth < b->MinPanelDepth; });
    return shown;
}

} // namespace

std::vector<std::string> ShownPopups() {
    std::vector<std::string> popups;
    for (BaseWindow* window : ShownWindows())
        if (window->node()->activeInHierarchy()) CollectPopups(window->node(), window->windowName(), popups);
    return popups;
}

std::string UiNodeLabel(engine::Node* node) {
    engine::Node* shown = node;
    std::string window;
    for (engine::Node* n = node; n; n = n->parent()) {
        if (IsPopup(n->name())) shown = n;
        if (auto* w = n->GetComponent<BaseWindow>()) {
            window = w->windowName();
            break;
        }
    }
    return (window.empty() ? "" : window + "/") + shown->name();
}

bool ScriptPlay::ClickTarget(const std::string& name, Vec2* at) {
    std::vector<engine::Node*> found;
    for (const auto& root : run_.scene().roots())
        Collect(root.get(), name, found);
    engine::ui::UiSystem& ui = engine::ui::UiSystem::Of(run_);
    // A window shown this frame is laid out only when the frame draws: lay it out now, or its
    // nodes would all sit at the origin.
    ui.Layout();
    // The topmost is the one that the UI's own hit test finds at its centre.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        ScrollIntoView(*it);
        const Vec2 centre = Centre(*(*it)->GetComponent<engine::ui::RectTransform>());
        engine::ui::UiSystem::Hit hit = ui.Raycast(centre);
        if (hit.node && (hit.node == *it || hit.node->IsChildOf(*it))) {
            *at = centre;
            return true;
        }
    }
    if (found.empty()) return false;
    *at = Centre(*found.back()->GetComponent<engine::ui::RectTransform>());
    return true;
}

namespace {

nlohmann::json BoxJson(const ViewRect& box) {
    return {box.x0, box.y0, box.x1, box.y1};
}

// The picture's box, and the colouring screen's controls with the step pill and its buttons, in
// window pixels as of the last layout.
void AddFit(nlohmann::json& state, CameraMove* camera, Panle_Game* bar) {
    ViewRect face;
    state["face"] = camera && camera->FaceScreenBox(face) ? BoxJson(face) : nlohmann::json::array();
    nlohmann::json controls = nlohmann::json::object();
    if (bar && bar->IsShown())
        for (const auto& [name, box] : bar->ControlBoxes())
            controls[name] = BoxJson(box);
    UIManager* manager = UIManager::InstanceNotAutoCreate();
    Panel_Time* steps = manager ? manager->FindWindow<Panel_Time>() : nullptr;
    if (steps && steps->IsShown())
        for (const char* path : {"StepTime", "StepTime/screenShot"}) {
            engine::Node* node = steps->node()->Find(path);
            auto* rect =
                node && node->activeInHierarchy() ? node->GetComponent<engine::ui::RectTransform>() : nullptr;
            if (!rect) continue;
            Vec2 c[4];
            rect->GetScreenCorners(c);
            ViewRect box{c[0].x, c[0].y, c[0].x, c[0].y};
            for (const Vec2& p : c) {
                box.x0 = std::min(box.x0, p.x), box.y0 = std::min(box.y0, p.y);
                box.x1 = std::max(box.x1, p.x), box.y1 = std::max(box.y1, p.y);
            }
            controls[path] = BoxJson(box);
        }
    state["controls"] = controls;
}

} // namespace

std::string ScriptStateJson(engine::Engine& run, bool fullscreen) {
    nlohmann::json state;
    state["frame"] = run.time().frameCount;
    state["time"] = run.time().time;
    state["fullscreen"] = fullscreen;
    GameManager* game = GameManager::InstanceNotAutoCreate();
    state["scene"] = game ? SceneName(game->curentGameScene) : "MainUIScene";
    state["state"] = game ? StateName(game->curentState) : "NUll";
    nlohmann::json windows = nlohmann::json::array();
    for (BaseWindow* window : ShownWindows())
        windows.push_back(window->windowName());
    state["windows"] = windows;
    state["popups"] = ShownPopups();
    state["model"] = game ? game->CurrentName : "";
    state["number"] = game ? game->CurrentNumber : "0";
    state["cells"] = game ? game->CurrentScene : 0;
    state["painted"] = game ? game->CurrentCount : 0;
    state["progress"] = game ? game->GetPro() : 0.0f;
    state["layout"] = game && game->FlashSceneing;
    CameraMove* camera = game ? game->cameraMove : nullptr;
    state["zoom"] = camera ? camera->Cameraoptical() : 0.0f;
    state["orthoSize"] = camera && camera->MainCamera ? camera->MainCamera->orthographicSize : 0.0f;
    state["steps"] = game ? game->stepnum : 0;
    state["stepCap"] = game ? game->StepCap() : 0;
    state["stepSeconds"] = game ? game->sec : 0;
    DateManager* data = DateManager::InstanceNotAutoCreate();
    state["tools"] = {{"bucket", data ? data->currency.PaintbucketCount : 0},
                      {"magnifier", data ? data->currency.MagnifierCount : 0},
                      {"bomb", data ? data->currency.BoomCount : 0}};
    state["armed"] = !game ? "" : game->IsUsePainBucket ? "bucket" : game->IsUseBoom ? "bomb" : "";
    state["replay"] = game ? game->RePlayStage : -1;
    state["completed"] = data ? data->userDate.completcount : 0;
    state["saved"] = SavedProgress(run, game ? game->CurrentName : "");
    state["error"] = game ? game->LoadError() : "";
    // The colour bar: the numbers of its shown buttons in slot order, and the framed one.
    Panle_Game* bar = nullptr;
    if (UIManager* manager = UIManager::InstanceNotAutoCreate()) bar = manager->FindWindow<Panle_Game>();
    state["bar"] = bar ? bar->BarNumbers() : std::vector<int>{};
    AddFit(state, camera, bar);
    state["selected"] = bar ? bar->SelectedNumber() : -1;
    // Per colour number of the presented level: [cells, painted].
    nlohmann::json numbers = nlohmann::json::object();
    if (game)
        for (const SceneBox* box : game->SceneBoxs) {
            nlohmann::json& entry = numbers[box->number];
            if (entry.is_null()) entry = {0, 0};
            entry[0] = entry[0].get<int>() + 1;
            entry[1] = entry[1].get<int>() + (box->IsColouring == 1 ? 1 : 0);
        }
    state["numbers"] = numbers;
    // The menu: its shown tab and the names of that tab's cards in order; empty when it is not shown.
    Panle_Menu* menu = nullptr;
    if (UIManager* manager = UIManager::InstanceNotAutoCreate()) menu = manager->FindWindow<Panle_Menu>();
    const bool menuShown = menu && menu->IsShown();
    state["tab"] = menuShown ? menu->Tab() : "";
    state["cards"] = menuShown ? menu->Cards() : std::vector<std::string>{};
    // The player's own models, name to key, whether or not a menu shows them.
    nlohmann::json mine = nlohmann::json::object();
    if (ExcelDataMgr* excel = ExcelDataMgr::InstanceNotAutoCreate())
        for (const table::mapinfoDefine& row : excel->AddedModels())
            mine[row.ModleNamne] = row.ID;
    state["mine"] = mine;
    state["page"] = menuShown && menu->Carousel() ? menu->Carousel()->index() : -1;
    // The open scenery (its window is shown) and the models placed in it, in placement order.
    Panel_CreateScenery* scenery = nullptr;
    if (UIManager* manager = UIManager::InstanceNotAutoCreate())
        scenery = manager->FindWindow<Panel_CreateScenery>();
    const bool sceneryShown = scenery && scenery->IsShown();
    state["scenery"] = sceneryShown ? scenery->CurrentSceneName : "";
    state["placed"] = sceneryShown && data ? data->creatModel.usingNames : std::vector<std::string>{};
    // The terrain's models on show, in the terrain's order.
    std::vector<std::string> revealed;
    if (engine::Node* holder = game && game->squareColumn ? game->squareColumn->Models() : nullptr)
        for (size_t i = 0; i < holder->ChildCount(); ++i)
            if (holder->GetChild(i)->activeSelf()) revealed.push_back(holder->GetChild(i)->name());
    state["revealed"] = revealed;
    // The menu's scenery cards and their placement labels ("1/8").
    nlohmann::json scenes = nlohmann::json::object();
    if (menuShown)
        for (const auto& [name, card] : menu->all_ItemScenes)
            scenes[name] = card.progressText ? card.progressText->text() : "";
    state["scenes"] = scenes;
    return state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
