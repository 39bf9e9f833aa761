/*
 * Runs the colouring screen: a row of colour buttons, three tools with count badges, a progress
 * bar, popups and a timed offer. OnInit finds the nodes, subscribes to the GameRespons hub and
 * builds the buttons; hub events then drive the screen, while OnClickCollider routes presses to
 * the controller. ReMoveColor lays the bar out and MoveBlock closes gaps as colours finish, both
 * using a colour's number as its index in colorBlocks. The offer and idle-hint coroutines start in
 * OnAfterShow and stop in OnHide. Delayed selections check alive_ before touching the window.
 */
#include "game/Panle_Game.h"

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
#include "engine/ui/UiTweens.h"
#include "game/DicEnmy.h"
#include "game/EventSender.h"
#include "game/GameManager.h"
#include "game/GameRespons.h"
#include "savedata/DateManager.h"
#include "savedata/Records.h"
#include "services/AppFlyerEvent.h"
#include "sound/SoundManager.h"

using engine::Log;
using engine::Node;
using engine::Vec2;
using engine::Vec3;
using engine::ui::Animator;
using engine::ui::Button;
using engine::ui::Image;
using engine::ui::Text;

namespace {

constexpr engine::Color kInk{0x2E / 255.0f, 0x2A / 255.0f, 0x40 / 255.0f, 1};
constexpr engine::Color kWarm{0xFF / 255.0f, 0xB2 / 255.0f, 0x3F / 255.0f, 1};
constexpr engine::Color kDanger{0xFF / 255.0f, 0x5C / 255.0f, 0x6C / 255.0f, 1};
constexpr float kCellWidth = 172, kCellSpacing = 43;
// One slot is a cell plus its gap, 172 + 43 = 215 units; the bar's width is set in multiples of
// this.
constexpr float kSlotWidth = kCellWidth + kCellSpacing;
constexpr float kSlideLeftSeconds = 0.2f;
constexpr float kSelectAfterLayout = 0.4f, kSelectAfterFinish = 0.2f;
// The guide's mask and the lifted bucket button sort this far above the window's own panel.
constexpr int kMaskAbove = 600, kLiftAbove = 700;

GameManager* Game() {
    return GameManager::InstanceNotAutoCreate();
}

Currency* Wallet() {
    DateManager* data = DateManager::InstanceNotAutoCreate();
    return data ? &data->currency : nullptr;
}

void SetActive(Node* node, bool on) {
    if (node) node->SetActive(on);
}

// The whole text has to parse as an integer equal to 0. "0" and "00" pass, while "", "AD" and "0x"
// fail: the first two do not parse, and the last leaves a character unread.
bool ReadsAsZero(const std::string& text) {
    int value = -1;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value == 0;
}

template <class C>
C* ComponentOf(Node* node) {
    return node ? node->GetComponent<C>() : nullptr;
}

void SetInteractable(Node* node, bool on) {
    if (auto* button = ComponentOf<Button>(node)) button->SetInteractable(on);
}

// The interstitial hook after leaving a model, where the controller has one.
template <class Game>
void PlayInsert(Game& game) {
    if constexpr (requires { game.PlayInsert(); }) game.PlayInsert();
}

} // namespace

// ---------------------------------------------------------------- building

void Panle_Game::OnInit() {
    // Later code treats these members as possibly null and tests them before use, so a template
    // without one of the nodes loses that feature rather than crashing. The paths must match the
    // template's hierarchy exactly.
    ColorButtons = FindNode("Scroll View/Viewport/Content");
    rect = ComponentOf<engine::ui::RectTransform>(ColorButtons);
    grid = ComponentOf<engine::ui::GridLayoutGroup>(ColorButtons);
    colorparent = FindNode("Scroll View");
    prorect = FindNode("Process");
    pro_vuale = FindComponent<Image>("Process/Image");
    text_pro = FindComponent<Text>("Process/Text");
    Btn_Remove = FindNode("Btn_Remove");
    Btn_Replay = FindNode("Btn_RePlay");
    Btn_Paintbucket = FindNode("Btn_Paintbucket");
    text_PaintBucket = FindComponent<Text>("Btn_Paintbucket/Text");
    paint_choiceed = FindNode("Btn_Paintbucket/choiceed");
    bukct_btn_ani = ComponentOf<Animator>(Btn_Paintbucket);
    hand = FindNode("Btn_Paintbucket/hand");
    Btn_Boom = FindNode("Btn_Boom");
    Btn_Boom_ima = ComponentOf<Image>(Btn_Boom);
    text_boom = FindComponent<Text>("Btn_Boom/Text (1)");
    boom_choiceed = FindNode("Btn_Boom/choiceed");
    boom_btn_ani = ComponentOf<Animator>(Btn_Boom);
    Btn_Magnifier = FindNode("Btn_Magnifier");
    Btn_ma_ani = FindComponent<Animator>("Btn_Magnifier/ani");
    text_Magnifier = FindComponent<Text>("Btn_Magnifier/Text (1)");
    Mask = FindNode("Mask");
    Guide_Animation_Panle = FindNode("Guide_Animation_Panle");
    Popup_bucket = FindNode("Popup_bucket");
    Popup_light = FindNode("Popup_light");
    Popup_boom = FindNode("Popup_boom");
    triggerforPopu_bucket = FindNode("Popup_bucket/trigger");
    triggerforPopu_light = FindNode("Popup_light/trigger");
    triggerforPopu_boom = FindNode("Popup_boom/trigger");
    Popup_noad = FindNode("Popup_noad");
    tip = FindNode("tip");
    tip_boom = FindNode("tip_boom");
    Bucket_Ani_bucket = FindNode("Paintbucket_ani");
    Bucket_Ani_magnifier = FindNode("Light_ani");
    Bucket_Ani_boom = FindNode("Boom_ani");
    animator1 = ComponentOf<Animator>(Bucket_Ani_bucket);
    animator2 = ComponentOf<Animator>(Bucket_Ani_magnifier);
    animator3 = ComponentOf<Animator>(Bucket_Ani_boom);
    Bucket_Ani_bucket_btn = ComponentOf<Button>(Bucket_Ani_bucket);
    Bucket_Ani_magnifier_btn = ComponentOf<Button>(Bucket_Ani_magnifier);
    Bucket_Ani_boom_btn = ComponentOf<Button>(Bucket_Ani_boom);
    line1 = FindComponent<Image>("Paintbucket_ani/animation/line");
    line2 = FindComponent<Image>("Light_ani/animation/line");
    line3 = FindComponent<Image>("Boom_ani/animation/line");
    effect = FindNode("FullSceEffect/Image");
    // The shift is relative to the current position, so running it a second time on the same node
    // would lower the bar by another 100 units.
    if (colorparent) colorparent->SetLocalPosition(colorparent->localPosition() + Vec3{0, -100, 0});

    // The grants the popups and the offers promise, from the tuning row.
    const table::gamePropsDefine* tuning = nullptr;
    if (ExcelDataMgr* excel = ExcelDataMgr::InstanceNotAutoCreate()) tuning = excel->GetgameProps();
    // Takes a pointer to member so one lambda can read any int32_t column of the row. Without a
    // row the grant reads as 0, and the labels show "X0" or "+0".
    auto grant = [tuning](int32_t table::gamePropsDefine::*field) { return tuning ? tuning->*field : 0; };
    auto setText = [this](std::string_view path, const std::string& text) {
        if (auto* label = FindComponent<Text>(path)) label->SetText(text);
    };
    setText("Popup_bucket/content_ima/Text",
            "X" + std::to_string(grant(&table::gamePropsDefine::ad_fixed_bucket)));
    setText("Popup_light/content_ima/Text",
            "X" + std::to_string(grant(&table::gamePropsDefine::ad_fixed_magnifier)));
    setText("Popup_boom/content_ima/Text",
            "X" + std::to_string(grant(&table::gamePropsDefine::ad_fixed_boom)));
    setText("Paintbucket_ani/animation/Bucket/Text",
            "+" + std::to_string(grant(&table::gamePropsDefine::ad_probability_bucket)));
    setText("Light_ani/animation/bucket/Mang/Text",
            "+" + std::to_string(grant(&table::gamePropsDefine::ad_probability_magnifier)));
    setText("Boom_ani/animation/bucket/Mang/Text",
            "+" + std::to_string(grant(&table::gamePropsDefine::ad_probability_boom)));
    // Keys are given here rather than in the template, which builds without the language table.
    const std::pair<std::string_view, std::string_view> keys[] = {
        {"tip/Text", "Tap a cell to fill every cell of its number"},
        {"tip_boom/Text", "Tap a spot to paint everything around it"},
        {"Popup_bucket/Title", "Paint bucket"},
        {"Popup_light/Title", "Magnifier"},
        {"Popup_boom/Title", "Bomb"},
        {"Popup_bucket/Watch_bucket/Text", "Watch for free"},
        {"Popup_light/Watch_light/Text", "Watch for free"},
        {"Popup_boom/Watch_boom/Text", "Watch for free"},
        {"Popup_bucket/trigger/Text", "Tool offer: don't show again"},
        {"Popup_light/trigger/Text", "Tool offer: don't show again"},
        {"Popup_boom/trigger/Text", "Tool offer: don't show again"},
        {"Popup_noad/Text", "No video right now. Please try again later."},
        {"Popup_noad/noad_ok/Text", "OK"},
        {"Guide_Animation_Panle/Card/Text",
         "The paint bucket fills every cell of the chosen number at once."},
        {"Guide_Animation_Panle/Btn_Guide_ok/Text", "Got it"},
    };
    // The texts are set as language keys on LocalizationText, not as plain text; a path or
    // component that is absent is skipped.
    for (const auto& [path, key] : keys)
        if (Node* found = node()->Find(path))
            if (auto* label = found->GetComponent<LocalizationText>()) label->SetKeyString(key);

    SetActive(Bucket_Ani_bucket, false);
    SetActive(Bucket_Ani_magnifier, false);
    SetActive(Bucket_Ani_boom, false);
    if (Bucket_Ani_boom_btn) Bucket_Ani_boom_btn->SetInteractable(false);
    SetActive(effect, false);

    AddHandlers();
    // The handlers are already in place here, so any hub event raised during these calls reaches
    // this window.
    if (GameManager* game = Game()) {
        game->ReFlash(0);
        game->ReFlash(1);
        game->ReFlash(2);
    }
    InitColorBtn();
    // Seconds between two turns of the offer loop in Paintbucket_in_IE, which measures its long
    // pause by counting these waits.
    wait = 1;
}

// Each lambda holds a raw this, and the second argument registers the window as owner.
// RemoveHandlers drops the handlers by that owner, slot by slot, so a slot added here must be
// added to its list as well.
void Panle_Game::AddHandlers() {
    GameRespons::SceneFlash.Add([this](int level) { SetClick(level); }, this);
    GameRespons::ReColors.Add([this](const ColorSummary& blocks) { ReMoveColor(blocks); }, this);
    GameRespons::ShotColor.Add(
        [this](int number, bool complete, bool bomb) { MoveBlock(number, complete, bomb); }, this);
    GameRespons::ColouringOver.Add([this] { ColouringOver(); }, this);
    GameRespons::ShowAllPro.Add([this](float p) { ShowAllPro(p); }, this);
    GameRespons::InitPro.Add([this] { InitPro(); }, this);
    GameRespons::UsePaintbucket.Add(
        [this](int tool, const std::string& count) { UsePaintbucket(tool, count); }, this);
    GameRespons::PaintbucketGuide.Add([this] { ShowpPropguide(); }, this);
    GameRespons::PopNoad_gamePanel.Add([this] { ShowNoad(); }, this);
    GameRespons::ShowPro_ani_bucket.Add([this] { ShowPro_ani_bucket(); }, this);
    GameRespons::ShowPro_ani_boom.Add([this] { ShowPro_ani_boom(); }, this);
    GameRespons::ShowPro_ani_magnifier.Add([this] { ShowPro_ani_magnifier(); }, this);
}

void Panle_Game::RemoveHandlers() {
    // The grant animations go too: a handler left behind would call a window that is gone.
    HubSlotBase* slots[] = {&GameRespons::SceneFlash,        &GameRespons::ReColors,
                            &GameRespons::ShotColor,         &GameRespons::ColouringOver,
                            &GameRespons::ShowAllPro,        &GameRespons::InitPro,
                            &GameRespons::UsePaintbucket,    &GameRespons::PaintbucketGuide,
                            &GameRespons::PopNoad_gamePanel, &GameRespons::ShowPro_ani_bucket,
                            &GameRespons::ShowPro_ani_boom,  &GameRespons::ShowPro_ani_magnifier};
    for (HubSlotBase* slot : slots)
        slot->RemoveOwner(this);
}

// Builds up to kBlocks buttons under the content node and stops at the first that fails, so
// colorBlocks may be shorter than kBlocks; that is why later code checks numbers against its size
// and not against the constant.
void Panle_Game::InitColorBtn() {
    if (!ColorButtons) return;
    if (rect) rect->SetSizeDelta({kSlotWidth * kBlocks, 200});
    auto* resources = engine::Engine::Current().Find<engine::Resources>();
    for (int i = 0; i < kBlocks; ++i)
        if (!resources || !resources->Instantiate(kColorButton, ColorButtons)) {
            Log::Error(
                fmt::format("Panle_Game: the colour button template \"{}\" does not build", kColorButton));
            break;
        }
    // Wraps the children in sibling order, so index i in colorBlocks is also sibling index i.
    // ChoiceBlcok depends on this, and the number-to-button lookup does too, so reordering or
    // inserting children would select the wrong colour.
    colorBlocks.clear();
    for (size_t i = 0; i < ColorButtons->ChildCount(); ++i) {
        Node* child = ColorButtons->GetChild(i);
        auto block = std::make_unique<ColorBlock>(child);
        if (block->rect) block->rect->SetSizeDelta({kCellWidth, kCellWidth});
        if (block->button) BindButton(block->button);
        if (block->hover) block->hover->node()->SetActive(false);
        colorBlocks.push_back(std::move(block));
    }
}

// Clears the flag shared with the delayed selections first; a timer that fires after this point
// sees false and returns without using the window.
void Panle_Game::OnDestroyWindow() {
    *alive_ = false;
    RemoveHandlers();
}

// ---------------------------------------------------------------- showing

void Panle_Game::OnBeforeShow(UIWindowContextData* /*data*/) {
    GameManager* game = Game();
    // The progress bar sits lower, at y -238, when the controller has ABStep set; with the flag
    // off or no controller it goes to -126.
    if (auto* r = ComponentOf<engine::ui::RectTransform>(prorect))
        r->SetAnchoredPosition(game && game->ABStep ? Vec2{-4, -238} : Vec2{-4, -126});
    if (game && game->cameraMove) game->cameraMove->SetCamareColor(2);

    // From here the tools return to their idle look, undoing marks, tips and disabled buttons that
    // an earlier showing may have left behind.
    SetActive(Btn_Remove, true);
    SetActive(Guide_Animation_Panle, false);
    SetActive(paint_choiceed, false);
    SetActive(boom_choiceed, false);
    SetInteractable(Btn_Paintbucket, true);
    SetInteractable(Btn_Boom, true);
    if (auto* image = ComponentOf<Image>(Btn_Paintbucket)) image->SetEnabled(true);
    SetActive(tip, false);
    SetActive(tip_boom, false);
    if (bukct_btn_ani) bukct_btn_ani->SetEnabled(false);
    if (boom_btn_ani) boom_btn_ani->SetEnabled(false);
    if (Btn_Magnifier) Btn_Magnifier->SetLocalEulerAngles({0, 0, 0});
    if (Btn_ma_ani) {
        Node* ani = Btn_ma_ani->node();
        ani->SetActive(true);
        SetActive(ani->Find("fly"), false);
        // This part is found by position, not by name, so the order of the animation node's
        // children in the template matters.
        SetActive(ani->GetChild(1), false);
        Btn_ma_ani->Play("New State");
    }

    // A finished model has nothing left to paint, so the tools and the colour bar are hidden.
    // OnAfterShow makes the same test and starts no routine then.
    const bool finished = game && game->IsComplet();
    for (Node* node : {Btn_Paintbucket, Btn_Magnifier, Btn_Boom, colorparent})
        SetActive(node, !finished);
    if (finished) HideOffers();
    // Re-arms the early offer, which Paintbucket_in_IE makes at most once per showing when
    // progress passes one half.
    isbofang = false;
}

void Panle_Game::OnAfterShow(UIWindowContextData* /*data*/) {
    GameManager* game = Game();
    if (game && game->IsComplet()) return;
    // Stopping first keeps a repeated show from leaving two offer loops and two idle loops running
    // side by side.
    StopRoutines();
    offerRoutine_ = StartRoutine(Paintbucket_in_IE());
    HideOffers();
    idleRoutine_ = StartRoutine(ShotColor());
}

void Panle_Game::OnHide(UIWindowContextData* /*data*/) {
    for (auto& block : colorBlocks)
        if (Node* n = block->node()) n->SetLocalScale({0.7f, 0.7f, 1});
    StopRoutines();
    if (Btn_ma_ani) Btn_ma_ani->node()->SetActive(false);
}

// Both loops run forever and never clear their own running flags, so the flags have to be cleared
// here together with the handles.
void Panle_Game::StopRoutines() {
    StopRoutine(offerRoutine_);
    StopRoutine(idleRoutine_);
    offerRoutine_ = {};
    idleRoutine_ = {};
    offerRunning_ = idleRunning_ = false;
}

bool Panle_Game::OfferRunning() const {
    return offerRunning_;
}
bool Panle_Game::IdleRunning() const {
    return idleRunning_;
}

// ---------------------------------------------------------------- the colour bar

void Panle_Game::LogOutOfRange(int number) {
    // The insertion succeeds just once per number, so a number that keeps coming back is logged a
    // single time by this window.
    if (reportedNumbers_.insert(number).second)
        Log::Warning(fmt::format("Panle_Game: colour number {} is outside the bar's 0..{}; it has no button",
                                 number, kBlocks - 1));
}

// The value of the HSV model: the largest channel scaled to 0..1. For (51, 102, 204) that is 204 /
// 255 = 0.8.
float Panle_Game::ValueOf(engine::Color32 c) {
    return float(std::max({c.r, c.g, c.b})) / 255.0f;
}

// Rebuilds the bar from a colour summary, whose counts hold the number at [0], the total at [1]
// and the painted cells at [2]. Numbers choose the button, while i chooses the slot and advances
// just for unfinished colours. With numbers 3, 0 and 2, where 2 is finished, button 0 takes slot 0
// and button 3 takes slot 1.
void Panle_Game::ReMoveColor(const ColorSummary& blocks) {
    // Hides all buttons first, so one whose number is missing from the new summary does not stay
    // on the bar.
    for (auto& block : colorBlocks)
        SetActive(block->node(), false);
    colors = blocks.entries();
    // Ordering by number makes the slots run upwards from left to right, and makes go_tocolor the
    // lowest unfinished number.
    std::stable_sort(colors.begin(), colors.end(),
                     [](const auto& a, const auto& b) { return (*a.second)[0] < (*b.second)[0]; });
    go_tocolor = nullptr;
    int i = 0;
    for (const auto& [colour, counts] : colors) {
        const int number = (*counts)[0];
        if (number < 0 || number >= int(colorBlocks.size())) {
            LogOutOfRange(number);
            continue;
        }
        ColorBlock& block = *colorBlocks[size_t(number)];
        block.nowCount = (*counts)[2];
        block.count = (*counts)[1];
        block.Setprogress();
        // The counts are stored before this test, so a finished colour still has its state; it
        // just gets no slot and stays hidden.
        if (block.IsFinished()) continue;
        Node* node = block.node();
        node->SetActive(true);
        if (block.box) block.box->color = engine::Color(colour);
        if (block.text) block.text->SetText(std::to_string(number));
        if (!go_tocolor) go_tocolor = node;
        block.MoveTO(i);
        // Hue and saturation are kept for the look's sake only; the label reads by value.
        const float maxc = float(std::max({colour.r, colour.g, colour.b}));
        const float minc = float(std::min({colour.r, colour.g, colour.b}));
        V = ValueOf(colour);
        S = maxc > 0 ? (maxc - minc) / maxc : 0;
        H = 0;
        // Dark ink goes on light swatches and white on dark ones. The limit falls between channel
        // values 127 (0.498, white label) and 128 (0.502, ink label).
        if (block.text) block.text->color = V > 0.5f ? kInk : engine::Color::White();
        ++i;
    }
    // The width holds one slot more than the buttons shown: five buttons give 6 * 215 = 1290
    // units. MoveBlock follows the same rule.
    if (rect) rect->SetSizeDelta({kSlotWidth * float(i + 1), kCellWidth});
    // From here the buttons are placed by their own anchored positions. An enabled layout group
    // would put them back into its grid on its next pass and undo the slides of MoveBlock.
    if (grid) grid->SetEnabled(false);
}

// Makes the buttons pressable and then selects the first unfinished colour after 0.4 seconds. The
// level argument plays no part.
void Panle_Game::SetClick(int /*level*/) {
    for (auto& block : colorBlocks)
        if (block->button) block->button->SetInteractable(true);
    SelectLater(kSelectAfterLayout, true);
}

// Selects a colour after a delay. The target is read when the timer fires, not when it is set, so
// a bar rebuilt in the meantime supplies its new first button. A null target selects nothing.
void Panle_Game::SelectLater(float seconds, bool fromSetClick) {
    std::weak_ptr<bool> alive = alive_;
    ++pendingSelections_;
    DelayedActionRunner::Instance()->DelayedAction(seconds, [this, alive, fromSetClick] {
        // Guards both cases: the lock fails when the window object is gone, and the flag is false
        // once OnDestroyWindow has run. Nothing in the window may be touched before this test, the
        // pending counter included.
        auto on = alive.lock();
        if (!on || !*on) return;
        --pendingSelections_;
        Node* target = fromSetClick ? go_tocolor : go;
        if (target) SelectColor(target);
    });
}

// The controller gets the number as the label's text, so a label must hold the bare number that
// ReMoveColor wrote. A node that is not a colour button, or a missing controller, leaves the
// selection as it was.
void Panle_Game::SelectColor(Node* button) {
    ColorBlock* block = BlockOf(button);
    GameManager* game = Game();
    if (!block || !game) return;
    if (block->text) game->CurrentNumber = block->text->text();
    game->ShowCurrentColorforSelect();
    ChoiceBlcok(button);
}

// Unmarks all the buttons before marking one, so no more than one is chosen. The sibling index
// kept in k doubles as the index in colorBlocks, and SelectedNumber reads it later.
void Panle_Game::ChoiceBlcok(Node* node) {
    if (!node) return;
    k = node->GetSiblingIndex();
    for (auto& block : colorBlocks)
        block->SetChosen(false);
    if (k >= 0 && k < int(colorBlocks.size())) colorBlocks[size_t(k)]->SetChosen(true);
}

ColorBlock* Panle_Game::BlockOf(const Node* button) const {
    for (const auto& block : colorBlocks)
        if (block->node() == button) return block.get();
    return nullptr;
}

// Counts one more painted cell of a colour. Until the colour is finished only its progress
// changes; then its button is hidden, the bar narrows, the later buttons move left and the next
// colour is picked. With 0, 2 and 3 showing, finishing 2 leaves two buttons, a width of 3 * 215 =
// 645, and 0 as the next selection.
void Panle_Game::MoveBlock(int number, bool levelComplete, bool bomb) {
    if (number < 0 || number >= int(colorBlocks.size())) {
        LogOutOfRange(number);
        return;
    }
    ColorBlock& block = *colorBlocks[size_t(number)];
    block.nowCount += 1;
    block.Setprogress();
    countHie = 1;
    if (!block.IsFinished()) return;

    engine::Tweens& tweens = engine::CurrentScheduler().tweens();
    if (block.rect) {
        tweens.KillTarget(block.node(), true);
        block.rect->SetAnchoredPosition(block.rect->anchoredPosition() + offect);
    }
    SetActive(block.node(), false);
    // countHie started at 1 above, so the sum is the visible buttons plus the one spare slot that
    // ReMoveColor also adds.
    for (const auto& other : colorBlocks)
        if (other->node() && other->node()->activeSelf()) ++countHie;
    if (rect) rect->SetSizeDelta({kSlotWidth * float(countHie), rect->sizeDelta().y});
    // Buttons with a higher number stand to the right, so these are the ones that close the gap.
    // Hidden ones are shifted as well, which does not show.
    for (size_t i = size_t(number) + 1; i < colorBlocks.size(); ++i) {
        ColorBlock& later = *colorBlocks[i];
        if (!later.rect) continue;
        // Any running tween on the button is killed before its position is read, because the next
        // target is worked out from that position and an old slide would fight the new one.
        tweens.KillTarget(later.node(), true);
        const Vec2 to = later.rect->anchoredPosition() - later.vector2;
        // With a bomb the button jumps straight to its place, leaving no slide in progress when
        // the next colour finishes.
        if (bomb)
            later.rect->SetAnchoredPosition(to);
        else
            engine::ui::DOAnchorPos(later.rect, to, kSlideLeftSeconds).SetEase(engine::Ease::OutQuad);
    }
    // Picks the first active button in number order, or null when none is left. A callback from
    // SelectLater reads go later, so a further finish before the timer fires replaces the target.
    go = nullptr;
    for (const auto& other : colorBlocks)
        if (other->node() && other->node()->activeSelf()) {
            go = other->node();
            break;
        }
    // The last colour of a level schedules no selection, since there is nothing left to choose.
    if (!levelComplete) SelectLater(kSelectAfterFinish, false);
}

void Panle_Game::ColouringOver() {
    for (auto& block : colorBlocks)
        block->SetChosen(false);
}

// Lists the visible numbers from left to right by their current x, so during a slide it reflects
// where the buttons are at that moment. Equal x values fall back to the lower number, as pairs
// compare their second member next.
std::vector<int> Panle_Game::BarNumbers() const {
    std::vector<std::pair<float, int>> shown;
    for (size_t i = 0; i < colorBlocks.size(); ++i) {
        const ColorBlock& block = *colorBlocks[i];
        if (block.node() && block.node()->activeSelf() && block.rect)
            shown.emplace_back(block.rect->anchoredPosition().x, int(i));
    }
    std::stable_sort(shown.begin(), shown.end());
    std::vector<int> out;
    for (const auto& [x, number] : shown)
        out.push_back(number);
    return out;
}

// A slot counts visible buttons from the left, starting at 0. With 0, 3 and 5 on the bar, slot 1
// is the button of 3, and slot 3 gives null.
Node* Panle_Game::ButtonInSlot(size_t slot) const {
    std::vector<int> bar = BarNumbers();
    return slot < bar.size() ? colorBlocks[size_t(bar[slot])]->node() : nullptr;
}

// k is kept after its button is hidden or unmarked, so it counts just while the button is active
// and its frame is showing; otherwise the result is -1.
int Panle_Game::SelectedNumber() const {
    if (k < 0 || k >= int(colorBlocks.size())) return -1;
    const ColorBlock& block = *colorBlocks[size_t(k)];
    const bool framed = block.bg && block.bg->node()->activeSelf();
    return framed && block.node()->activeSelf() ? k : -1;
}

// Goes through the button's own Click instead of calling SelectColor, so a key press takes the
// same route as a press on the button.
void Panle_Game::PressColor(Node* button) {
    if (ColorBlock* block = BlockOf(button); block && block->button) block->button->Click();
}

// ---------------------------------------------------------------- progress and tools

std::string Panle_Game::PercentText(float p) {
    // In float, as the bar has always computed it: 0.29 shows 29%, not 28.9%.
    const float scaled = std::floor(p * 1000.0f);
    // The value is already floored to tenths of a percent, so 0.9999 becomes 999 and shows
    // "99.9%"; the bar does not read 100% before the work is done.
    const long tenths = std::lround(scaled);
    // A zero tenth is dropped: 500 gives "50%", while 456 gives "45.6%".
    if (tenths % 10 == 0) return fmt::format("{}%", tenths / 10);
    // Integer division loses the sign between -9 and -1: -5 / 10 is 0, so the minus is added by
    // hand to give "-0.5%".
    return fmt::format("{}{}.{}%", tenths < 0 && tenths > -10 ? "-" : "", tenths / 10,
                       std::labs(tenths % 10));
}

// Shows the progress as text and as a filled bar, and swaps Btn_Remove for Btn_Replay at 1 or
// more. The text is made before p is capped, the fill after. The stored pro is what the offer loop
// compares with one half.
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

// Shows a tool's remaining count, or "AD" in white on the danger colour when it reads as zero.
// ToolButton compares the label with that same "AD" to learn whether uses remain, so the two
// strings must change together.
void Panle_Game::SetBadge(Text* text, const std::string& count) {
    if (!text) return;
    const bool ad = ReadsAsZero(count);
    text->SetText(ad ? "AD" : count);
    text->color = ad ? engine::Color::White() : kInk;
    if (Node* parent = text->node()->parent())
        if (auto* badge = ComponentOf<Image>(parent->Find("badge"))) badge->color = ad ? kDanger : kWarm;
}

// Takes a tool's new count and ends its selected look. The codes are 0 for the bucket, 1 for the
// magnifier and 2 for the bomb, the same as in ToolButton; another value just hides the tips.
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
        if (auto* image = ComponentOf<Image>(Btn_Paintbucket)) image->SetEnabled(true);
    }
}

// Undoes the look that ToolButton(0) sets, then tells the controller to drop the tool. It is also
// called when another tool is pressed, so that the bucket does not stay selected beside it.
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

void Panle_Game::ShowPopup(Node* popup) {
    if (!popup) return;
    popup->SetActive(true);
    // The box starts ticked each time it shows.
    if (Node* trigger = popup->Find("trigger")) SetActive(trigger->Find("gou"), true);
    if (SoundManager* sound = SoundManager::InstanceNotAutoCreate()) sound->PlaySound2D("popup_open");
}

// Stores the opposite of the tick: a ticked box sets Popup_Panle to false, and ToolButton then
// stops opening the popups. A missing "gou" node counts as unticked. The wallet is written out
// straight away through SetCurrencyDate.
void Panle_Game::ResetTrigger(Node* trigger) {
    Currency* wallet = Wallet();
    if (!trigger || !wallet) return;
    Node* tick = trigger->Find("gou");
    wallet->Popup_Panle = !(tick && tick->activeSelf());
    if (DateManager* data = DateManager::InstanceNotAutoCreate()) data->SetCurrencyDate();
}

void Panle_Game::HidePopup(Node* popup, Node* trigger) {
    SetActive(popup, false);
    ResetTrigger(trigger);
}

// Handles a press on a tool. With an "AD" badge and popups switched on it opens the tool's popup
// and returns without using the tool; for the bucket GetProp must also be true. With "AD" and
// popups off it still calls the controller, but leaves out the selected look.
void Panle_Game::ToolButton(int tool) {
    GameManager* game = Game();
    if (!game) return;
    Text* label = tool == 0 ? text_PaintBucket : tool == 1 ? text_Magnifier : text_boom;
    const bool ad = label && label->text() == "AD";
    Currency* wallet = Wallet();
    const bool popups = wallet && wallet->Popup_Panle;
    if (ad && popups && (tool != 0 || game->GetProp())) {
        ShowPopup(tool == 0 ? Popup_bucket : tool == 1 ? Popup_light : Popup_boom);
        // popups is true just when the wallet exists, so the pointer needs no test of its own
        // here.
        wallet->first_Watch_Popup = false;
        // Cancels the tools other than the one pressed: the bucket press cancels the bomb, the
        // bomb press cancels the bucket, and the magnifier press cancels both.
        if (tool != 2) CancelBoom();
        if (tool != 0) CancelBucket();
        return;
    }
    if (tool == 0) {
        if (!ad) {
            SetActive(paint_choiceed, true);
            if (auto* image = ComponentOf<Image>(Btn_Paintbucket)) image->SetEnabled(false);
            SetActive(tip, true);
        }
        // A false result from the controller brings up the guide panel, which Btn_Guide_ok closes
        // again.
        if (!game->UsePaintbucket()) SetActive(Guide_Animation_Panle, true);
        // Pressing the bucket is what the paint-bucket guide waits for, so its mask, hand and
        // lifted button are taken down here. It does nothing when the mask is not up.
        CloseProp();
        CancelBoom();
    } else if (tool == 2) {
        if (!ad) {
            SetActive(boom_choiceed, true);
            // The bomb button stays disabled while the bomb is selected; UsePaintbucket for tool 2
            // or CancelBoom enables it again.
            SetInteractable(Btn_Boom, false);
            SetActive(tip_boom, true);
        }
        CancelBucket();
        game->UseBoom();
    } else {
        // Restarts the idle count, so the hint does not point at the magnifier just after the
        // player has used it.
        time = 0;
        if (Btn_ma_ani && Btn_ma_ani->IsInState("New State 0")) Btn_ma_ani->SetTrigger("return");
        game->GetAllNumber_Magnifier();
        CancelBucket();
        CancelBoom();
    }
}

void Panle_Game::ShowNoad() {
    SetActive(Popup_noad, true);
}

void Panle_Game::ShowPro_ani_bucket() {
    // OnBeforeShow switches this animator off, so it has to be enabled before Play.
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

// Sends the shared DicEnmy::Eventdic as the event's parameters, so the caller must fill it before
// calling. Without a controller or sender the event is just logged.
void Panle_Game::SendEvent(const std::string& name) {
    GameManager* game = Game();
    if (game && game->Event_sDK)
        game->Event_sDK->SendEvent(name, DicEnmy::Eventdic);
    else
        Log::Info("analytics event " + name + " (no sender)");
}

// Finds the action from the pressed node's name, or from its tag for colour buttons, so renaming a
// node in the template cuts it off from its action.
void Panle_Game::OnClickCollider(Node* button) {
    if (!button) return;
    GameManager* game = Game();
    const std::string& name = button->name();
    if (name != "Btn_Magnifier") PlayButtonSound();
    // Both flags are false without a controller, so the branches that test them also rule out a
    // null game.
    const bool free = game && game->IsUseprop();
    const bool laidOut = game && game->FlashSceneing;

    if (name == "Pop_close") {
        HidePopup(Popup_bucket, triggerforPopu_bucket);
        HidePopup(Popup_light, triggerforPopu_light);
        HidePopup(Popup_boom, triggerforPopu_boom);
    } else if (name == "noad_close" || name == "noad_ok") {
        SetActive(Popup_noad, false);
    } else if (button->CompareTag("UI_Color")) {
        if (free) SelectColor(button);
    } else if (name == "Btn_Remove" || name == "Btn_Return") {
        // The camera's flag is true while it is not flying to a magnifier target.
        const bool still = game && game->cameraMove && game->cameraMove->isMoveing_Magnifier;
        // Past this line game is known to be set, which lets PlayInsert below take it by
        // reference.
        if (!free || !still) return;
        if (name == "Btn_Remove") {
            GameRespons::Btb_Remove.Raise();
        } else {
            Hide();
            GameRespons::Btn_Return.Raise(0);
            PlayInsert(*game);
        }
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
        TakeOffer();
    } else if (name == "Watch_light" || name == "Watch_bucket" || name == "Watch_boom") {
        // The popup is closed and its tick saved before the tool is used. The controller is then
        // called directly, because ToolButton could see the "AD" badge and open the popup again.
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

// ---------------------------------------------------------------- the moving offer

void Panle_Game::HideOffers() {
    SetActive(Bucket_Ani_bucket, false);
    SetActive(Bucket_Ani_magnifier, false);
    SetActive(Bucket_Ani_boom, false);
}

void Panle_Game::SetAni_Paintbucket() {
    // The buttons start out dead; RunOffer enables the chosen one once its fill has passed the
    // threshold.
    for (Button* b : {Bucket_Ani_bucket_btn, Bucket_Ani_magnifier_btn, Bucket_Ani_boom_btn})
        if (b) b->SetInteractable(false);
    const float r = engine::Engine::Current().random().Value();
    State = r < 0.4f ? 0 : r <= 0.6f ? 1 : 2;
    Node* shown = State == 0 ? Bucket_Ani_bucket : State == 1 ? Bucket_Ani_magnifier : Bucket_Ani_boom;
    for (Node* offer : {Bucket_Ani_bucket, Bucket_Ani_magnifier, Bucket_Ani_boom})
        SetActive(offer, offer == shown);
    Animator* animator = State == 0 ? animator1 : State == 1 ? animator2 : animator3;
    if (animator) {
        // Clears an "out" trigger left over from an earlier offer before the entrance is played.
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

// Shows one offer while its line fills over about ten seconds. The button becomes pressable once
// the fill passes the threshold: 0.08 is about 0.8 seconds in, 0.05 about half a second.
engine::Routine Panle_Game::RunOffer(float threshold) {
    SetAni_Paintbucket();
    if (line) line->SetFillAmount(0);
    float fill = 0;
    // The frame time at the start paces the whole fill, as a fixed step.
    const float d = std::max(engine::Engine::Current().time().deltaTime, 1.0f / 240);
    // d is at least 1/240, so elapsed grows and the loop ends even if the starting frame's time
    // was 0. At d = 0.02 it takes about 500 steps, each adding 0.002 to the fill.
    for (float elapsed = 0; elapsed <= 10; elapsed += d) {
        if (fill > threshold && button_ani) button_ani->SetInteractable(true);
        fill += d / 10;
        if (line) line->SetFillAmount(fill);
        co_await engine::WaitForSeconds{d};
    }
    Animator* animator = State == 0 ? animator1 : State == 1 ? animator2 : animator3;
    if (animator) animator->SetTrigger("out");
}

engine::Routine Panle_Game::Paintbucket_in_IE() {
    // Loops until stopped, counting its waits in n. An offer comes early, once per showing, when
    // progress is above one half; otherwise it comes when n reaches 100. With wait at 1 that is 99
    // counted waits after the opening one, so about 100 seconds. Each offer sets the count back to
    // 1.
    offerRunning_ = true;
    int n = 1;
    co_await engine::WaitForSeconds{wait};
    for (;;) {
        if (n < 100 && pro > 0.5f && !isbofang) {
            isbofang = true;
            co_await RunOffer(0.08f);
            n = 1;
            co_await engine::WaitForSeconds{wait};
        } else if (n < 100) {
            ++n;
            co_await engine::WaitForSeconds{wait};
        } else {
            co_await RunOffer(0.05f);
            // Leaves time for the "out" animation that RunOffer has just triggered before the
            // nodes are hidden.
            co_await engine::WaitForSeconds{1.25f};
            HideOffers();
            n = 1;
            co_await engine::WaitForSeconds{wait};
        }
    }
}

// Accepts the current offer. The old loop is stopped first and a new one started afterwards, so
// the wait for the next offer begins again from the start. State still names the accepted tool,
// since just a new offer changes it.
void Panle_Game::TakeOffer() {
    StopRoutine(offerRoutine_);
    Animator* animator = State == 0 ? animator1 : State == 1 ? animator2 : animator3;
    if (animator) animator->SetTrigger("out");
    Button* button = State == 0   ? Bucket_Ani_bucket_btn
                     : State == 1 ? Bucket_Ani_magnifier_btn
                                  : Bucket_Ani_boom_btn;
    // Disabled at once, so that a second press during the exit animation does not claim the same
    // offer again.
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
    idleRunning_ = true;
    // Adds up frame time while the player is not colouring and plays the magnifier hint at
    // kIdleSeconds. Clearing time afterwards makes the hint repeat at that interval; isShotColor
    // holds the count at zero, and without a controller the count simply runs.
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
        co_await engine::NextFrame{};
    }
}

// ---------------------------------------------------------------- paint-bucket guide

void Panle_Game::ShowpPropguide() {
    if (Mask) {
        Mask->SetActive(true);
        if (auto* canvas = Mask->GetComponent<engine::ui::Canvas>()) {
            canvas->overrideSorting = true;
            // The mask sorts 600 above the window's panel and the bucket button, lifted in
            // ShowGuide, 700 above it. For a MinPanelDepth of 100 that is 700 and 800, so the
            // button stays in front of the mask.
            canvas->sortingOrder = MinPanelDepth + kMaskAbove;
        }
    }
    if (hand) {
        hand->SetActive(true);
        // Ends a pulse that is still running and restores the scale; otherwise a second call would
        // stack endless tweens and start from a half-grown hand.
        engine::CurrentScheduler().tweens().KillTarget(hand);
        hand->SetLocalScale({1, 1, 1});
        engine::DOScale(hand, {1.5f, 1.5f, 1}, 0.5f).SetLoops(-1, engine::LoopType::Yoyo);
    }
    // The dictionary is shared between events, so it is emptied first to keep another event's
    // fields out of this one.
    DicEnmy::Eventdic.clear();
    DicEnmy::Eventdic["stage"] = int64_t(Game() ? Game()->CurrentIndex : 0);
    DicEnmy::Eventdic["style"] = std::string("active");
    SendEvent("s_props_guide");
    ShowGuide();
}

// Lifts the bucket button above the mask with a canvas of its own. The two added flags record
// which components were created here, so that CloseGuide removes those and leaves the ones the
// template supplied.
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
    // The mask's active state marks the guide as open, which lets ToolButton call this on any
    // bucket press.
    if (!Mask || !Mask->activeSelf()) return;
    Mask->SetActive(false);
    if (auto* canvas = Mask->GetComponent<engine::ui::Canvas>()) canvas->overrideSorting = false;
    if (hand) {
        // The pulse loops without end, so it has to be killed before the scale is reset, or it
        // would go on changing it.
        engine::CurrentScheduler().tweens().KillTarget(hand);
        hand->SetLocalScale({1, 1, 1});
        hand->SetActive(false);
    }
    CloseGuide();
}

// Undoes ShowGuide: a canvas or receiver added there is destroyed, while a canvas that already
// existed just loses its sorting override. Pointer and flags are cleared at the end, so a repeated
// call changes nothing.
void Panle_Game::CloseGuide() {
    if (!Btn_Paintbucket) return;
    engine::Scene& scene = engine::Engine::Current().scene();
    if (liftedCanvas_ && addedCanvas_)
        scene.Destroy(liftedCanvas_);
    else if (liftedCanvas_)
        liftedCanvas_->overrideSorting = false;
    if (addedReceiver_)
        if (auto* receiver = Btn_Paintbucket->GetComponent<engine::ui::TouchReceiver>())
            scene.Destroy(receiver);
    liftedCanvas_ = nullptr;
    addedCanvas_ = addedReceiver_ = false;
}

// ---------------------------------------------------------------- desktop

void Panle_Game::OnUpdate() {
    DesktopInput();
}

void Panle_Game::DesktopInput() {
    GameManager* game = Game();
    // Keys and hover work just while the colour bar is visible and the model unfinished.
    if (!game || game->IsComplet() || !colorparent || !colorparent->activeInHierarchy()) return;
    engine::Input& input = engine::Input::Of(engine::Engine::Current());
    // Listed in keyboard order, so 1 stands for slot 0 and 0 for slot 9. The slot is a place on
    // the bar, not a colour number: with 2, 5 and 7 showing, key 2 presses the button of 5.
    static constexpr engine::KeyCode kDigits[] = {
        engine::KeyCode::Alpha1, engine::KeyCode::Alpha2, engine::KeyCode::Alpha3, engine::KeyCode::Alpha4,
        engine::KeyCode::Alpha5, engine::KeyCode::Alpha6, engine::KeyCode::Alpha7, engine::KeyCode::Alpha8,
        engine::KeyCode::Alpha9, engine::KeyCode::Alpha0};
    for (size_t slot = 0; slot < std::size(kDigits); ++slot)
        if (input.GetKeyDown(kDigits[slot]))
            if (Node* button = ButtonInSlot(slot)) PressColor(button);

    // The swatch under the pointer lights up.
    int over = -1;
    const Vec2 pointer = input.mousePosition();
    for (size_t i = 0; i < colorBlocks.size(); ++i) {
        const ColorBlock& block = *colorBlocks[i];
        // The search runs on after a hit, so where rectangles overlap the button with the highest
        // number wins.
        if (block.rect && block.node()->activeInHierarchy() && block.rect->ContainsScreenPoint(pointer))
            over = int(i);
    }
    // hovered_ remembers the lit swatch, so the nodes are switched just when the pointer moves
    // onto another button or off the bar; -1 stands for none.
    if (over == hovered_) return;
    if (hovered_ >= 0 && colorBlocks[size_t(hovered_)]->hover)
        colorBlocks[size_t(hovered_)]->hover->node()->SetActive(false);
    if (over >= 0 && colorBlocks[size_t(over)]->hover)
        colorBlocks[size_t(over)]->hover->node()->SetActive(true);
    hovered_ = over;
}
