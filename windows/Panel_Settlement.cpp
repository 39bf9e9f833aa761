/*
 * Leads from a free capacity raise, through an optional video offer, to the finish window.
 * OnBeforeShow grants the raise, and the get_ad click collects it on screen and starts a delayed
 * step towards either the offer or the hand-over. pending_ holds that delayed step and countdown_
 * the offer's timer, and both have to be stopped before another path takes over. The exits meet in
 * HandOver, which hides the window and opens the finish window for the name kept in str.
 */
#include "windows/Panel_Settlement.h"

#include <fmt/format.h>

#include "config/ExcelDataMgr.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "hub/GameRespons.h"
#include "savedata/DateManager.h"
#include "services/AdMgr.h"
#include "ui/UIManager.h"
#include "windows/Panel_noad.h"
#include "windows/WindowKit.h"

namespace {

// A plain copy of the tuning values, so the video callback can hold it by value after the window
// is gone.
struct Offer {
    int32_t limit = 10;
    int32_t multiple = 10;
    int32_t steps = 500;
    // Negative means the offer has no countdown; 0 still counts as one and runs out without a
    // wait.
    int32_t countdown = -1;
};

// The built-in values stand in for a missing tuning row, so the window never offers nothing.
Offer CurrentOffer() {
    Offer o;
    if (const table::gamePropsDefine* row = WindowKit::Tuning()) {
        o.limit = row->Brush_Limit;
        o.multiple = row->Brush_multiple;
        o.steps = row->Power_Add;
        o.countdown = row->time_countdown;
    }
    return o;
}

void SetText(engine::Node* node, std::string text) {
    if (auto* label = node ? node->GetComponent<engine::ui::Text>() : nullptr)
        label->SetText(std::move(text));
}

// A number that changed pops to 1.15 and back.
void Pop(engine::Node* node) {
    if (!node) return;
    // The yoyo returns to the scale the tween started from, so that has to be 1.
    node->SetLocalScale({1, 1, 1});
    engine::DOScale(node, {1.15f, 1.15f, 1}, 0.1f)
        .SetEase(engine::Ease::OutQuad)
        .SetLoops(2, engine::LoopType::Yoyo);
}

void VideoEvent(const char* name) {
    WindowKit::SendEvent(
        name,
        {{"stage", WindowKit::Stage()}, {"position", std::string("fix")}, {"type", std::string("porp6")}});
}

// Status is 1 when the offer is about to come up, 0 when a ready video is taken and -1 when the
// player declines.
void BrushEvent(int64_t status) {
    WindowKit::SendEvent("s_increasebrush_show", {{"stage", WindowKit::Stage()}, {"staus", status}});
}

} // namespace

void Panel_Settlement::OnInit() {
    getLimt_ = FindNode("Setitem/Get_Limt");
    watchLimt_ = FindNode("Setitem/Watch_Limt");
    time_ = FindNode("Setitem/Watch_Limt/time");
    shangxian_ = FindNode("Setitem/Shangxian_anim");
    huabi_ = FindNode("Setitem/HuaBi_amin");
    const Offer o = CurrentOffer();
    SetText(FindNode("Setitem/Get_Limt/limt/Text"), std::to_string(o.limit));
    SetText(time_, std::to_string(o.countdown));
    // The product is taken in 64 bits so that large tuning values cannot overflow it. The built-in
    // values 10 and 10 give "+100".
    SetText(FindNode("Setitem/Watch_Limt/Image (1)/Text"),
            "+" + std::to_string(int64_t{o.limit} * o.multiple));
    SetText(FindNode("Setitem/Watch_Limt/Image/Text"), "×" + std::to_string(o.steps));
}

void Panel_Settlement::OnBeforeShow(UIWindowContextData* data) {
    // Without data the name is empty, which GetLimit later treats as a model without a scenery.
    str = data ? data->name : std::string();
    // A delayed step or timer left from an earlier showing would otherwise act on this one.
    StopRoutine(pending_);
    StopRoutine(countdown_);
    WindowKit::PopIn(getLimt_);
    if (watchLimt_) watchLimt_->SetActive(false);
    if (shangxian_) shangxian_->SetActive(false);
    if (huabi_) huabi_->SetActive(false);
    // The free raise is the player's as soon as the window shows and is stored at once, so that
    // leaving the game here keeps it; "get_ad" then collects it on screen. The panel shows the
    // capacity before the raise, with the raise beside it.
    const int32_t limit = CurrentOffer().limit;
    // A second call before OnHide must not grant the raise again; OnHide clears the flag for the
    // next showing.
    if (!raised_) {
        RaiseLimit(limit);
        raised_ = true;
    }
    // TopLimit already includes the raise, so it is taken off again here. With a capacity of 200
    // and a raise of 10 the row now holds 210, and the panel reads 200 with "+10" beside it.
    SetText(FindNode("Setitem/Get_Limt/paintpen/Text"), std::to_string(TopLimit() - limit));
    SetText(FindNode("Setitem/Get_Limt/paintpen/Text/Text"), "+" + std::to_string(limit));
}

void Panel_Settlement::OnHide(UIWindowContextData* /*data*/) {
    raised_ = false;
}

bool Panel_Settlement::FirstPanelShown() const {
    return getLimt_ && getLimt_->activeSelf();
}
bool Panel_Settlement::OfferShown() const {
    return watchLimt_ && watchLimt_->activeSelf();
}
bool Panel_Settlement::CountdownShown() const {
    // The time node sits under the offer panel and may be active itself while that panel is
    // hidden, so both are tested.
    return OfferShown() && time_ && time_->activeSelf();
}

int32_t Panel_Settlement::TopLimit() const {
    const table::gamePropsDefine* row = WindowKit::Tuning();
    return row ? row->Power_topLimit : 0;
}

void Panel_Settlement::ShowTopLimit() {
    SetText(FindNode("Setitem/Get_Limt/paintpen/Text"), std::to_string(TopLimit()));
}

// The raise is kept in the step record (re-applied at each start) and applied to the tuning row
// now; both by the same amount, so a restart shows the same capacity.
void Panel_Settlement::RaiseLimit(int32_t by) {
    // Without a save manager the raise still reaches the tuning row but is not stored.
    if (DateManager* data = DateManager::InstanceNotAutoCreate()) {
        data->timeforGame.LimtStep += by;
        data->SetTimeforGame();
    }
    if (table::gamePropsDefine* row = WindowKit::Tuning()) row->Power_topLimit += by;
    // Raised after the row has changed, so listeners such as Panel_Time get the new capacity.
    GameRespons::UpdateLimt.Raise(TopLimit());
}

void Panel_Settlement::OnClickCollider(engine::Node* button) {
    const std::string& name = button->name();
    if (name == "get_ad")
        GetLimit();
    else if (name == "reward_ad")
        RewardAd();
    else if (name == "giveup" || name == "close")
        Decline();
}

// Back is the window's own close.
bool Panel_Settlement::OnAndroidBackDown() {
    Decline();
    return true;
}

// Grants nothing itself: OnBeforeShow has already stored the raise, and here only the number on
// screen catches up with it.
void Panel_Settlement::GetLimit() {
    WindowKit::PlayClick();
    WindowKit::SendEvent("s_finish_claim", {{"stage", WindowKit::Stage()}});
    ShowTopLimit();
    Pop(FindNode("Setitem/Get_Limt/paintpen/Text"));
    if (getLimt_) getLimt_->SetActive(false);
    WindowKit::PopIn(shangxian_, 0.25f);
    // With no video ready there is nothing to offer, so the window hands over at once, without the
    // delay.
    if (!AdMgr::IsCanPlayVideo(std::string(kVideoScene))) {
        HandOver(true);
        return;
    }
    StopRoutine(pending_);
    // The scenery guide, which the offer gives way to, comes only with a scenery button to point
    // at: a model without a scenery (an empty name) gets the offer.
    if (WindowKit::SceneGuideShown() || str.empty()) {
        BrushEvent(1);
        pending_ = StartRoutine(OfferLater());
    } else {
        pending_ = StartRoutine(GuideLater());
    }
}

engine::Routine Panel_Settlement::OfferLater() {
    co_await engine::WaitForSeconds{kOfferDelay};
    WindowKit::PopIn(watchLimt_);
    const Offer o = CurrentOffer();
    // The time label is switched both ways, because it may still be hidden or shown from an
    // earlier offer.
    if (o.countdown >= 0) {
        if (time_) time_->SetActive(true);
        StopRoutine(countdown_);
        countdown_ = StartRoutine(Countdown());
    } else if (time_) {
        time_->SetActive(false);
    }
    if (shangxian_) shangxian_->SetActive(false);
}

// Waits as long as OfferLater does, so the raise animation gets the same time on both paths.
engine::Routine Panel_Settlement::GuideLater() {
    co_await engine::WaitForSeconds{kOfferDelay};
    if (shangxian_) shangxian_->SetActive(false);
    HandOver(true);
}

// Each tick waits forSeconds. A countdown of 3 shows 3, 2, 1 and 0 and hands over as soon as it
// reads 0, three waits after the start. This is the one exit that does not raise the guide.
engine::Routine Panel_Settlement::Countdown() {
    time_count = CurrentOffer().countdown;
    SetText(time_, std::to_string(time_count));
    while (time_count > 0) {
        co_await engine::WaitForSeconds{forSeconds};
        --time_count;
        SetText(time_, std::to_string(time_count));
    }
    HandOver(false);
}

void Panel_Settlement::RewardAd() {
    WindowKit::PlayClick();
    // A timer left running could hand over while the reward animations play.
    StopRoutine(countdown_);
    VideoEvent("s_video_click");
    if (AdMgr::IsCanPlayVideo(std::string(kVideoScene))) {
        BrushEvent(0);
        VideoEvent("s_video_show");
        // Copied before the video starts, so the player gets the amounts that applied at the
        // click.
        const Offer o = CurrentOffer();
        // The card finishes after this window has gone; the grant must not need it.
        AdMgr::ShowRewardVideo(std::string(kVideoScene), [o](bool watched) {
            if (!watched) {
                engine::Log::Info("settlement video not finished: no capacity or steps given");
                return;
            }
            // Capped at kStepCeiling while still in 64 bits, so the narrowing to 32 bits cannot
            // wrap. 10 × 10 gives 100, unless the ceiling is lower.
            const int32_t raise =
                int32_t(std::min<int64_t>(int64_t{o.limit} * o.multiple, GameManager::kStepCeiling));
            // The same steps as RaiseLimit, written out here because that is a member and the
            // window may no longer exist.
            if (DateManager* data = DateManager::InstanceNotAutoCreate()) {
                data->timeforGame.LimtStep += raise;
                data->SetTimeforGame();
            }
            int32_t top = 0;
            if (table::gamePropsDefine* row = WindowKit::Tuning()) top = row->Power_topLimit += raise;
            // The window is looked up again instead of captured; if it is gone, only the
            // animations are skipped.
            if (UIManager* manager = UIManager::InstanceNotAutoCreate())
                if (auto* window = manager->FindWindow<Panel_Settlement>()) {
                    if (window->shangxian_) WindowKit::PopIn(window->shangxian_, 0.25f);
                    if (window->huabi_) WindowKit::PopIn(window->huabi_, 0.25f);
                }
            GameRespons::UpdateLimt.Raise(top);
            if (GameManager* game = GameManager::InstanceNotAutoCreate()) game->ShowADforStep(o.steps);
            VideoEvent("s_video_reward");
        });
    } else {
        VideoEvent("s_video_notready");
        UIManager::Instance()->ShowWindow<Panel_noad>();
    }
    GameRespons::UpdateLimt.Raise(TopLimit());
    if (watchLimt_) watchLimt_->SetActive(false);
    // From here the window closes after kCloseDelay, whether or not a video was ready, and does
    // not wait for the video's result.
    StopRoutine(pending_);
    pending_ = StartRoutine(CloseLater());
}

engine::Routine Panel_Settlement::CloseLater() {
    co_await engine::WaitForSeconds{kCloseDelay};
    if (shangxian_) shangxian_->SetActive(false);
    if (huabi_) huabi_->SetActive(false);
    HandOver(true);
}

// Back also leads here from the first panel. The free raise is already stored by then, so
// declining does not lose it.
void Panel_Settlement::Decline() {
    WindowKit::PlayClick();
    StopRoutine(countdown_);
    // Otherwise a waiting OfferLater could bring the offer up after the window has closed.
    StopRoutine(pending_);
    BrushEvent(-1);
    HandOver(true);
}

void Panel_Settlement::HandOver(bool guide) {
    StopRoutine(countdown_);
    // Copied before Hide, so the finish window's name does not depend on what hiding does to this
    // window.
    const std::string name = str;
    Hide();
    WindowKit::ShowFinish(name);
    if (guide) GameRespons::ShowGuid_GotoScene.Raise();
}
