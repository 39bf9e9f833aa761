// The menu's tabs, progress and taps.
#include <algorithm>

#include <fmt/format.h>

#include "camera/CameraMove.h"
#include "config/ExcelDataMgr.h"
#include "config/LocalizationText.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/GameManager.h"
#include "hub/GameRespons.h"
#include "savedata/Records.h"
#include "ui/UIManager.h"
#include "windows/CenterOnTurnPage.h"
#include "windows/MenuOrder.h"
#include "windows/Panel_RemoveModel.h"
#include "windows/Panel_Set.h"
#include "windows/Panle_Menu.h"
#include "windows/WindowKit.h"

using engine::Node;

namespace {

// The same strings serve as node names under Bottom, as tap names and as ChoiceMenu's argument, so
// a tab must be spelled alike in all three.
constexpr std::string_view kTabs[] = {"Gallery", "My Works", "Scenes"};

// Accepts a null node, and calls SetActive only when the state really changes.
void Show(Node* n, bool on) {
    if (n && n->activeSelf() != on) n->SetActive(on);
}

void SetCameraColour(int panel) {
    GameManager* game = GameManager::InstanceNotAutoCreate();
    if (game && game->cameraMove) game->cameraMove->SetCamareColor(panel);
}

void SetStage(const char* stage) {
    if (GameManager* game = GameManager::InstanceNotAutoCreate()) game->UIStage = stage;
}

} // namespace

// Progress is refreshed before a tab opens, because the tab methods read each card's procount. The
// scenery cards get their progress last, whichever tab was chosen.
void Panle_Menu::OnBeforeShow(UIWindowContextData* data) {
    if (GameManager* game = GameManager::InstanceNotAutoCreate())
        game->curentGameScene = GameScene::MainUIScene;
    GameRespons::ChanggeUILaout.Raise();
    Reflashpro();
    // Only a context named "1" opens Scenes; no context, or any other name, opens the Gallery.
    ChoiceMenu(data && data->name == "1" ? "Scenes" : "Gallery");
    const table::Table* tables = Tables();
    GameManager* game = GameManager::InstanceNotAutoCreate();
    if (!tables || !game) return;
    for (const table::sceneinfoDefine& row : tables->sceneinfo) {
        int current = 0, total = 0;
        game->GetSceneProgress(row.SceneName, current, total);
        UpdateItemScenesProgress(row.SceneName, current, total);
    }
}

void Panle_Menu::Reflashpro() {
    GameManager* game = GameManager::InstanceNotAutoCreate();
    const std::map<std::string, float>* pros = game ? &game->GetuserDate().pros : nullptr;
    auto refresh = [pros](Itme_menu* card) {
        // A model without an entry in pros gets a null pointer, which keeps it apart from a model
        // whose stored progress is 0.
        const float* p = nullptr;
        if (pros)
            if (auto it = pros->find(card->MapId); it != pros->end()) p = &it->second;
        card->ShowProgress(p);
    };
    std::for_each(itme_Menus.begin(), itme_Menus.end(), refresh);
    // The category pages have card objects of their own, so they are refreshed as well as the
    // Gallery's.
    std::for_each(allmap.begin(), allmap.end(), refresh);
}

void Panle_Menu::UpdateItemScenesProgress(const std::string& sceneName, int current, int total) {
    if (auto it = all_ItemScenes.find(sceneName); it != all_ItemScenes.end())
        it->second.SetProgress(current, total);
}

// ---------------------------------------------------------------- tabs

void Panle_Menu::ChoiceMenu(std::string_view name) {
    // A name that is none of the three leaves the current tab as it is.
    if (name == "Gallery")
        ShowGallery();
    else if (name == "My Works")
        ShowMyWorks();
    else if (name == "Scenes")
        ShowScenes();
}

// Changes only the bottom bar, the title and tab_; showing the right lists is up to the caller.
// OnInit uses it before any card exists.
void Panle_Menu::SetTabLook(std::string_view chosen) {
    for (std::string_view tab : kTabs) {
        const std::string path = fmt::format("Bottom/{}", tab);
        Show(node()->Find(path + "/Image"), tab == chosen);
        if (auto* label = FindComponent<engine::ui::Text>(path + "/Text"))
            label->color = tab == chosen ? color : color2;
    }
    if (auto* label = title ? title->GetComponent<LocalizationText>() : nullptr) label->SetKeyString(chosen);
    // Cards reads tab_ to decide which list to report.
    tab_ = std::string(chosen);
}

void Panle_Menu::ShowLists(bool on) {
    // The pager of the lists lies over the Scenes page: hidden with them, or it takes its taps.
    if (pages_) Show(pages_->node(), on);
    Show(Maplist, on);
    for (Node* page : viewlist)
        Show(page, on);
}

// Also undoes what ShowMyWorks did to the shared cards: which ones are visible, their order, the
// list's height and the row's top.
void Panle_Menu::ShowGallery() {
    GameRespons::SetDirection.Raise(true);
    ShowLists(true);
    Show(Menubanner, true);
    Show(scenes, false);
    Show(set, true);
    Show(empty, false);
    SetTabLook("Gallery");
    Show(bg, true);
    Show(work, false);
    auto reset = [](Itme_menu* card) {
        Show(card->obj, true);
        Show(card->bg, true);
        Show(card->blocknum, true);
        Show(card->ok_bg, true);
        // A finished card wears its badge here too, so the Gallery shows what is done.
        Show(card->ok, card->procount == 100);
    };
    for (Itme_menu* card : itme_Menus) {
        reset(card);
        // itme_Menus runs in index order, so places are filled from 0 upward and a later card does
        // not push an earlier one out of place.
        card->obj->SetSiblingIndex(card->index);
    }
    // The copies need only their look reset; My Works does not move them.
    std::for_each(allmap.begin(), allmap.end(), reset);
    // My Works sized the list for its own cards, so the height for all the models is set again.
    if (const table::Table* tables = Tables()) SetListHeight(Maplist, tables->mapinfo.size());
    SetRowTop(kRowTop);
    SetCameraColour(0);
    SetStage("Gallery");
}

// Hides every Gallery card, then shows and moves to the front those that WorksOrder picks. They
// are the Gallery's own cards, not copies, so ShowGallery has to restore them.
void Panle_Menu::ShowMyWorks() {
    GameRespons::SetDirection.Raise(false);
    GameRespons::OnBannerClick.Raise(0);
    GameRespons::SetPoint.Raise(0);
    ShowLists(true);
    Show(Menubanner, false);
    Show(scenes, false);
    SetTabLook("My Works");
    Show(bg, true);
    Show(work, true);
    for (Itme_menu* card : itme_Menus)
        Show(card->obj, false);
    // Filled in step with itme_Menus, so the positions WorksOrder returns are also positions
    // there. If it returns 2 then 1, the third card comes first and the second follows.
    std::vector<float> percents;
    for (Itme_menu* card : itme_Menus)
        percents.push_back(card->procount);
    item_Menus2.clear();
    for (size_t i : MenuOrder::WorksOrder(percents))
        item_Menus2.push_back(itme_Menus[i]);
    for (Itme_menu* card : itme_Menus) {
        // Finished means exactly 100; anything below keeps its progress parts.
        const bool finished = card->procount == 100;
        Show(card->bg, !finished);
        Show(card->pros_parent, !finished);
        Show(card->blocknum, !finished);
        Show(card->ok_bg, !finished);
        if (finished) Show(card->ok, true);
    }
    int place = 0;
    for (Itme_menu* card : item_Menus2) {
        Show(card->obj, true);
        // The works take places 0, 1, 2 and so on, which leaves the hidden cards behind them.
        card->obj->SetSiblingIndex(place++);
    }
    SetListHeight(Maplist, item_Menus2.size());
    // The works start at the top of the list, which takes the hidden strip's place.
    if (auto* rect = content ? content->GetComponent<engine::ui::RectTransform>() : nullptr)
        rect->SetAnchoredPosition({rect->anchoredPosition().x, 0});
    SetRowTop(kRowTopWithoutStrip);
    Show(empty, item_Menus2.empty());
    SetCameraColour(1);
    // The stage name has no space, unlike the tab's name "My Works".
    SetStage("MyWorks");
}

void Panle_Menu::ShowScenes() {
    SetTabLook("Scenes");
    Show(bg, false);
    Show(work, false);
    ShowLists(false);
    Show(Menubanner, false);
    Show(scenes, true);
    Show(set, false);
    Show(empty, false);
    SetCameraColour(1);
    SetStage("Scenes");
}

// The row is two parents above its content: Content, Viewport, parentScrollview. For a row
// stretched over its parent's height with a centred pivot, the size gives up both margins and the
// position moves it by half their difference. With top 430 and bottom 200 that is a size of -630
// and a position of -115; with top 300 it is -500 and -50.
void Panle_Menu::SetRowTop(float top) {
    Node* row = parentlist && parentlist->parent() ? parentlist->parent()->parent() : nullptr;
    auto* rect = row ? row->GetComponent<engine::ui::RectTransform>() : nullptr;
    if (!rect) return;
    rect->SetSizeDelta({rect->sizeDelta().x, -(top + kRowBottom)});
    rect->SetAnchoredPosition({rect->anchoredPosition().x, (kRowBottom - top) / 2});
}

// Reads the names from the nodes' order in the tree, so it reflects the reordering by the tabs.
// Category copies are not listed.
std::vector<std::string> Panle_Menu::Cards() const {
    std::vector<std::string> out;
    if (tab_ == "Scenes") {
        // Only names known to all_ItemScenes count, which leaves out the coming-soon card.
        for (size_t i = 0; sceneContent && i < sceneContent->ChildCount(); ++i)
            if (all_ItemScenes.count(sceneContent->GetChild(i)->name()))
                out.push_back(sceneContent->GetChild(i)->name());
        return out;
    }
    // Cards that My Works has hidden are inactive and are passed over.
    for (size_t i = 0; content && i < content->ChildCount(); ++i)
        if (Node* card = content->GetChild(i); card->activeSelf()) out.push_back(card->name());
    return out;
}

// ---------------------------------------------------------------- taps

void Panle_Menu::OnClickCollider(Node* button) {
    const std::string& name = button->name();
    if (name == "btn_Scenes_Right" || name == "btn_Scenes_Left") {
        // Right moves by 1, left by -1.
        if (carousel_) carousel_->SetPoint(name == "btn_Scenes_Right" ? 1 : -1);
        WindowKit::PlayClick();
    } else if (button->CompareTag("UI_Scene")) {
        // OpenScenery plays the click itself, so it is not played here.
        OpenScenery(name);
    } else if (button->CompareTag("UI_modle")) {
        WindowKit::PlayClick();
        OpenModel(name);
    } else if (std::find(std::begin(kTabs), std::end(kTabs), name) != std::end(kTabs)) {
        WindowKit::PlayClick();
        ChoiceMenu(name);
    } else if (name == "btn_ToGallery") { // the way out of an empty My Works
        WindowKit::PlayClick();
        ChoiceMenu("Gallery");
    } else if (name == "set") {
        WindowKit::PlayClick();
        UIManager::Instance()->ShowWindow<Panel_Set>();
    }
}

// Here a true Loading flag means a model may be opened. It is cleared before InitMap, so a second
// tap does nothing until the flag is set again.
void Panle_Menu::OpenModel(const std::string& name) {
    GameManager* game = GameManager::InstanceNotAutoCreate();
    if (!game || !namekey.count(name) || !game->Loading) return;
    game->Loading = false;
    game->InitMap(name);
    Hide();
}

void Panle_Menu::OpenScenery(const std::string& name) {
    GameManager* game = GameManager::InstanceNotAutoCreate();
    // Switches the main camera to perspective before the scenery is set up.
    if (game && game->cameraMove && game->cameraMove->MainCamera)
        game->cameraMove->MainCamera->orthographic = false;
    if (game) game->InitScene(name, "0");
    Hide();
    WindowKit::PlayClick();
}

// ---------------------------------------------------------------- removing the player's models

void Panle_Menu::OnUpdate() {
    // A hidden or locked menu forgets the press, so a hold begun earlier cannot fire once the menu
    // is usable again.
    if (!IsShown() || IsLock()) {
        holdAt_.reset();
        return;
    }
    engine::Engine& run = engine::Engine::Current();
    const engine::Input& input = engine::Input::Of(run);
    const engine::Vec2 at = input.mousePosition();
    // A right click asks at once, in the frame it goes down, without a hold.
    if (input.GetMouseButtonDown(1)) OfferRemove(CardAt(at));
    if (input.GetMouseButtonDown(0)) {
        holdAt_ = at;
        holdSince_ = run.time().time;
    }
    if (!holdAt_) return;
    // Distance is measured from where the press began, so a slow drift ends the hold too; exactly
    // kHoldSlop still counts as still. Once dropped, the hold does not resume until the button is
    // pressed anew.
    if (!input.GetMouseButton(0) || (at - *holdAt_).Length() > kHoldSlop) {
        holdAt_.reset();
        return;
    }
    // A press at 10.0 s asks in the first frame at or after 10.5 s.
    if (run.time().time - holdSince_ < kHoldSeconds) return;
    // Copied before the reset, which empties holdAt_. The reset makes one press ask only once,
    // however long it lasts.
    const engine::Vec2 pressed = *holdAt_;
    holdAt_.reset();
    OfferRemove(CardAt(pressed));
}

std::string Panle_Menu::CardAt(engine::Vec2 screen) const {
    // The ray may hit a picture or text inside a card, so the search climbs the parents until it
    // meets the tagged card node.
    for (Node* n = engine::ui::UiSystem::Of(engine::Engine::Current()).Raycast(screen).node; n;
         n = n->parent())
        if (n->CompareTag("UI_modle")) return n->name();
    return "";
}

void Panle_Menu::OfferRemove(const std::string& name) {
    // An empty name is CardAt's answer for a point off the cards. Models that Removable refuses
    // bring up no question.
    if (name.empty() || !namekey.count(name) || !Panel_RemoveModel::Removable(name)) return;
    UIManager::Instance()->ShowWindow<Panel_RemoveModel>(UIWindowContextData(name));
}
