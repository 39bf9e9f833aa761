// Panel_CreateScenery: the window over an open scenery — a tray along the bottom with a card for
// each of the scenery's models not placed yet, the most advanced first. A finished model's card
// places it (it flies in and its card goes); an unfinished one leaves the scenery and starts its
// colouring game. Two back buttons lead to the menu's "Scenes" and "Gallery" tabs; the tray can be
// folded away ("Btn_Close") and brought back ("btn_add"). The first time after the player has
// finished a model, a mask dims the screen and a tapping hand points at the first card; the back
// buttons and the fold stay above the mask, and the guide counts as seen once a card is tapped.
//
// The window lives for the run; its cards are built on show and destroyed on hide. The terrain
// around it belongs to SquareColumn and the placements to the scenery's saved record.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/tween/Tween.h"
#include "ui/BaseWindow.h"
#include "ui/UIResourceDefine.h"
#include "ui/UIWindowProperty.h"

namespace engine::ui {
class Image;
class ScrollRect;
} // namespace engine::ui

class Panel_CreateScenery : public BaseWindow {
public:
    static constexpr UIResPathAttribute UIResPath{"UIPrefabs/Common/Panel_CreateScenery"};
    static constexpr UIWindowProperty UIProperty{UIWindowType::Normal, UIWindowBgMaskMode::None};
    static constexpr std::string_view UINodePaths[] = {"Scroll View",
                                                       "Scroll View/Viewport/Content",
                                                       "Scroll View/Btn_Close",
                                                       "btn_add",
                                                       "Console",
                                                       "Mask",
                                                       "hand",
                                                       "btn_backtoScenes",
                                                       "Btn_Choosemodel"};
    static constexpr const char* kCardTemplate = "UIPrefabs/Item_Creat_Scenery_Game";
    static constexpr const char* kCardTag = "UI_Scene_Model";
    static constexpr engine::Vec2 kRowPosition{-540, 110};
    static constexpr float kCardWidth = 202;
    static constexpr float kRowHeight = 219.85f;
    static constexpr float kPictureSide = 192;
    static constexpr int kGuideLift = 700; // how far above the window the guide's mask and card draw
    // Where the guide's hand taps its card: the fingertip a little right of and below the middle.
    static constexpr engine::Vec3 kHandOnCard{20, -10, 0};

    // One card of the tray.
    struct Item {
        engine::Node* trans = nullptr;
        engine::ui::Image* gary_ui = nullptr; // the grey picture
        engine::ui::Image* bg = nullptr;      // the colour picture, filled by progress
        float pro = 0;
        bool Watch = false;
    };
    using Placeable = std::vector<std::pair<std::string, float>>;

    Placeable CanUseModel;
    std::map<std::string, Item> items;
    std::string SelectModel;
    std::string CurrentSceneName;

    // The scenery's models that are not placed, with their progress (0 without one), the most
    // advanced first; equal progress keeps the scenery's order.
    static Placeable PlaceableModels(const std::vector<std::string>& models,
                                     const std::vector<std::string>& placed,
                                     const std::map<std::string, float>& pros);
    // Whether the guide points at the first card: there is one, the player has finished a model,
    // and the guide has not been dismissed.
    static bool GuideDue(size_t cards, int32_t completcount, bool dismissed);
    // A picture's size with its longer side kPictureSide.
    static engine::Vec2 PictureSize(int width, int height);

    void UseModel(const std::string& name);
    void GetUseModel();
    void Ok();

    // The names of the shown cards, left to right (scripts and tests).
    std::vector<std::string> Cards() const;
    bool GuideShowing() const;

protected:
    void OnInit() override;
    void OnBeforeShow(UIWindowContextData* data) override;
    void OnAfterShow(UIWindowContextData* data) override;
    void OnHide(UIWindowContextData* data) override;
    void OnClickCollider(engine::Node* button) override;
    // Back closes the guide when it shows, else goes back to the menu's Scenes.
    bool OnAndroidBackDown() override;

private:
    void OninitModelUI();
    void MakeCard(const std::string& name, float progress);
    void ShowGuide();
    void CloseGuide();
    void TapCard(const std::string& name);
    // Leaves the builder: the terrain goes, the time spent is reported, the cameras are told.
    void Leave(int returnCreate);
    // Back to the menu on the given tab ("1" Scenes, "0" Gallery).
    void BackToMenu(int returnCreate, const char* tab);
    // The back buttons and the tray's close, which the guide's mask must not cover.
    std::vector<engine::Node*> WaysOut() const;
    // Draws the node over the window, `above` orders over the guide's mask.
    void Lift(engine::Node* node, int above = 0);
    void Lower(engine::Node* node);

    engine::Node* scroll_ = nullptr;
    engine::ui::ScrollRect* scrollRect_ = nullptr;
    engine::Node* content_ = nullptr;
    engine::Node* title_ = nullptr;
    engine::Node* add_ = nullptr;
    engine::Node* console_ = nullptr;
    engine::Node* mask_ = nullptr;
    engine::Node* hand_ = nullptr;
    engine::Node* handHome_ = nullptr; // where the hand waits between guides
    engine::Node* liftedCard_ = nullptr;
    engine::TweenRef pulse_;
    std::map<const engine::Texture*, engine::TexturePtr> greys_;
};
