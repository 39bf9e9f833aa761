/*
 * Runs the window under a finished model: OnBeforeShow arranges its buttons for the context it is
 * given, OnClickCollider routes the taps, and both ways out pass through Leave, which raises the
 * events that others listen to. Two things reach it from outside through GameRespons: the scenery
 * guide, and the rating request, which a file-level flag keeps until a finish window is on screen.
 * A share reports back through a callback that may arrive after the window is gone, so alive_ is
 * shared with it.
 */
#include "windows/Panel_GameFinish.h"

#include "config/LocalizationText.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/OpenUrl.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/GameManager.h"
#include "game/GameWindows.h"
#include "hub/GameRespons.h"
#include "savedata/DateManager.h"
#include "ui/UIManager.h"
#include "windows/ScreenShot.h"
#include "windows/ShareModel.h"
#include "windows/WindowKit.h"

// nextX_ has to be read here, before the first show: OnBeforeShow overwrites the button's x with 0
// when there is no model, and the prefab's position could not be found again afterwards.
void Panel_GameFinish::OnInit() {
    next_ = FindNode("btn_next");
    gotoScenes_ = FindNode("btn_GOTO SCENES");
    hand_ = FindNode("btn_GOTO SCENES/hand");
    mask_ = FindNode("Mask");
    if (auto* rect = next_ ? next_->GetComponent<engine::ui::RectTransform>() : nullptr)
        nextX_ = rect->anchoredPosition().x;
    if (mask_) mask_->SetActive(false);
    if (hand_) hand_->SetActive(false);
    if (engine::Node* toast = FindNode("ShareToast")) toast->SetActive(false);
    // Registered with this as its owner, so that RemoveOwner in OnDestroyWindow drops the handler
    // and its raw pointer together.
    GameRespons::ShowGuid_GotoScene.Add([this] { ShowGuid_GotoScene(); }, this);
}

namespace {
// Set by the listener and cleared by ShowRatingIfDue, so several requests before a finish window
// shows still give one prompt.
bool ratingDue = false;
} // namespace

// The game says so when the completion begins; the prompt waits for the finish window, so it
// never covers the replay and is not lost when this window was not made yet in this run.
void Panel_GameFinish::ListenForRating() {
    ratingDue = false;
    // Added without an owner, unlike the guide's handler, so destroying a finish window does not
    // end it.
    GameRespons::Showevaluate.Add([] {
        if (GameWindows::RatingAsked()) return;
        ratingDue = true;
        // A window already on screen has had its OnAfterShow and would not look at the flag again,
        // so it is told directly.
        UIManager* manager = UIManager::InstanceNotAutoCreate();
        if (auto* shown = manager ? manager->FindWindow<Panel_GameFinish>() : nullptr;
            shown && shown->IsShown())
            shown->ShowRatingIfDue();
    });
}

void Panel_GameFinish::ShowRatingIfDue() {
    if (!ratingDue) return;
    ratingDue = false;
    GameWindows::AskRating();
}

void Panel_GameFinish::OnAfterShow(UIWindowContextData* /*data*/) {
    ShowRatingIfDue();
}

void Panel_GameFinish::OnDestroyWindow() {
    *alive_ = false;
    GameRespons::RemoveOwner(this);
}

void Panel_GameFinish::OnBeforeShow(UIWindowContextData* data) {
    // A null context and an empty name mean the same: there is no scenery to offer.
    const bool hasModel = data && !data->name.empty();
    if (!hasModel) {
        // Nothing to point at: a guide left from an earlier finish would only cover Next.
        if (GuideShowing()) CloseGuide();
        if (gotoScenes_) gotoScenes_->SetActive(false);
    } else {
        if (gotoScenes_) gotoScenes_->SetActive(true);
        if (next_) next_->SetActive(true);
    }
    // The two buttons share a row; alone, the way back stands in its middle.
    if (auto* rect = next_ ? next_->GetComponent<engine::ui::RectTransform>() : nullptr)
        rect->SetAnchoredPosition({hasModel ? nextX_ : 0, rect->anchoredPosition().y});
    GameManager* game = GameManager::InstanceNotAutoCreate();
    // The share buttons follow the game's current model, not the context's name, so they can show
    // even when there is no scenery button.
    const bool finished = game && ShareModel::Finished(game->CurrentName);
    for (const char* button : {"btn_share", "btn_openfolder"})
        if (engine::Node* n = FindNode(button)) n->SetActive(finished);
}

// The mask's active flag is the guide's whole state; no other field has to be kept in step with
// it.
bool Panel_GameFinish::GuideShowing() const {
    return mask_ && mask_->activeSelf();
}

// The guide points at the scenery button; a model without a scenery has none, so the guide waits
// (still unseen) for a finish that shows it.
void Panel_GameFinish::ShowGuid_GotoScene() {
    if (WindowKit::SceneGuideShown() || !mask_ || !gotoScenes_ || !gotoScenes_->activeSelf()) return;
    mask_->SetActive(true);
    Lift(mask_);
    if (hand_) {
        hand_->SetActive(true);
        // A killed pulse can leave the hand at any size between kTapScale and 1, so each guide
        // starts from full size.
        hand_->SetLocalScale({1, 1, 1});
        // The pulse loops without end and must be killed by hand. At 0.5 s each way, one tap from
        // 1 to 0.86 and back takes 1 s.
        pulse_.Kill();
        // The hand presses the button and lifts again, a tap the player can copy.
        pulse_ = engine::DOScale(hand_, {kTapScale, kTapScale, 1}, 0.5f)
                     .SetEase(engine::Ease::Linear)
                     .SetLoops(-1, engine::LoopType::Yoyo);
    }
    WindowKit::SendEvent("s_props_guide", {{"stage", WindowKit::Stage()}, {"style", std::string("active")}});
    Lift(gotoScenes_);
}

// Call it only while the guide shows: mask_ and gotoScenes_ are used unchecked, because
// ShowGuid_GotoScene raises the mask only when both exist.
void Panel_GameFinish::CloseGuide() {
    mask_->SetActive(false);
    Lower(mask_);
    Lower(gotoScenes_);
    pulse_.Kill();
    if (hand_) hand_->SetActive(false);
}

void Panel_GameFinish::Lift(engine::Node* node) {
    auto* canvas = node->GetComponent<engine::ui::Canvas>();
    if (!canvas) canvas = node->AddComponent<engine::ui::Canvas>();
    canvas->overrideSorting = true;
    // The mask and the scenery button get this same order, so changing kGuideLift moves both
    // together.
    canvas->sortingOrder = MinPanelDepth + kGuideLift;
    if (!node->GetComponent<engine::ui::TouchReceiver>()) node->AddComponent<engine::ui::TouchReceiver>();
}

// Removes the receiver and the canvas whoever added them, so Lift and Lower suit only nodes that
// have neither of their own.
void Panel_GameFinish::Lower(engine::Node* node) {
    if (auto* receiver = node->GetComponent<engine::ui::TouchReceiver>()) node->scene()->Destroy(receiver);
    if (auto* canvas = node->GetComponent<engine::ui::Canvas>()) node->scene()->Destroy(canvas);
}

void Panel_GameFinish::OnClickCollider(engine::Node* button) {
    const std::string& name = button->name();
    if (name == "btn_next") {
        Leave(0);
    } else if (name == "btn_GOTO SCENES") {
        // The first press marks the guide as seen whether or not it was up; leaving by "btn_next"
        // does not mark it.
        if (UserDate* user = WindowKit::User(); user && !user->SceneGuide) {
            user->SceneGuide = true;
            if (GuideShowing()) CloseGuide();
        }
        Leave(1);
    } else if (name == "btn_share") {
        WindowKit::PlayClick();
        Share();
    } else if (name == "btn_openfolder") {
        WindowKit::PlayClick();
        const std::filesystem::path dir = shareFolder.empty() ? ScreenShot::DefaultFolder() : shareFolder;
        std::error_code ec;
        if (!dir.empty()) std::filesystem::create_directories(dir, ec);
        if (dir.empty() || !engine::OpenFolder(dir))
            engine::Log::Error("the pictures folder could not be opened: " + dir.string());
    }
}

void Panel_GameFinish::Share() {
    GameManager* game = GameManager::InstanceNotAutoCreate();
    if (sharing_ || !game) return; // one share at a time
    // Cleared only in the callback, so further presses do nothing until ShareModel reports success
    // or failure.
    sharing_ = true;
    ShareModel::Start(engine::Engine::Current(), game->CurrentName, shareFolder,
                      [this, alive = alive_](const ShareModel::Result& r) {
                          if (!*alive) return;
                          sharing_ = false;
                          ShowShareToast(r.saved, r.saved ? r.gif.string() : r.error);
                      });
}

// When saved is false, path carries the error text, which takes the path's place in the toast.
void Panel_GameFinish::ShowShareToast(bool saved, const std::string& path) {
    engine::Node* toast = FindNode("ShareToast");
    if (!toast) return;
    if (auto* label = FindComponent<LocalizationText>("ShareToast/Text"))
        label->SetKeyString(saved ? kSharedKey : kNotSharedKey);
    if (auto* text = FindComponent<engine::ui::Text>("ShareToast/Path")) text->SetText(path);
    toast->SetActive(true);
    // Without this the earlier countdown would hide the new toast too soon: shown at 0 s and again
    // at 2 s, it goes at 5 s, not at 3 s.
    StopRoutine(shareToast_);
    shareToast_ = StartRoutine(HideShareToast());
}

engine::Routine Panel_GameFinish::HideShareToast() {
    co_await engine::WaitForSeconds{kShareToastSeconds};
    if (engine::Node* toast = FindNode("ShareToast")) toast->SetActive(false);
}

bool Panel_GameFinish::OnAndroidBackDown() {
    Leave(0);
    return true;
}

// target is 0 for the menu and 1 for the scenery. Btn_Return is raised before Hide, so its
// listeners are called before this window is told to hide.
void Panel_GameFinish::Leave(int target) {
    GameRespons::Btn_Return.Raise(target);
    Hide();
    GameRespons::StopRotation.Raise();
    WindowKit::PlayClick();
    if (GameManager* game = GameManager::InstanceNotAutoCreate()) game->PlayInsert();
}
