// Panle_Game: the progress, the tools and their popups, the buttons, the moving offer, the idle
// hint, the paint-bucket guide and the desktop keys.
#include "windows/Panle_Game.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "camera/CameraMove.h"
#include "common/DelayedActionRunner.h"
#include "config/ExcelDataMgr.h"
#include "config/LocalizationText.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/res/Resources.h"
#include "engine/routine/Scheduler.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTweens.h"
#include "game/GameManager.h"
#include "hub/DicEnmy.h"
#include "hub/EventSender.h"
#include "hub/GameRespons.h"
#include "savedata/DateManager.h"
#include "savedata/Records.h"
#include "services/AdMgr.h"
#include "services/AppFlyerEvent.h"
#include "sound/SoundManager.h"
#include "windows/Panle_GameKit.h"

using engine::Log;
using engine::Node;
using engine::Vec2;
using engine::Vec3;
using engine::ui::Animator;
using engine::ui::Button;
using engine::ui::Image;
using engine::ui::Text;

using namespace PanleGameKit;

// ---------------------------------------------------------------- progress and tools

std::string Panle_Game::PercentText(float p) {
    // In float, as the bar has always computed it: 0.29 shows 29%, not 28.9%.
    const float scaled = std::floor(p * 1000.0f);
    // The value is already whole after the floor, so this only turns it into an integer count of
    // tenths of a percent. 0.2567 gives 256, and progress is cut, not rounded up: 0.9999 gives 999
    // and shows 99.9%, so 100% appears only when the picture is done.
    const long tenths = std::lround(scaled);
    if (tenths % 10 == 0) return fmt::format("{}%", tenths / 10);
    // Integer division drops the sign between -1% and 0, so it is put back by hand: -5 tenths has
    // a quotient of 0 and prints as -0.5%. From -10 down the quotient carries its own sign, as in
    // -15, which prints as -1.5%.
    return fmt::format("{}{}.{}%", tenths < 0 && tenths > -10 ? "-" : "", tenths / 10,
                       std::labs(tenths % 10));
}

// The label takes p as it came, while the fill and the stored value are held to at most 1. The
// stored value is what the offer loop in Paintbucket_in_IE later compares with one half, so
// progress has to come through here for the halfway offer to appear.
void Panle_Game::ShowAllPro(float p) {
    if (text_pro) text_pro->SetText(PercentText(p));
    if (p >= 1) {
        SetActive(Btn_Remove, false);
        p = 1;
        SetActive(Btn_Replay, true);
    } else {
        SetActive(Btn_Replay, false);
    }
    if (pro_vuale) pro_vuale->SetFillAmount(p);
    pro = p;
}

void Panle_Game::InitPro() {
    if (GameManager* game = Game()) ShowAllPro(game->GetPro());
}

// The text set here is also state: ToolButton reads the label back to decide what a tap does. "AD"
// means a video is offered, a zero means nothing is left, and other text means the tool can be
// used. A change to these strings must be made in both places.
void Panle_Game::SetBadge(Text* text, const std::string& count) {
    if (!text) return;
    // At 0 the badge offers a video ("AD"), or says 0 when this run offers none.
    const bool none = ReadsAsZero(count);
    // With videos on offer "0" becomes "AD"; without them it stays "0". A count such as "3" passes
    // through untouched in both cases.
    text->SetText(none && AdMgr::OffersVideos() ? "AD" : count);
    text->color = none ? engine::Color::White() : kInk;
    if (Node* parent = text->node()->parent())
        if (auto* badge = ComponentOf<Image>(parent->Find("badge"))) badge->color = none ? kDanger : kWarm;
}

// Ends a tool's armed look and shows its new count, undoing what ToolButton switched on. The
// numbers are the ones used throughout: 0 bucket, 1 magnifier, 2 boom. The tips are hidden for
// every tool number, before the cases are told apart.
void Panle_Game::UsePaintbucket(int tool, const std::string& count) {
    SetActive(tip, false);
    SetActive(tip_boom, false);
    if (tool == 1) {
        SetBadge(text_Magnifier, count);
    } else if (tool == 2) {
        SetBadge(text_boom, count);
        SetInteractable(Btn_Boom, true);
        SetActive(boom_choiceed, false);
    } else if (tool == 0) {
        SetBadge(text_PaintBucket, count);
        SetInteractable(Btn_Paintbucket, true);
        SetActive(paint_choiceed, false);
        // ToolButton switches this image off while the chosen look stands in for it, so each way
        // out of the armed state has to switch it on again.
        if (auto* image = ComponentOf<Image>(Btn_Paintbucket)) image->SetEnabled(true);
    }
}

// Puts the button back to rest and then tells the game manager. ToolButton also calls this when
// another tool is picked, so it runs with the bucket not armed as well.
void Panle_Game::CancelBucket() {
    SetActive(paint_choiceed, false);
    SetInteractable(Btn_Paintbucket, true);
    if (auto* image = ComponentOf<Image>(Btn_Paintbucket)) image->SetEnabled(true);
    SetActive(tip, false);
    if (GameManager* game = Game()) game->CancelBucket();
}

void Panle_Game::CancelBoom() {
    SetActive(boom_choiceed, false);
    SetInteractable(Btn_Boom, true);
    SetActive(tip_boom, false);
    if (GameManager* game = Game()) game->CancelBoom();
}

// A dimming popup draws where the guide's mask draws, above the step panel, so nothing around it
// stays bright.
void Panle_Game::LiftOverlay(Node* overlay) {
    // Components are looked up before they are added, so showing the same overlay again reuses its
    // canvas and receiver and doesn't stack new ones.
    if (!overlay) return;
    auto* canvas = overlay->GetComponent<engine::ui::Canvas>();
    if (!canvas) canvas = overlay->AddComponent<engine::ui::Canvas>();
    canvas->overrideSorting = true;
    // The guide's mask gets this same order, MinPanelDepth plus 600. The bucket button lifted by
    // ShowGuide gets 700 and so stays above both.
    canvas->sortingOrder = MinPanelDepth + kMaskAbove;
    if (!overlay->GetComponent<engine::ui::TouchReceiver>())
        overlay->AddComponent<engine::ui::TouchReceiver>();
}

// The overlay is lifted before it is switched on, so it already has its sorting order when it
// first shows.
void Panle_Game::ShowPopup(Node* popup) {
    if (!popup) return;
    LiftOverlay(popup);
    popup->SetActive(true);
    // The box starts unticked each time it shows: stopping the offer is the player's choice.
    if (Node* trigger = popup->Find("trigger")) SetActive(trigger->Find("gou"), false);
    if (SoundManager* sound = SoundManager::InstanceNotAutoCreate()) sound->PlaySound2D("popup_open");
}

// Stores the popup's box as a setting. Popup_Panle is true while popups are wanted: a ticked box
// makes it false, and ToolButton then skips the popup for a tool marked "AD". A missing tick node
// counts as unticked.
void Panle_Game::ResetTrigger(Node* trigger) {
    Currency* wallet = Wallet();
    if (!trigger || !wallet) return;
    Node* tick = trigger->Find("gou");
    // The tick's own flag is read, not its state in the hierarchy, because HidePopup has already
    // switched off the popup around it. A hierarchy test would find each tick inactive there and
    // lose the player's choice.
    wallet->Popup_Panle = !(tick && tick->activeSelf());
    if (DateManager* data = DateManager::InstanceNotAutoCreate()) data->SetCurrencyDate();
}

void Panle_Game::HidePopup(Node* popup, Node* trigger) {
    SetActive(popup, false);
    ResetTrigger(trigger);
}

// One tap on a tool, decided by its badge. A zero ends it at once, "AD" usually opens the tool's
// popup, and otherwise the tool is armed or used and the other tools are put down. The chosen look
// and the tip are shown only for a tool that isn't marked "AD".
void Panle_Game::ToolButton(int tool) {
    GameManager* game = Game();
    if (!game) return;
    Text* label = tool == 0 ? text_PaintBucket : tool == 1 ? text_Magnifier : text_boom;
    // Without videos a used-up tool has nothing to offer: its red 0 says so.
    if (label && ReadsAsZero(label->text())) return;
    // A missing label counts as neither zero nor "AD", so the tool is then handled as one that has
    // uses left.
    const bool ad = label && label->text() == "AD";
    Currency* wallet = Wallet();
    const bool popups = wallet && wallet->Popup_Panle;
    // The bucket's popup also depends on GetProp(). While that is false, a bucket marked "AD" goes
    // on to UsePaintbucket below, without the chosen look.
    if (ad && popups && (tool != 0 || game->GetProp())) {
        ShowPopup(tool == 0 ? Popup_bucket : tool == 1 ? Popup_light : Popup_boom);
        wallet->first_Watch_Popup = false;
        // The other tools are put down, but the tapped one is not used yet: that waits for the
        // popup's Watch button, handled in OnClickCollider. For the magnifier both lines apply.
        if (tool != 2) CancelBoom();
        if (tool != 0) CancelBucket();
        return;
    }
    if (tool == 0) {
        // A second tap on the armed bucket puts it down again.
        if (!ad && game->IsUsePainBucket) {
            CancelBucket();
            return;
        }
        if (!ad) {
            SetActive(paint_choiceed, true);
            if (auto* image = ComponentOf<Image>(Btn_Paintbucket)) image->SetEnabled(false);
            SetActive(tip, true);
        }
        // A false result opens the guide animation over the window. It is closed by Btn_Guide_ok
        // or by Back, and both then call ClosePaintAni_Prop.
        if (!game->UsePaintbucket()) {
            LiftOverlay(Guide_Animation_Panle);
            SetActive(Guide_Animation_Panle, true);
        }
        // The tap the guide was asking for has come, so its mask and the lifted button go back.
        // With no mask showing, this does nothing.
        CloseProp();
        CancelBoom();
    } else if (tool == 2) {
        if (!ad) {
            SetActive(boom_choiceed, true);
            // Unlike the bucket, the armed boom takes no second tap: its button stays off until
            // CancelBoom or UsePaintbucket with tool 2 turns it on again.
            SetInteractable(Btn_Boom, false);
            SetActive(tip_boom, true);
        }
        CancelBucket();
        game->UseBoom();
    } else {
        // This is the idle time ShotColor counts up. Using the magnifier starts the count again,
        // so the hint doesn't come right after the help it points to.
        time = 0;
        if (Btn_ma_ani && Btn_ma_ani->IsInState("New State 0")) Btn_ma_ani->SetTrigger("return");
        game->GetAllNumber_Magnifier();
        CancelBucket();
        CancelBoom();
    }
}

void Panle_Game::ShowNoad() {
    LiftOverlay(Popup_noad);
    SetActive(Popup_noad, true);
}

void Panle_Game::ShowPro_ani_bucket() {
    if (!bukct_btn_ani) return;
    bukct_btn_ani->SetEnabled(true);
    bukct_btn_ani->Play("Btn_Paintbucket", 0);
}

void Panle_Game::ShowPro_ani_boom() {
    if (!boom_btn_ani) return;
    boom_btn_ani->SetEnabled(true);
    boom_btn_ani->Play("Btn_Paintbucket", 0);
}

void Panle_Game::ShowPro_ani_magnifier() {
    if (Btn_ma_ani) Btn_ma_ani->SetTrigger("get");
}

// ---------------------------------------------------------------- buttons

void Panle_Game::PlayButtonSound() {
    if (SoundManager* sound = SoundManager::InstanceNotAutoCreate()) sound->PlaySound2D("button");
}

// The event's values travel in the shared DicEnmy::Eventdic, so a caller has to clear and fill it
// before calling. Without a sender the event is only logged.
void Panle_Game::SendEvent(const std::string& name) {
    GameManager* game = Game();
    if (game && game->Event_sDK)
        game->Event_sDK->SendEvent(name, DicEnmy::Eventdic);
    else
        Log::Info("analytics event " + name + " (no sender)");
}

// Taps are told apart by the node's name, or by its tag for the colour swatches, so these strings
// must match the names in the scene. A renamed button would still sound but do nothing.
void Panle_Game::OnClickCollider(Node* button) {
    if (!button) return;
    GameManager* game = Game();
    const std::string& name = button->name();
    if (name != "Btn_Magnifier") PlayButtonSound();
    // With no game manager this and the next flag are false, which blocks the colour, bucket and
    // magnifier taps. ToolButton looks for the manager itself.
    const bool free = game && game->IsUseprop();
    const bool laidOut = game && game->FlashSceneing;

    if (name == "Pop_close") {
        // Only the popup this close button sits in stores its box; the hidden ones keep out.
        for (auto [popup, trigger] :
             {std::pair{Popup_bucket, triggerforPopu_bucket}, std::pair{Popup_light, triggerforPopu_light},
              std::pair{Popup_boom, triggerforPopu_boom}})
            if (popup && button->IsChildOf(popup)) HidePopup(popup, trigger);
    } else if (name == "noad_close" || name == "noad_ok") {
        SetActive(Popup_noad, false);
    } else if (button->CompareTag("UI_Color")) {
        if (free) SelectColor(button);
    } else if (name == "Btn_Remove") {
        if (ViewSteady()) GameRespons::Btb_Remove.Raise();
    } else if (name == "Btn_Return") {
        if (ViewSteady()) GoBack();
    } else if (name == "Btn_RePlay") {
        GameRespons::Replay.Raise();
        AppFlyerEvent::s_replay_click();
    } else if (name == "Btn_Paintbucket") {
        if (free && laidOut) ToolButton(0);
    } else if (name == "Btn_Guide_ok") {
        SetActive(Guide_Animation_Panle, false);
        if (game) game->ClosePaintAni_Prop();
    } else if (name == "Btn_Magnifier") {
        if (free && laidOut) ToolButton(1);
    } else if (name == "Btn_Boom") {
        ToolButton(2);
    } else if (name == "Paintbucket_ani" || name == "Light_ani" || name == "Boom_ani") {
        // The three offers share one handler, which goes by State and not by the name of the node
        // that was tapped.
        TakeOffer();
    } else if (name == "Watch_light" || name == "Watch_bucket" || name == "Watch_boom") {
        // The popup is closed and its box stored first, even when there is no game manager. Only
        // then is the tool used.
        if (name == "Watch_light") HidePopup(Popup_light, triggerforPopu_light);
        if (name == "Watch_bucket") HidePopup(Popup_bucket, triggerforPopu_bucket);
        if (name == "Watch_boom") HidePopup(Popup_boom, triggerforPopu_boom);
        if (!game) return;
        if (name == "Watch_light") game->GetAllNumber_Magnifier();
        if (name == "Watch_bucket") game->UsePaintbucket();
        if (name == "Watch_boom") game->UseBoom();
    } else if (name == "trigger") {
        // The popup's "don't show again" box.
        if (Node* tick = button->Find("gou")) tick->SetActive(!tick->activeSelf());
    }
}

// No tool routine runs and the camera is not flying to a magnifier target (its flag is true
// while it is not): the view may be reset or left.
bool Panle_Game::ViewSteady() const {
    // Without a game manager or a camera the answer is no, so resetting and leaving stay blocked.
    GameManager* game = Game();
    return game && game->IsUseprop() && game->cameraMove && game->cameraMove->isMoveing_Magnifier;
}

void Panle_Game::GoBack() {
    // The bucket guide's mask would otherwise stay over the next model.
    CloseProp();
    Hide();
    GameRespons::Btn_Return.Raise(0);
    if (GameManager* game = Game()) PlayInsert(*game);
}

// Back closes what is open over the picture, the top one first; with nothing open it leaves the
// model as the back button does (and waits, as the button does, while a tool or a move runs).
bool Panle_Game::OnAndroidBackDown() {
    if (Popup_noad && Popup_noad->activeSelf()) {
        SetActive(Popup_noad, false);
    } else if ((Popup_bucket && Popup_bucket->activeSelf()) || (Popup_light && Popup_light->activeSelf()) ||
               (Popup_boom && Popup_boom->activeSelf())) {
        HidePopup(Popup_bucket, triggerforPopu_bucket);
        HidePopup(Popup_light, triggerforPopu_light);
        HidePopup(Popup_boom, triggerforPopu_boom);
    } else if (Guide_Animation_Panle && Guide_Animation_Panle->activeSelf()) {
        SetActive(Guide_Animation_Panle, false);
        if (GameManager* game = Game()) game->ClosePaintAni_Prop();
    } else if (ViewSteady()) {
        GoBack();
    } else {
        // The key counts as handled even though nothing happened, and it makes no sound. The sound
        // below is for a press that closed something or left the model.
        return true;
    }
    PlayButtonSound();
    return true;
}

// ---------------------------------------------------------------- the moving offer

void Panle_Game::HideOffers() {
    SetActive(Bucket_Ani_bucket, false);
    SetActive(Bucket_Ani_magnifier, false);
    SetActive(Bucket_Ani_boom, false);
}

// Picks one of the three offers and brings it in. The choice is kept in State, line and
// button_ani, which RunOffer and TakeOffer work with, so the three have to change together. All
// offer buttons start switched off, and RunOffer opens the shown one a little later.
void Panle_Game::SetAni_Paintbucket() {
    for (Button* b : {Bucket_Ani_bucket_btn, Bucket_Ani_magnifier_btn, Bucket_Ani_boom_btn})
        if (b) b->SetInteractable(false);
    const float r = engine::Engine::Current().random().Value();
    // A draw of 0.3 gives the bucket, 0.5 or exactly 0.6 the magnifier, and 0.7 the boom. For
    // evenly spread draws that is about 40, 20 and 40 percent.
    State = r < 0.4f ? 0 : r <= 0.6f ? 1 : 2;
    Node* shown = State == 0 ? Bucket_Ani_bucket : State == 1 ? Bucket_Ani_magnifier : Bucket_Ani_boom;
    for (Node* offer : {Bucket_Ani_bucket, Bucket_Ani_magnifier, Bucket_Ani_boom})
        SetActive(offer, offer == shown);
    Animator* animator = State == 0 ? animator1 : State == 1 ? animator2 : animator3;
    if (animator) {
        // An "out" left from an earlier offer is cleared first, so it can't send the new one off
        // as it comes in.
        animator->ResetTrigger("out");
        animator->Play("in", 0);
    }
    line = State == 0 ? line1 : State == 1 ? line2 : line3;
    button_ani = State == 0   ? Bucket_Ani_bucket_btn
                 : State == 1 ? Bucket_Ani_magnifier_btn
                              : Bucket_Ani_boom_btn;
    if (State == 0)
        AppFlyerEvent::Item_PaintBucket_5_AD_Show();
    else if (State == 1)
        AppFlyerEvent::Item_hint_5_AD_Show();
    else
        AppFlyerEvent::Item_bomb_5_AD_Show();
}

// Shows one offer for about ten seconds while its line fills, then sends it out. The threshold is
// the fill that must be passed before the button takes taps.
engine::Routine Panle_Game::RunOffer(float threshold) {
    SetAni_Paintbucket();
    if (line) line->SetFillAmount(0);
    float fill = 0;
    // The frame time at the start paces the whole fill, as a fixed step.
    const float d = std::max(engine::Engine::Current().time().deltaTime, 1.0f / 240);
    // Each step adds a tenth of d to the fill, so at d = 0.02 it grows by 0.002. A threshold of
    // 0.08 is passed after about 0.8 seconds, one of 0.05 after about 0.5. The lower limit on d
    // matters: a frame time of zero would never bring this loop to its end.
    for (float elapsed = 0; elapsed <= 10; elapsed += d) {
        if (fill > threshold && button_ani) button_ani->SetInteractable(true);
        fill += d / 10;
        if (line) line->SetFillAmount(fill);
        co_await engine::WaitForSeconds{d};
    }
    Animator* animator = State == 0 ? animator1 : State == 1 ? animator2 : animator3;
    if (animator) animator->SetTrigger("out");
}

// Runs until it is stopped and shows offers between waits. One comes early, when progress passes
// one half; the others come after a long count. Each offer sets the count back to 1, so the gap is
// measured from the last one.
engine::Routine Panle_Game::Paintbucket_in_IE() {
    offerRunning_ = true;
    int n = 1;
    co_await engine::WaitForSeconds{wait};
    for (;;) {
        // isbofang is set before the offer runs and isn't cleared in this loop, so passing one
        // half brings only one early offer. After that, progress no longer matters here.
        if (n < 100 && pro > 0.5f && !isbofang) {
            isbofang = true;
            co_await RunOffer(0.08f);
            n = 1;
            co_await engine::WaitForSeconds{wait};
        } else if (n < 100) {
            // Counting from 1, it takes 99 of these passes to reach 100. With the wait before
            // them, a timed offer comes after 100 waits.
            ++n;
            co_await engine::WaitForSeconds{wait};
        } else {
            co_await RunOffer(0.05f);
            // The offer has just been told to go out; hiding its node at once would cut that
            // movement short.
            co_await engine::WaitForSeconds{1.25f};
            HideOffers();
            n = 1;
            co_await engine::WaitForSeconds{wait};
        }
    }
}

void Panle_Game::TakeOffer() {
    // The running loop is stopped first, or it would go on filling the line and send the offer out
    // a second time. The new loop started below begins again with a count of 1 and a full wait.
    StopRoutine(offerRoutine_);
    Animator* animator = State == 0 ? animator1 : State == 1 ? animator2 : animator3;
    if (animator) animator->SetTrigger("out");
    Button* button = State == 0   ? Bucket_Ani_bucket_btn
                     : State == 1 ? Bucket_Ani_magnifier_btn
                                  : Bucket_Ani_boom_btn;
    // Switched off at once, so a second tap while the offer moves out can't take it again.
    if (button) button->SetInteractable(false);
    if (GameManager* game = Game()) game->DynamicProp(State);
    offerRoutine_ = StartRoutine(Paintbucket_in_IE());
    if (State == 0)
        AppFlyerEvent::Item_PaintBucket_5_AD_Start();
    else if (State == 1)
        AppFlyerEvent::Item_hint_5_AD_Start();
    else
        AppFlyerEvent::Item_bomb_5_AD_Start();
}

// ---------------------------------------------------------------- idle hint

engine::Routine Panle_Game::ShotColor() {
    // Adds up frame times while no colour is being shot, and triggers the magnifier's animation
    // each time kIdleSeconds is reached. Shooting holds the count at 0, and so the full idle time
    // has to pass after the last shot.
    idleRunning_ = true;
    for (;;) {
        GameManager* game = Game();
        if (game && game->isShotColor) {
            time = 0;
        } else {
            time += engine::Engine::Current().time().deltaTime;
            if (time >= kIdleSeconds) {
                if (Btn_ma_ani) {
                    Btn_ma_ani->SetTrigger("set");
                    Btn_ma_ani->SetTrigger("return");
                }
                time = 0;
            }
        }
        // The count adds one frame's time per pass, so the loop has to resume exactly once a frame
        // to keep real seconds.
        co_await engine::NextFrame{};
    }
}

// ---------------------------------------------------------------- paint-bucket guide

void Panle_Game::ShowpPropguide() {
    if (Mask) {
        Mask->SetActive(true);
        if (auto* canvas = Mask->GetComponent<engine::ui::Canvas>()) {
            canvas->overrideSorting = true;
            canvas->sortingOrder = MinPanelDepth + kMaskAbove;
        }
    }
    if (hand) {
        hand->SetActive(true);
        // An earlier tap animation may have stopped partway, say at 0.9. It is ended and the scale
        // put back to 1 before the new one starts, or the hand would swing between the wrong
        // sizes.
        engine::CurrentScheduler().tweens().KillTarget(hand);
        hand->SetLocalScale({1, 1, 1});
        // The hand taps the button: it presses in about its fingertip and lifts again.
        engine::DOScale(hand, {0.86f, 0.86f, 1}, 0.5f).SetLoops(-1, engine::LoopType::Yoyo);
    }
    // The dictionary is shared by all events, so values left from an earlier one are cleared
    // before this one is filled. Without a game manager the stage is sent as 0.
    DicEnmy::Eventdic.clear();
    DicEnmy::Eventdic["stage"] = int64_t(Game() ? Game()->CurrentIndex : 0);
    DicEnmy::Eventdic["style"] = std::string("active");
    SendEvent("s_props_guide");
    ShowGuide();
}

// Lifts the bucket button above the mask so that it stays bright and can be tapped. It notes which
// components it had to add, and CloseGuide removes only those. CloseGuide has to run before the
// next call, since a canvas added here would then count as the button's own.
void Panle_Game::ShowGuide() {
    if (!Btn_Paintbucket) return;
    addedReceiver_ = !Btn_Paintbucket->GetComponent<engine::ui::TouchReceiver>();
    if (addedReceiver_) Btn_Paintbucket->AddComponent<engine::ui::TouchReceiver>();
    liftedCanvas_ = Btn_Paintbucket->GetComponent<engine::ui::Canvas>();
    addedCanvas_ = !liftedCanvas_;
    if (addedCanvas_) liftedCanvas_ = Btn_Paintbucket->AddComponent<engine::ui::Canvas>();
    liftedCanvas_->overrideSorting = true;
    liftedCanvas_->sortingOrder = MinPanelDepth + kLiftAbove;
}

void Panle_Game::CloseProp() {
    // An inactive mask means no guide is open, so callers such as GoBack and ToolButton needn't
    // check first.
    if (!Mask || !Mask->activeSelf()) return;
    Mask->SetActive(false);
    if (auto* canvas = Mask->GetComponent<engine::ui::Canvas>()) canvas->overrideSorting = false;
    if (hand) {
        // The hand's animation loops without end, so it has to be stopped here. The scale is reset
        // afterwards, because a running tween would overwrite it.
        engine::CurrentScheduler().tweens().KillTarget(hand);
        hand->SetLocalScale({1, 1, 1});
        hand->SetActive(false);
    }
    CloseGuide();
}

void Panle_Game::CloseGuide() {
    if (!Btn_Paintbucket) return;
    engine::Scene& scene = engine::Engine::Current().scene();
    // A canvas added for the guide is destroyed, while one the button had before stays and only
    // loses its sorting override.
    if (liftedCanvas_ && addedCanvas_)
        scene.Destroy(liftedCanvas_);
    else if (liftedCanvas_)
        liftedCanvas_->overrideSorting = false;
    if (addedReceiver_)
        if (auto* receiver = Btn_Paintbucket->GetComponent<engine::ui::TouchReceiver>())
            scene.Destroy(receiver);
    // Forgetting the canvas keeps a later call from touching one that has been destroyed.
    liftedCanvas_ = nullptr;
    addedCanvas_ = addedReceiver_ = false;
}

// ---------------------------------------------------------------- desktop

// The keys do what a tap on the bar would: a popup, a guide's mask or a window that takes the
// taps over the bar takes the keys too.
bool Panle_Game::BarUncovered() const {
    // With no bar to measure the answer is no, and the digit keys do nothing.
    auto* bar = ComponentOf<engine::ui::RectTransform>(colorparent);
    if (!bar) return false;
    Vec2 corners[4];
    bar->GetScreenCorners(corners);
    // Corners 0 and 2 lie opposite each other, so their mean is the centre: (100, 20) and (500,
    // 120) give (300, 70). Only this point is tested, and it stands for the whole bar.
    const Vec2 middle = (corners[0] + corners[2]) * 0.5f;
    auto& ui = engine::ui::UiSystem::Of(engine::Engine::Current());
    ui.IsPointOverUi(middle); // lays out this frame's popups first
    const Node* hit = ui.Raycast(middle).node;
    return hit && (hit == colorparent || hit->IsChildOf(colorparent));
}

void Panle_Game::OnUpdate() {
    UpdateScrollHints();
    DesktopInput();
    ReportFreeArea();
}

// A fade with a chevron at each end of the bar behind which a swatch lies, so the player sees
// that the bar scrolls; it goes when the swatches at that end are in view.
void Panle_Game::UpdateScrollHints() {
    auto* viewport =
        colorparent ? ComponentOf<engine::ui::RectTransform>(colorparent->Find("Viewport")) : nullptr;
    // Both start as false, so a missing viewport or a hidden bar also switches the hints off.
    bool left = false, right = false;
    if (viewport && colorparent->activeInHierarchy()) {
        constexpr float kSlack = 4; // screen pixels a swatch may stand out without a hint
        Vec2 v[4];
        viewport->GetScreenCorners(v);
        // Taking the smaller and larger of two opposite corners gives the edges whichever way
        // round the corners come.
        const float minX = std::min(v[0].x, v[2].x), maxX = std::max(v[0].x, v[2].x);
        for (const auto& block : colorBlocks) {
            if (!block->rect || !block->node()->activeSelf()) continue;
            Vec2 c[4];
            block->rect->GetScreenCorners(c);
            // With a viewport from 100 to 900, a swatch starting at 97 is within the slack, while
            // one starting at 95 shows the left hint. On the right, 904 is still within it and 905
            // is not.
            left = left || std::min(c[0].x, c[2].x) < minX - kSlack;
            right = right || std::max(c[0].x, c[2].x) > maxX + kSlack;
        }
    }
    SetActive(moreLeft, left);
    SetActive(moreRight, right);
}

void Panle_Game::DesktopInput() {
    GameManager* game = Game();
    if (!game || game->IsComplet() || !colorparent || !colorparent->activeInHierarchy()) return;
    engine::Input& input = engine::Input::Of(engine::Engine::Current());
    // The order follows the keyboard row: key 1 is slot 0, key 9 is slot 8 and key 0 is slot 9.
    static constexpr engine::KeyCode kDigits[] = {
        engine::KeyCode::Alpha1, engine::KeyCode::Alpha2, engine::KeyCode::Alpha3, engine::KeyCode::Alpha4,
        engine::KeyCode::Alpha5, engine::KeyCode::Alpha6, engine::KeyCode::Alpha7, engine::KeyCode::Alpha8,
        engine::KeyCode::Alpha9, engine::KeyCode::Alpha0};
    // Key presses are looked for first, so the layout and raycast in BarUncovered run only in a
    // frame where a digit went down.
    const bool keys = std::any_of(std::begin(kDigits), std::end(kDigits),
                                  [&](engine::KeyCode key) { return input.GetKeyDown(key); });
    if (keys && BarUncovered())
        for (size_t slot = 0; slot < std::size(kDigits); ++slot)
            if (input.GetKeyDown(kDigits[slot]))
                if (Node* button = ButtonInSlot(slot)) PressColor(button);

    // The swatch under the pointer lights up.
    int over = -1;
    const Vec2 pointer = input.mousePosition();
    // The search doesn't stop at the first hit, so if swatches overlap under the pointer the last
    // one in the list lights up.
    for (size_t i = 0; i < colorBlocks.size(); ++i) {
        const ColorBlock& block = *colorBlocks[i];
        if (block.rect && block.node()->activeInHierarchy() && block.rect->ContainsScreenPoint(pointer))
            over = int(i);
    }
    // The highlight is touched only when the pointer moves to another swatch or off them all.
    if (over == hovered_) return;
    // hovered_ is an index into colorBlocks, with -1 for none. Code that shortens or rebuilds that
    // list has to reset it, or this line would reach past the end or switch off the wrong
    // highlight.
    if (hovered_ >= 0 && colorBlocks[size_t(hovered_)]->hover)
        colorBlocks[size_t(hovered_)]->hover->node()->SetActive(false);
    if (over >= 0 && colorBlocks[size_t(over)]->hover)
        colorBlocks[size_t(over)]->hover->node()->SetActive(true);
    hovered_ = over;
}
