/*
 * Runs the tray from which models are put into a scenery. On showing, the scene's models without
 * the placed ones are sorted by progress and made into cards. Tapping a finished card places its
 * model and refreshes the tray; tapping an unfinished one leaves the scenery and opens that model
 * for colouring. A card's node name is the model's name and also its key in items, so lookups,
 * hiding and taps depend on it. The guide, a mask with a pointing hand, raises some nodes above
 * the tray until CloseGuide lowers them again. Cards last for one showing and are destroyed on
 * hiding.
 */
#include "windows/Panel_CreateScenery.h"

#include <algorithm>

#include "camera/CameraMove.h"
#include "config/LocalizationText.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/res/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/GameManager.h"
#include "game/GameWindows.h"
#include "hub/GameRespons.h"
#include "savedata/DateManager.h"
#include "scenery/CameraMove_CreateScenery.h"
#include "windows/MenuItems.h"
#include "windows/Panel_GameFinish.h"
#include "windows/WindowKit.h"

using engine::Node;
using engine::Vec2;
using engine::ui::Image;
using engine::ui::RectTransform;

namespace {

void Show(Node* n, bool on) {
    if (n && n->activeSelf() != on) n->SetActive(on);
}

RectTransform* RectOf(Node* n) {
    return n ? n->GetComponent<RectTransform>() : nullptr;
}

Image* ImageOf(Node* n) {
    return n ? n->GetComponent<Image>() : nullptr;
}

void SetPicture(Image* image, const engine::TexturePtr& texture, Vec2 size) {
    if (!image) return;
    image->sprite = texture ? engine::ui::Sprite::FromTexture(texture) : nullptr;
    image->color.a = texture ? 1.0f : 0.0f; // without a thumbnail the card shows its mat
    // The size is set even without a texture, so a card with no thumbnail keeps its normal
    // measure.
    if (RectTransform* rect = RectOf(image->node())) rect->SetSizeDelta(size);
}

} // namespace

// ---------------------------------------------------------------- the rules

Panel_CreateScenery::Placeable
Panel_CreateScenery::PlaceableModels(const std::vector<std::string>& models,
                                     const std::vector<std::string>& placed,
                                     const std::map<std::string, float>& pros) {
    Placeable out;
    for (const std::string& name : models) {
        // A model already standing in the scenery is not offered again.
        if (std::find(placed.begin(), placed.end(), name) != placed.end()) continue;
        auto progress = pros.find(name);
        // A model with no saved progress was never begun and counts as 0. Models a, b, c with b
        // placed and only c saved at 0.4 give c, a.
        out.emplace_back(name, progress == pros.end() ? 0.0f : progress->second);
    }
    // Stable, so models with equal progress stay in the order the scene lists them.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

// The guide needs a card to point at, a completcount other than 0, and no earlier dismissal.
bool Panel_CreateScenery::GuideDue(size_t cards, int32_t completcount, bool dismissed) {
    return cards > 0 && completcount != 0 && !dismissed;
}

Vec2 Panel_CreateScenery::PictureSize(int width, int height) {
    if (width <= 0 || height <= 0) return {kPictureSide, kPictureSide};
    // The longer side becomes kPictureSide and the other shrinks in proportion: 400 x 200 gets the
    // full width and half of it as height.
    if (width > height) return {kPictureSide, float(height) * kPictureSide / float(width)};
    return {float(width) * kPictureSide / float(height), kPictureSide};
}

// ---------------------------------------------------------------- hooks

void Panel_CreateScenery::OnInit() {
    scroll_ = FindNode("Scroll View");
    scrollRect_ = scroll_ ? scroll_->GetComponent<engine::ui::ScrollRect>() : nullptr;
    content_ = FindNode("Scroll View/Viewport/Content");
    title_ = FindNode("Scroll View/Title");
    add_ = FindNode("btn_add");
    console_ = FindNode("Console");
    mask_ = FindNode("Mask");
    hand_ = FindNode("hand");
    // Remembered because ShowGuide moves the hand under a card, and OnHide needs the way back.
    handHome_ = hand_ ? hand_->parent() : nullptr;
    Show(add_, false);
    Show(console_, false);
    Show(scroll_, true);
    Show(mask_, false);
    Show(hand_, false);
}

void Panel_CreateScenery::OnBeforeShow(UIWindowContextData* data) {
    // Entries from an earlier showing point at cards that OnHide destroyed, so they go before new
    // cards are made.
    items.clear();
    Show(add_, false);
    Show(console_, false);
    if (RectTransform* row = RectOf(content_)) row->SetAnchoredPosition(kRowPosition);
    CurrentSceneName = data ? data->name : std::string();
    if (auto* title =
            title_ ? dynamic_cast<LocalizationText*>(title_->GetComponent<engine::ui::Text>()) : nullptr)
        title->SetKeyString(CurrentSceneName);
    // Builds the cards and sets the row's width, so it has to run before the layout pass below.
    GetUseModel();
    Show(scroll_, true);
    // The list measures its row by the row's laid-out place: lay it out now, or the list would
    // pull the row it has not seen moved towards where it last stood.
    engine::ui::UiSystem::Of(engine::Engine::Current()).Layout();
    // Stops any scrolling left over from the last showing, which would otherwise carry the freshly
    // placed row away.
    if (scrollRect_) scrollRect_->StopMovement();
}

void Panel_CreateScenery::OnAfterShow(UIWindowContextData* /*data*/) {
    if (GameManager* game = GameManager::InstanceNotAutoCreate())
        game->curentGameScene = GameScene::CreatScene;
    GameRespons::ChanggeUILaout.Raise();
    // Decided only now because GuideDue counts the cards that OnBeforeShow has built.
    DateManager* data = DateManager::InstanceNotAutoCreate();
    if (data && GuideDue(Cards().size(), data->userDate.completcount, data->guide.CreatSceneGuide))
        ShowGuide();
}

void Panel_CreateScenery::OnHide(UIWindowContextData* /*data*/) {
    WindowKit::SendEvent("game_scene_finish", {{"stage", CurrentSceneName}});
    if (GameManager* game = GameManager::InstanceNotAutoCreate(); game && game->createScenery)
        game->createScenery->Stop();
    // A guide left open (the app went away) starts over at the next showing; the hand may stand
    // on a card, and it outlives them.
    if (GuideShowing()) CloseGuide();
    // CloseGuide hides the hand but leaves it under the card, so it must return to its home before
    // the loop destroys the cards.
    if (hand_ && handHome_) hand_->SetParent(handHome_, false);
    // Destruction waits for the end of the frame, so the child count does not shrink while the
    // loop walks forward.
    for (size_t i = 0; content_ && i < content_->ChildCount(); ++i) {
        Node* card = content_->GetChild(i);
        // Destroyed at the end of the frame: a tapped card's own press may still be running, and
        // a show in the same frame must not take it for a card it already has.
        card->SetName("");
        // An inactive card is also left out by Cards and by the search for the guide's first card.
        card->SetActive(false);
        card->scene()->Destroy(card);
    }
    items.clear();
}

// ---------------------------------------------------------------- the list

void Panel_CreateScenery::UseModel(const std::string& name) {
    if (GameManager* game = GameManager::InstanceNotAutoCreate()) {
        // A reference to the game's own list, so the name added here stays there; the search keeps
        // a model from being entered twice.
        std::vector<std::string>& placed = game->GetUsesingName();
        if (std::find(placed.begin(), placed.end(), name) == placed.end()) placed.push_back(name);
    }
    for (size_t i = 0; content_ && i < content_->ChildCount(); ++i)
        if (Node* card = content_->GetChild(i); card->name() == name) {
            // The card is hidden, not destroyed, because this can run inside that card's own tap.
            // OninitModelUI shows it again if its model becomes placeable later in the same
            // showing.
            Show(card, false);
            break;
        }
}

void Panel_CreateScenery::GetUseModel() {
    GameManager* game = GameManager::InstanceNotAutoCreate();
    DateManager* data = DateManager::InstanceNotAutoCreate();
    if (!game || !data) return;
    // Computed afresh from the saved placements at each call, on showing and after each placement,
    // so CanUseModel needs no separate upkeep.
    CanUseModel = PlaceableModels(game->SceneModels, data->creatModel.usingNames, data->userDate.pros);
    OninitModelUI();
    game->SaveScene();
}

void Panel_CreateScenery::OninitModelUI() {
    if (!content_) return;
    // One card's width is added as spare room: three models give a row four cards wide, and no
    // models still give one.
    if (RectTransform* row = RectOf(content_))
        row->SetSizeDelta({kCardWidth * float(CanUseModel.size()) + kCardWidth, kRowHeight});
    // A card that already exists is only made visible, keeping its position, picture and progress.
    // New cards are made in the sorted order of the list.
    for (const auto& [name, progress] : CanUseModel) {
        Node* existing = nullptr;
        for (size_t i = 0; i < content_->ChildCount() && !existing; ++i)
            if (content_->GetChild(i)->name() == name) existing = content_->GetChild(i);
        if (existing) {
            Show(existing, true);
            continue;
        }
        MakeCard(name, progress);
    }
}

void Panel_CreateScenery::MakeCard(const std::string& name, float progress) {
    auto* resources = engine::Engine::Current().Find<engine::Resources>();
    Node* card = resources ? resources->Instantiate(kCardTemplate, content_) : nullptr;
    if (!card) return;
    if (auto* button = card->GetComponent<engine::ui::Button>()) BindButton(button);
    // The template's name is replaced by the model's, under which OninitModelUI, UseModel and
    // TapCard find the card.
    card->SetName(name);
    Item item;
    item.trans = card;
    item.pro = progress;
    item.gary_ui = ImageOf(card->GetChild(0));
    // The coloured picture is the child of the grey one and so the grandchild of the card; this
    // nesting must match the template.
    item.bg = ImageOf(card->GetChild(0) ? card->GetChild(0)->GetChild(0) : nullptr);
    GameManager* game = GameManager::InstanceNotAutoCreate();
    engine::TexturePtr picture = game ? game->GetSprite(name) : nullptr;
    engine::TexturePtr grey;
    if (picture) {
        // The grey copy is computed pixel by pixel, so it is kept under the picture's address and
        // reused when the same texture comes again.
        engine::TexturePtr& cached = greys_[picture.get()];
        if (!cached) cached = GreyPicture(*picture);
        grey = cached;
    }
    const Vec2 size =
        picture ? PictureSize(picture->width(), picture->height()) : Vec2{kPictureSide, kPictureSide};
    // Both pictures get the same size, so the filled part of the coloured one lies exactly over
    // its grey counterpart.
    SetPicture(item.gary_ui, grey, size);
    SetPicture(item.bg, picture, size);
    if (item.bg) item.bg->SetFillAmount(progress);
    // The tray's own marks: the finished badge, or how far the model is coloured.
    Show(card->Find("ok"), progress >= 1);
    Show(card->Find("pro"), progress < 1);
    if (Image* fill = ImageOf(card->Find("pro/fill"))) fill->SetFillAmount(progress);
    // Without this entry TapCard would play the click and then do nothing for the card.
    items[name] = item;
}

std::vector<std::string> Panel_CreateScenery::Cards() const {
    std::vector<std::string> out;
    // Leaves out the cards of placed models, which are inactive, and those awaiting destruction,
    // whose names are empty.
    for (size_t i = 0; content_ && i < content_->ChildCount(); ++i)
        if (Node* card = content_->GetChild(i); card->activeSelf() && !card->name().empty())
            out.push_back(card->name());
    return out;
}

void Panel_CreateScenery::Ok() {
    Show(console_, false);
    // SelectModel must be set before this call. The model is entered as placed first, so that the
    // save inside GetUseModel comes after the change.
    UseModel(SelectModel);
    GetUseModel();
    Show(scroll_, true);
}

// ---------------------------------------------------------------- the guide

bool Panel_CreateScenery::GuideShowing() const {
    // The mask's active state is the only record of an open guide, so the mask must not be
    // switched on or off elsewhere.
    return mask_ && mask_->activeSelf();
}

void Panel_CreateScenery::ShowGuide() {
    Node* first = nullptr;
    for (size_t i = 0; content_ && i < content_->ChildCount() && !first; ++i)
        if (content_->GetChild(i)->activeSelf()) first = content_->GetChild(i);
    if (!first || !mask_) return;
    // The row is held still so the card cannot slide away while the hand points at it; CloseGuide
    // lets it scroll again.
    if (scrollRect_) scrollRect_->horizontal = false;
    Show(mask_, true);
    Lift(mask_);
    if (hand_) {
        // As a child of the card the hand takes its position from it and is drawn with the card's
        // raised layer.
        hand_->SetParent(first, false);
        hand_->SetLocalPosition(kHandOnCard);
        hand_->SetLocalScale({1, 1, 1});
        Show(hand_, true);
        // A pulse from an earlier showing is ended first, or two tweens would drive the same
        // scale.
        pulse_.Kill();
        // The hand taps the card, as the finish window's guide taps its button.
        pulse_ = engine::DOScale(hand_, {Panel_GameFinish::kTapScale, Panel_GameFinish::kTapScale, 1}, 0.5f)
                     .SetEase(engine::Ease::Linear)
                     .SetLoops(-1, engine::LoopType::Yoyo);
    }
    Lift(first);
    // Remembered so that CloseGuide lowers this very card, even if another one is the first active
    // card by then.
    liftedCard_ = first;
    // A guide points, it never traps: the ways out stay above its mask.
    for (Node* way : WaysOut())
        Lift(way, 1);
    GameManager* game = GameManager::InstanceNotAutoCreate();
    WindowKit::SendEvent("s_props_guide", {{"stage", int64_t(game ? game->CurrentIndex : 0)},
                                           {"style", std::string("active")}});
}

// Puts away the guide without marking it as seen. TapCard and OnAndroidBackDown set and save that
// mark themselves, while closing the tray or hiding the window leaves the guide due.
void Panel_CreateScenery::CloseGuide() {
    Show(mask_, false);
    if (mask_) Lower(mask_);
    if (liftedCard_) Lower(liftedCard_);
    liftedCard_ = nullptr;
    for (Node* way : WaysOut())
        Lower(way);
    // The pulse loops without end, so it has to be stopped here.
    pulse_.Kill();
    Show(hand_, false);
    if (scrollRect_) scrollRect_->horizontal = true;
}

std::vector<Node*> Panel_CreateScenery::WaysOut() const {
    std::vector<Node*> out;
    for (const char* path : {"btn_backtoScenes", "Btn_Choosemodel", "Scroll View/Btn_Close"})
        if (Node* n = node()->Find(path)) out.push_back(n);
    return out;
}

// The extra drawing layer is switched off rather than removed: a lowered card may be destroyed
// in the same frame, and a node must not go while one of its components is on its way out.
void Panel_CreateScenery::Lift(Node* node, int above) {
    auto* canvas = node->GetComponent<engine::ui::Canvas>();
    if (!canvas) canvas = node->AddComponent<engine::ui::Canvas>();
    canvas->overrideSorting = true;
    // The mask and the card share one level, and the ways out stand one higher, all counted from
    // the panel's own depth.
    canvas->sortingOrder = MinPanelDepth + kGuideLift + above;
    auto* receiver = node->GetComponent<engine::ui::TouchReceiver>();
    // Both components stay on the node after Lower, so lifting it again reuses them instead of
    // adding more.
    if (!receiver) receiver = node->AddComponent<engine::ui::TouchReceiver>();
    receiver->SetEnabled(true);
}

void Panel_CreateScenery::Lower(Node* node) {
    if (auto* canvas = node->GetComponent<engine::ui::Canvas>()) canvas->overrideSorting = false;
    if (auto* receiver = node->GetComponent<engine::ui::TouchReceiver>()) receiver->SetEnabled(false);
}

// ---------------------------------------------------------------- taps

void Panel_CreateScenery::OnClickCollider(Node* button) {
    GameManager* game = GameManager::InstanceNotAutoCreate();
    // The flag reads the other way round from its name: taps are accepted only while Loading is
    // true.
    if (!game || !game->Loading) return;     // a colouring game is being opened
    // This must be a copy. TapCard receives it by reference and still needs it for InitMap after
    // Hide, when the card's own name may be blank.
    const std::string name = button->name(); // a card is renamed when the window hides
    if (name == "btn_backtoScenes") {
        BackToMenu(0, "1");
        WindowKit::PlayClick();
    } else if (name == "Btn_Choosemodel") {
        WindowKit::PlayClick();
        BackToMenu(1, "0");
    } else if (name == "btn_add") {
        Show(add_, false);
        Show(scroll_, true);
        WindowKit::PlayClick();
        // A guide put away with the tray comes back with it.
        DateManager* data = DateManager::InstanceNotAutoCreate();
        if (data && GuideDue(Cards().size(), data->userDate.completcount, data->guide.CreatSceneGuide))
            ShowGuide();
    } else if (name == "Btn_Close") {
        // The guide is closed but not marked as seen, which is why btn_add can bring it back.
        if (GuideShowing()) CloseGuide();
        Show(add_, true);
        Show(scroll_, false);
        WindowKit::PlayClick();
    } else if (button->CompareTag(kCardTag)) {
        // Cards are known by their tag, since their names change with the models.
        TapCard(name);
    }
}

// Handles the key in each case by returning true. With the guide open, one press only closes it
// and a second one leaves for the menu.
bool Panel_CreateScenery::OnAndroidBackDown() {
    GameManager* game = GameManager::InstanceNotAutoCreate();
    if (!game || !game->Loading) return true; // a colouring game is being opened
    WindowKit::PlayClick();
    if (GuideShowing()) {
        CloseGuide();
        // Marked and saved only the first time, so a guide that is already dismissed causes no
        // second write.
        if (DateManager* data = DateManager::InstanceNotAutoCreate(); data && !data->guide.CreatSceneGuide) {
            data->guide.CreatSceneGuide = true;
            game->SaveGuide();
        }
        return true;
    }
    BackToMenu(0, "1");
    return true;
}

void Panel_CreateScenery::TapCard(const std::string& name) {
    WindowKit::PlayClick();
    GameManager* game = GameManager::InstanceNotAutoCreate();
    DateManager* data = DateManager::InstanceNotAutoCreate();
    // Seen once the hand has pointed at a card: a tap before the guide ever showed leaves it due.
    if (GuideShowing()) {
        CloseGuide();
        if (data) data->guide.CreatSceneGuide = true;
        if (game) game->SaveGuide();
    }
    auto item = items.find(name);
    if (item == items.end() || !game) return;
    // Progress of 1 or more means fully coloured: the model goes into the scenery and the window
    // stays open. At 0.99 the tap opens the model for colouring instead.
    if (item->second.pro >= 1) {
        // Set before Ok, which reads the name from SelectModel and not from an argument.
        SelectModel = name;
        game->GetModel(name);
        Ok();
        return;
    }
    // The scenery is cleared and the window hidden before the model opens. The item found above
    // must not be used from here on, because OnHide empties items.
    Leave(0);
    Hide();
    game->InitMap(name);
}

void Panel_CreateScenery::Leave(int returnCreate) {
    // The choice is dropped first, so listeners to the events below no longer find a selected
    // model here.
    SelectModel.clear();
    GameRespons::DeleCurrentTrans.Raise();
    GameRespons::ClearSceneModel.Raise();
    if (GameManager* game = GameManager::InstanceNotAutoCreate()) game->SenEvent_Return();
    GameRespons::Return_Create.Raise(returnCreate);
}

void Panel_CreateScenery::BackToMenu(int returnCreate, const char* tab) {
    Leave(returnCreate);
    // The menu is asked for before this window hides, and tab is handed to it unchanged.
    GameWindows::Show("Panle_Menu", tab);
    Hide();
    GameManager* game = GameManager::InstanceNotAutoCreate();
    // Done last, and only if game, rig and camera all exist; otherwise the projection stays as it
    // was.
    if (game && game->cameraMove && game->cameraMove->MainCamera)
        game->cameraMove->MainCamera->orthographic = true;
}
