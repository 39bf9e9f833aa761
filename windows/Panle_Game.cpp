// Panle_Game: building the window, showing and hiding it, and the colour bar.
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

// ---------------------------------------------------------------- building

void Panle_Game::OnInit() {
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
    moreLeft = FindNode("Scroll View/MoreLeft");
    moreRight = FindNode("Scroll View/MoreRight");
    // The shift is relative to the template's own position, so it may run only once per built
    // window; a second run would move the bar by another 100 units.
    if (colorparent) colorparent->SetLocalPosition(colorparent->localPosition() + Vec3{0, -100, 0});

    // The grants the popups and the offers promise, from the tuning row.
    const table::gamePropsDefine* tuning = nullptr;
    if (ExcelDataMgr* excel = ExcelDataMgr::InstanceNotAutoCreate()) tuning = excel->GetgameProps();
    // Reads one grant through a member pointer. Without the table manager or its row the count
    // falls back to 0, so the labels read ×0 or +0.
    auto grant = [tuning](int32_t table::gamePropsDefine::*field) { return tuning ? tuning->*field : 0; };
    auto setText = [this](std::string_view path, const std::string& text) {
        if (auto* label = FindComponent<Text>(path)) label->SetText(text);
    };
    // The popups show the ad_fixed grants with ×, the moving offers the ad_probability grants with
    // +. The texts are set once here, so a later change in the tuning row does not reach a window
    // already built.
    setText("Popup_bucket/content_ima/Text",
            "×" + std::to_string(grant(&table::gamePropsDefine::ad_fixed_bucket)));
    setText("Popup_light/content_ima/Text",
            "×" + std::to_string(grant(&table::gamePropsDefine::ad_fixed_magnifier)));
    setText("Popup_boom/content_ima/Text",
            "×" + std::to_string(grant(&table::gamePropsDefine::ad_fixed_boom)));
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
    // None of these paths is listed in UINodePaths, so the search starts from the window's own
    // node. A path that is not found, or has no LocalizationText, is skipped without a message.
    for (const auto& [path, key] : keys)
        if (Node* found = node()->Find(path))
            if (auto* label = found->GetComponent<LocalizationText>()) label->SetKeyString(key);

    SetActive(Bucket_Ani_bucket, false);
    SetActive(Bucket_Ani_magnifier, false);
    SetActive(Bucket_Ani_boom, false);
    // Of the three offer buttons only this one is disabled here; the other two keep the setting
    // the template gives them.
    if (Bucket_Ani_boom_btn) Bucket_Ani_boom_btn->SetInteractable(false);
    SetActive(effect, false);

    AddHandlers();
    if (GameManager* game = Game()) {
        game->ReFlash(0);
        game->ReFlash(1);
        game->ReFlash(2);
    }
    InitColorBtn();
    wait = 1;
}

// Each handler captures this window by raw pointer and is registered with it as owner, the key
// RemoveHandlers uses to take it off. A slot added here must be added to the list there too.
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

// Builds the bar's buttons and wraps each in a ColorBlock. A block's index in colorBlocks is its
// node's child index, and the rest of the class uses it as the colour number, so Content must hold
// nothing ahead of the buttons and its children must never be reordered.
void Panle_Game::InitColorBtn() {
    if (!ColorButtons) return;
    if (rect) rect->SetSizeDelta({kSlotWidth * kBlocks, 200});
    auto* resources = engine::Engine::Current().Find<engine::Resources>();
    for (int i = 0; i < kBlocks; ++i)
        if (!resources || !resources->Instantiate(kColorButton, ColorButtons)) {
            Log::Error(
                fmt::format("Panle_Game: the colour button template \"{}\" does not build", kColorButton));
            // One failure ends the loop, so a broken template is logged once and not twenty times.
            // The bar goes on with the buttons built so far, and higher numbers then fail the
            // range checks against colorBlocks.size().
            break;
        }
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

// The shared flag is cleared first: a selection still queued in DelayedActionRunner sees it and
// returns without touching the window.
void Panle_Game::OnDestroyWindow() {
    *alive_ = false;
    RemoveHandlers();
}

// ---------------------------------------------------------------- showing

void Panle_Game::OnBeforeShow(UIWindowContextData* /*data*/) {
    GameManager* game = Game();
    // With ABStep on, the progress bar sits at y -238 instead of -126, a shift of 112 units. No
    // game manager counts as ABStep off.
    if (auto* r = ComponentOf<engine::ui::RectTransform>(prorect))
        r->SetAnchoredPosition(game && game->ABStep ? Vec2{-4, -238} : Vec2{-4, -126});
    if (game && game->cameraMove) game->cameraMove->SetCamareColor(2);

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
        // OnHide switches this node off, so each showing turns it on again before its state is
        // played.
        ani->SetActive(true);
        SetActive(ani->Find("fly"), false);
        // Picked by position, so changing the order of the children under ani in the template
        // would hide a different node.
        SetActive(ani->GetChild(1), false);
        Btn_ma_ani->Play("New State");
    }

    const bool finished = game && game->IsComplet();
    for (Node* node : {Btn_Paintbucket, Btn_Magnifier, Btn_Boom, colorparent})
        SetActive(node, !finished);
    // OnAfterShow returns early for a finished model and never reaches its own HideOffers call, so
    // the offers are hidden here.
    if (finished) HideOffers();
    isbofang = false;
}

void Panle_Game::OnAfterShow(UIWindowContextData* /*data*/) {
    GameManager* game = Game();
    if (game && game->IsComplet()) return;
    // The starts below overwrite the stored handles. Routines from an earlier showing have to be
    // stopped while the handles still point to them, or two copies could run side by side.
    StopRoutines();
    // The moving offer is a video offer: none runs when this run has no videos.
    if (AdMgr::OffersVideos()) offerRoutine_ = StartRoutine(Paintbucket_in_IE());
    HideOffers();
    idleRoutine_ = StartRoutine(ShotColor());
}

// Stops the offer and the idle hint so that neither goes on behind a hidden window. Selections
// already queued are not cancelled; they depend only on the window still existing.
void Panle_Game::OnHide(UIWindowContextData* /*data*/) {
    for (auto& block : colorBlocks)
        if (Node* n = block->node()) n->SetLocalScale({0.7f, 0.7f, 1});
    StopRoutines();
    if (Btn_ma_ani) Btn_ma_ani->node()->SetActive(false);
}

void Panle_Game::StopRoutines() {
    StopRoutine(offerRoutine_);
    StopRoutine(idleRoutine_);
    offerRoutine_ = {};
    idleRoutine_ = {};
    // A stopped routine does not run on to its own end, so the flags are cleared here together
    // with the handles.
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
    // insert reports true only for a number not yet in the set. Colour 25, met again on each
    // rebuild of the bar and each painted cell, is therefore logged once per window object.
    if (reportedNumbers_.insert(number).second)
        Log::Warning(fmt::format("Panle_Game: colour number {} is outside the bar's 0..{}; it has no button",
                                 number, kBlocks - 1));
}

float Panle_Game::ValueOf(engine::Color32 c) {
    // The largest channel decides: {51, 102, 204} gives 204 / 255 = 0.8.
    return float(std::max({c.r, c.g, c.b})) / 255.0f;
}

// Rebuilds the bar for the presented level. Every button is hidden, then the colours are walked in
// number order and the unfinished ones take consecutive slots from 0. With numbers 1, 2 and 3 and
// number 2 finished, 1 goes to slot 0 and 3 to slot 1. The number picks the button and the running
// i picks its place, so the two must not be swapped.
void Panle_Game::ReMoveColor(const ColorSummary& blocks) {
    for (auto& block : colorBlocks)
        SetActive(block->node(), false);
    colors = blocks.entries();
    // The counts are read through their pointer without a check, so each entry must carry all
    // three values: number, count and painted.
    std::stable_sort(colors.begin(), colors.end(),
                     [](const auto& a, const auto& b) { return (*a.second)[0] < (*b.second)[0]; });
    // Cleared before the walk, which sets it to the lowest unfinished number. If every colour is
    // finished it stays null and the delayed selection picks nothing.
    go_tocolor = nullptr;
    int i = 0;
    for (const auto& [colour, counts] : colors) {
        const int number = (*counts)[0];
        if (number < 0 || number >= int(colorBlocks.size())) {
            LogOutOfRange(number);
            continue;
        }
        ColorBlock& block = *colorBlocks[size_t(number)];
        // Both counts are set before the progress is drawn, so a half-painted colour opens at its
        // present fill: [4, 10, 6] gives number 4 with 6 of 10 cells done.
        block.nowCount = (*counts)[2];
        block.count = (*counts)[1];
        block.Setprogress();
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
        // Black has a largest channel of 0, so the division is skipped and its saturation is 0.
        S = maxc > 0 ? (maxc - minc) / maxc : 0;
        H = 0;
        // A largest channel of 128 gives 0.502 and a kInk label, 127 gives 0.498 and a white one.
        // Only the value counts, so pure blue, at 1.0, takes kInk too.
        if (block.text) block.text->color = V > 0.5f ? kInk : engine::Color::White();
        ++i;
    }
    // One slot wider than the buttons need: six shown buttons make a bar of seven slots. MoveBlock
    // keeps the same spare slot by counting from 1.
    if (rect) rect->SetSizeDelta({kSlotWidth * float(i + 1), kCellWidth});
    // From here on the buttons are positioned by hand. An active layout group would put them back
    // into its own cells and undo the placing above and the slides in MoveBlock.
    if (grid) grid->SetEnabled(false);
}

void Panle_Game::SetClick(int /*level*/) {
    for (auto& block : colorBlocks)
        if (block->button) block->button->SetInteractable(true);
    SelectLater(kSelectAfterLayout, true);
}

// Selects a button after a delay. The queued action can outlive the window it points to, so it
// holds only a weak reference to the alive flag and tests it before touching any member, the
// pending counter included.
void Panle_Game::SelectLater(float seconds, bool fromSetClick) {
    std::weak_ptr<bool> alive = alive_;
    // Raised now and lowered when the action fires, so with two overlapping requests
    // SelectionPending stays true until both have run.
    ++pendingSelections_;
    DelayedActionRunner::Instance()->DelayedAction(seconds, [this, alive, fromSetClick] {
        auto on = alive.lock();
        if (!on || !*on) return;
        --pendingSelections_;
        // The target is looked up when the delay ends, not when it is requested, so a rebuild of
        // the bar in between decides which button is selected. A null target leaves the selection
        // as it was.
        Node* target = fromSetClick ? go_tocolor : go;
        if (target) SelectColor(target);
    });
}

// The number is read back from the label that ReMoveColor filled. CurrentNumber has to be set
// before ShowCurrentColorforSelect, which is given no number of its own. A node that is not a bar
// button changes nothing.
void Panle_Game::SelectColor(Node* button) {
    ColorBlock* block = BlockOf(button);
    GameManager* game = Game();
    if (!block || !game) return;
    if (block->text) game->CurrentNumber = block->text->text();
    game->ShowCurrentColorforSelect();
    ChoiceBlcok(button);
}

void Panle_Game::ChoiceBlcok(Node* node) {
    if (!node) return;
    // The sibling index equals the colour number because InitColorBtn wraps Content's children in
    // order. All frames are taken off before one is put on, so two buttons are never chosen
    // together.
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

// Adds one painted cell to a colour, so it must be called once per cell. Until the colour is
// finished only its fill changes; the cell that finishes it hides the button, closes the gap in
// the row and, unless the level is complete, queues the next selection.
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
        // A slide still running on this button would keep writing its own positions over the one
        // set next, so it is ended first.
        tweens.KillTarget(block.node(), true);
        block.rect->SetAnchoredPosition(block.rect->anchoredPosition() + offect);
    }
    // Must come before the count and the search below, which both go by active nodes. With five
    // buttons shown, four remain, countHie ends at 5 and the bar is five slots wide: four buttons
    // and the spare.
    SetActive(block.node(), false);
    for (const auto& other : colorBlocks)
        if (other->node() && other->node()->activeSelf()) ++countHie;
    if (rect) rect->SetSizeDelta({kSlotWidth * float(countHie), rect->sizeDelta().y});
    // The bar runs in number order, so only higher numbers lie to the right of the gap and need to
    // move.
    for (size_t i = size_t(number) + 1; i < colorBlocks.size(); ++i) {
        ColorBlock& later = *colorBlocks[i];
        if (!later.rect) continue;
        tweens.KillTarget(later.node(), true);
        // The target is measured from the button's position, so an earlier slide has to be over by
        // now; from a half-way position the button would come to rest between two slots.
        const Vec2 to = later.rect->anchoredPosition() - later.vector2;
        // With bomb set the buttons jump instead of sliding, so the next finished colour finds
        // them already in place.
        if (bomb)
            later.rect->SetAnchoredPosition(to);
        else
            engine::ui::DOAnchorPos(later.rect, to, kSlideLeftSeconds).SetEase(engine::Ease::OutQuad);
    }
    go = nullptr;
    // The next choice is the lowest number still shown, not the neighbour: finishing 5 with 2 and
    // 7 left selects 2.
    for (const auto& other : colorBlocks)
        if (other->node() && other->node()->activeSelf()) {
            go = other->node();
            break;
        }
    if (!levelComplete) SelectLater(kSelectAfterFinish, false);
}

void Panle_Game::ColouringOver() {
    for (auto& block : colorBlocks)
        block->SetChosen(false);
}

// Orders the shown buttons by their x position, so the result follows what is on screen. Buttons
// at 300 and 100 for numbers 4 and 7 give {7, 4}; on equal x the lower number comes first.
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

// Slots count shown buttons only: with 2, 5 and 9 on the bar, slot 1 is number 5 and slot 3 gives
// nullptr.
Node* Panle_Game::ButtonInSlot(size_t slot) const {
    std::vector<int> bar = BarNumbers();
    return slot < bar.size() ? colorBlocks[size_t(bar[slot])]->node() : nullptr;
}

int Panle_Game::SelectedNumber() const {
    if (k < 0 || k >= int(colorBlocks.size())) return -1;
    const ColorBlock& block = *colorBlocks[size_t(k)];
    // k alone does not prove a selection: ColouringOver unframes the buttons without resetting it,
    // and MoveBlock hides a finished button while k may still point to it. Both the frame and the
    // button must be active.
    const bool framed = block.bg && block.bg->node()->activeSelf();
    return framed && block.node()->activeSelf() ? k : -1;
}

void Panle_Game::PressColor(Node* button) {
    // A node that is not on the bar, or a block without a Button, is ignored without a message.
    if (ColorBlock* block = BlockOf(button); block && block->button) block->button->Click();
}
