/*
 * Keeps the step counter, its capacity and the refill countdown on screen, and hosts the video
 * popups, the screenshot button and the toast. OnInit subscribes to the game's events and only
 * then asks the game for its first update; OnDestroyWindow removes the subscriptions by owner.
 * Steps and capacity arrive in separate events, so each handler reads the other number back from
 * its label to work out the ring's fill. Short animations and the toast run as routines whose
 * handles are stopped before a new one starts.
 */
#include "windows/Panel_Time.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "config/LocalizationText.h"
#include "config/TableRecords.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "hub/GameRespons.h"
#include "savedata/DateManager.h"
#include "services/AdMgr.h"
#include "services/AppFlyerEvent.h"
#include "services/MirelEvent.h"
#include "ui/UIManager.h"
#include "windows/Popu_Noad.h"
#include "windows/ScreenShot.h"
#include "windows/WindowKit.h"

namespace {

// Text that does not start with a number gives 0, and reading stops at the first other character:
// "120" gives 120 and "12a" gives 12.
int Number(const std::string& text) {
    int n = 0;
    std::from_chars(text.data(), text.data() + text.size(), n);
    return n;
}

// Without a tuning row the amount is 0, and the popup then reads "×0".
int PerVideo() {
    const table::gamePropsDefine* row = WindowKit::Tuning();
    return row ? row->PowerNumber_perAD : 0;
}

int RefillPeriod() {
    const table::gamePropsDefine* row = WindowKit::Tuning();
    return row ? row->AddPower_CD : 0;
}

} // namespace

std::string Panel_Time::CountdownText(int period, int elapsed) {
    // Time past the period is held at zero, so the text never goes negative. A period of 4000 with
    // 275 elapsed leaves 3725 seconds, shown as 01:02:05.
    int left = std::max(0, period - elapsed);
    return fmt::format("{:02}:{:02}:{:02}", left / 3600, left / 60 % 60, left % 60);
}

void Panel_Time::OnInit() {
    // The handlers capture this, so each is registered with the window as owner; OnDestroyWindow
    // relies on that to remove them before the pointer goes stale.
    GameRespons::UpdatetimeUI.Add([this](int t) { UpdateTimeUI(t); }, this);
    GameRespons::UpdatenumberUI.Add([this](int n) { UpdateNumber(n); }, this);
    GameRespons::UpdateLimt.Add([this](int c) { UpdateLimt(c); }, this);
    GameRespons::ChanggeUILaout.Add([this] { ChanggeUILaout(); }, this);
    GameRespons::ShowNoStepAD.Add([this] { ShowNoAD(); }, this);
    GameRespons::ShowPopStepAD.Add([this] { ShowPopStepAD(); }, this);
    GameRespons::OpenFailed.Add([this] { Toast(kOpenFailedKey); }, this);
    ChanggeUILaout(); // placed for the scene it opens over, until the game says otherwise
    SetText("Popup/content_ima/Text", "×" + std::to_string(PerVideo()));
    if (engine::Node* box = FindNode("Popup/trigger")) {
        trigger_ = box->GetComponent<TriggerforPopu>();
        if (!trigger_) trigger_ = box->AddComponent<TriggerforPopu>();
        trigger_->ima = -1;
    }
    if (engine::Node* n = FindNode("Popup_noad")) n->SetActive(false);
    if (engine::Node* n = FindNode("Popup")) n->SetActive(false);
    if (engine::Node* n = FindNode("Toast")) n->SetActive(false);
    // Without videos the ring's "+" would offer nothing: it shows the steps' brush instead.
    const bool videos = AdMgr::OffersVideos();
    if (engine::Node* plus = FindNode("StepTime/btn_time/Icon")) plus->SetActive(videos);
    if (engine::Node* brush = FindNode("StepTime/btn_time/Steps")) brush->SetActive(!videos);
    shot_ = node()->AddComponent<ScreenShot>();
    // Done last, when the handlers, the popups and shot_ are all ready for the game to use.
    if (GameManager* game = GameManager::InstanceNotAutoCreate()) {
        game->screenShot = shot_;
        game->InitTimeUI();
    }
}

void Panel_Time::OnDestroyWindow() {
    GameRespons::RemoveOwner(this);
    // Cleared only if it is still this window's own, so a component set by another window stays in
    // place.
    if (GameManager* game = GameManager::InstanceNotAutoCreate(); game && game->screenShot == shot_)
        game->screenShot = nullptr;
}

void Panel_Time::OnBeforeShow(UIWindowContextData* /*data*/) {
    if (engine::Node* n = FindNode("HuaBi_amin")) n->SetActive(false);
    if (engine::Node* n = FindNode("HuaBi_amin_time")) n->SetActive(false);
}

void Panel_Time::SetText(std::string_view path, std::string text) {
    if (auto* label = FindComponent<engine::ui::Text>(path)) label->SetText(std::move(text));
}

std::string Panel_Time::Text(std::string_view path) const {
    auto* label = FindComponent<engine::ui::Text>(path);
    return label ? label->text() : std::string();
}

void Panel_Time::SetFill(float value) {
    // Remembered even when the bar is missing.
    fill_ = value;
    if (auto* bar = FindComponent<engine::ui::Image>("StepTime/btn_time/pro")) bar->SetFillAmount(value);
}

// A number that changed pops to 1.15 and back, so a grant or a raise is seen.
void Panel_Time::Pop(std::string_view path) {
    engine::Node* label = FindNode(path);
    if (!label || !label->activeInHierarchy()) return;
    // One tween is kept for each path. Without the kill and the reset to 1, a second pop could
    // start halfway, say at 1.1, and the yoyo would leave the label at that size.
    engine::TweenRef& pop = pops_[std::string(path)];
    pop.Kill();
    label->SetLocalScale({1, 1, 1});
    pop = engine::DOScale(label, {1.15f, 1.15f, 1}, 0.1f).SetLoops(2, engine::LoopType::Yoyo);
}

void Panel_Time::UpdateTimeUI(int elapsed) {
    elapsed_ = elapsed;
    ShowTime();
}

// Full steps do not refill, so they show "Full" rather than a countdown that never runs.
void Panel_Time::ShowTime() {
    auto* label = FindComponent<LocalizationText>("StepTime/time");
    if (!label) return;
    // A capacity of 0 means it is not known yet, so it does not count as full. With a capacity of
    // 500, 500 steps show "Full" and 499 show the countdown.
    if (capacity_ > 0 && steps_ >= capacity_) {
        label->SetKeyString(kFullKey);
    } else {
        label->SetKeyString("");
        label->SetText(CountdownText(RefillPeriod(), elapsed_));
    }
}

void Panel_Time::UpdateNumber(int steps) {
    // Compared before steps_ is overwritten, so a repeated event with the same count does not pop
    // the label.
    const bool changed = steps != steps_;
    steps_ = steps;
    SetText("StepTime/stepnumber", std::to_string(steps));
    // Read from the label, which also covers the time before the first UpdateLimt, when the label
    // still holds the template's text.
    capacity_ = Number(Text("StepTime/limt"));
    // The test avoids dividing by zero. 250 steps of 500 fill half the ring.
    SetFill(capacity_ > 0 ? float(steps) / float(capacity_) : 0.0f);
    if (changed) Pop("StepTime/stepnumber");
    ShowTime();
}

void Panel_Time::UpdateLimt(int capacity) {
    if (capacity != capacity_) Pop("StepTime/limt");
    capacity_ = capacity;
    SetText("StepTime/limt", std::to_string(capacity));
    // The step count has not changed, but its share has: 250 steps fill 0.5 of 500 and, after a
    // raise to 1000, only 0.25.
    const int steps = Number(Text("StepTime/stepnumber"));
    SetFill(capacity > 0 ? float(steps) / float(capacity) : 0.0f);
    ShowTime();
}

void Panel_Time::ChanggeUILaout() {
    const bool inGame = WindowKit::InGameScene();
    if (auto* rect = FindComponent<engine::ui::RectTransform>("StepTime"))
        rect->SetAnchoredPosition(inGame ? kMiddle : kLeft);
    // Chosen by the same test as the position, so the grant animation suits the scene the panel is
    // laid out for.
    HuaBi_amin_left = FindNode(inGame ? "HuaBi_amin" : "HuaBi_amin_time");
}

engine::Vec2 Panel_Time::StepPanelPosition() const {
    auto* rect = FindComponent<engine::ui::RectTransform>("StepTime");
    return rect ? rect->anchoredPosition() : engine::Vec2{};
}

void Panel_Time::ShowNoAD() {
    if (engine::Node* n = FindNode("Popup_noad")) WindowKit::PopIn(n, 0.25f);
}

void Panel_Time::ShowPopStepAD() {
    // Out of steps with no offer to make (no videos, or the player asked not to see it again):
    // a short notice and the count pops, so the refused paint is not a mystery.
    DateManager* data = DateManager::InstanceNotAutoCreate();
    // Without a save manager the popup counts as wanted; only a stored Popup_Panle of false holds
    // it back.
    if (!AdMgr::OffersVideos() || (data && !data->currency.Popup_Panle)) {
        Toast(kNoStepsKey);
        Pop("StepTime/stepnumber");
        return;
    }
    AppFlyerEvent::Item_Brush_AD_Show();
    if (engine::Node* n = FindNode("Popup")) WindowKit::PopIn(n, 0.25f);
    GameManager* game = GameManager::InstanceNotAutoCreate();
    // Uses the game's own count when there is one, and otherwise the last number this window was
    // sent.
    WindowKit::SendEvent("s_step_ad_show", {{"stepnumber", std::to_string(game ? game->stepnum : steps_)}});
}

void Panel_Time::OnClickCollider(engine::Node* button) {
    const std::string& name = button->name();
    if (name == "btn_time") {
        WindowKit::PlayClick();
        // Popup_Panle is not consulted here, so a player who turned off the automatic popup can
        // still open it from the ring.
        if (engine::Node* n = FindNode("Popup"); n && AdMgr::OffersVideos()) WindowKit::PopIn(n, 0.25f);
    } else if (name == "Watch_boom") {
        WatchStepVideo();
        WindowKit::PlayClick();
    } else if (name == "watch" || name == "close") {
        if (engine::Node* n = FindNode("Popup_noad")) n->SetActive(false);
        WindowKit::PlayClick();
    } else if (name == "close_pop") {
        if (engine::Node* n = FindNode("Popup")) n->SetActive(false);
        if (trigger_) trigger_->Init();
        WindowKit::PlayClick();
    } else if (name == "trigger" || name == "btn_trigger") {
        if (trigger_) trigger_->Toggle();
        WindowKit::PlayClick();
    } else if (name == "screenShot") {
        WindowKit::PlayClick();
        TakeScreenShot();
    }
}

bool Panel_Time::OnAndroidBackDown() {
    // One press closes one popup, Popup_noad first. With neither open the result is false, and the
    // press is not used here.
    for (std::string_view popup : {"Popup_noad", "Popup"})
        if (engine::Node* n = FindNode(popup); n && n->activeSelf()) {
            n->SetActive(false);
            WindowKit::PlayClick();
            return true;
        }
    return false;
}

void Panel_Time::WatchStepVideo() {
    if (engine::Node* n = FindNode("Popup")) n->SetActive(false);
    if (trigger_) trigger_->Init();
    MirelEvent::Obtain_Coin(PerVideo(), "fix_porp4", WindowKit::InGameScene() ? "game" : "home");
    // The callback finds the window again instead of capturing this, because it may run after the
    // window is gone.
    GameRespons::StepAD.Raise([] {
        UIManager* manager = UIManager::InstanceNotAutoCreate();
        Panel_Time* window = manager ? manager->FindWindow<Panel_Time>() : nullptr;
        if (!window || !window->HuaBi_amin_left) return;
        // An earlier grant still waiting would hide the animation too soon, partway through the
        // new one.
        window->StopRoutine(window->grant_);
        window->grant_ = window->StartRoutine(window->PlayGrant(window->HuaBi_amin_left));
    });
}

// The node is passed in because HuaBi_amin_left may change during the wait; the node that was
// shown is the one hidden again.
engine::Routine Panel_Time::PlayGrant(engine::Node* animation) {
    WindowKit::PopIn(animation, 0.25f);
    co_await engine::WaitForSeconds{kGrantSeconds};
    animation->SetActive(false);
}

void Panel_Time::TakeScreenShot() {
    if (!shot_) return;
    // The camera is filled in only while it is unset and the game has a cameraMove, so one set
    // earlier is kept.
    if (GameManager* game = GameManager::InstanceNotAutoCreate();
        game && !shot_->arCamera && game->cameraMove)
        shot_->arCamera = engine::Camera::main();
    const ScreenShot::Result result = shot_->OnScreenShotClick();
    Toast(result.saved ? kSavedKey : kNotSavedKey);
}

void Panel_Time::Toast(std::string_view key) {
    engine::Node* toast = FindNode("Toast");
    if (!toast) return;
    if (auto* label = FindComponent<LocalizationText>("Toast/Text")) label->SetKeyString(key);
    // Has to follow the new text, since the pill is sized from what the label now measures.
    FitToast();
    WindowKit::PopIn(toast, 0.2f);
    // Stops the previous toast's timer, which would otherwise hide this message early.
    StopRoutine(toast_);
    toast_ = StartRoutine(HideToast());
}

// The pill takes its text's measured size plus room on every side, so a script with tall or wide
// glyphs (Thai) never touches its edge; a text wider than the pill's limit shrinks to fit.
void Panel_Time::FitToast() {
    auto* pill = FindComponent<engine::ui::RectTransform>("Toast");
    auto* label = FindComponent<engine::ui::Text>("Toast/Text");
    engine::ui::RectTransform* box = label ? label->rectTransform() : nullptr;
    if (!pill || !box) return;
    // The cap applies to the text box, and the padding is added outside it. With a padding of 20,
    // a text 300 wide gets a pill 340 wide. The height has a lower limit instead, so a short line
    // does not make the pill too thin.
    const float width = std::min(label->preferredWidth(), kToastMaxText);
    const float height = label->preferredHeight();
    box->SetSizeDelta({width, height});
    pill->SetSizeDelta(
        {width + 2 * kToastPadding.x, std::max(kToastMinHeight, height + 2 * kToastPadding.y)});
}

engine::Routine Panel_Time::HideToast() {
    co_await engine::WaitForSeconds{kToastSeconds};
    // Looked up again after the wait, so no node pointer is held across it.
    if (engine::Node* toast = FindNode("Toast")) toast->SetActive(false);
}
