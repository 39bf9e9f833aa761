// Panel_GameFinish: the finish window under a finished model — back to the gallery ("btn_next")
// or on to the model's scenery ("btn_GOTO SCENES"). The first time, a mask dims everything but
// the scenery button and a hand taps it, so the player learns where models go. When
// the game asks for a rating, the rating window comes up over it. A finished model can also be
// shared ("btn_share": its time-lapse GIF and poster into the pictures folder, a toast with the
// path) and that folder opened ("btn_openfolder").
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/routine/Routine.h"
#include "engine/tween/Tween.h"
#include "ui/BaseWindow.h"
#include "ui/UIResourceDefine.h"
#include "ui/UIWindowProperty.h"

class Panel_GameFinish : public BaseWindow {
public:
    static constexpr UIResPathAttribute UIResPath{"UIPrefabs/Common/Panel_GameFinish"};
    static constexpr UIWindowProperty UIProperty{UIWindowType::Normal, UIWindowBgMaskMode::None};
    static constexpr std::string_view UINodePaths[] = {
        "btn_next",       "btn_GOTO SCENES", "btn_GOTO SCENES/hand", "Mask",           "btn_share",
        "btn_openfolder", "ShareToast",      "ShareToast/Text",      "ShareToast/Path"};
    static constexpr float kShareToastSeconds = 3.0f;
    static constexpr std::string_view kSharedKey = "Model shared";
    static constexpr std::string_view kNotSharedKey = "The model could not be shared";
    // How far above the window's panel the mask and the scenery button are lifted.
    static constexpr int kGuideLift = 700;
    // The guide's hand taps: it shrinks to this scale about its fingertip and back.
    static constexpr float kTapScale = 0.86f;

    // Hears the game's "rating due" for this run (the window itself may not exist yet); the
    // rating window then comes up over the next finish window.
    static void ListenForRating();

    // The scenery guide: the mask, the lifted button and the pulsing hand.
    void ShowGuid_GotoScene();
    bool GuideShowing() const;
    // Where Share writes; empty: the pictures folder's "Tessera" (tests point it elsewhere).
    std::filesystem::path shareFolder;
    bool sharing() const { return sharing_; }

protected:
    void OnInit() override;
    void OnBeforeShow(UIWindowContextData* data) override;
    void OnAfterShow(UIWindowContextData* data) override;
    void OnClickCollider(engine::Node* button) override;
    // Back leaves for the menu, as "btn_next" does.
    bool OnAndroidBackDown() override;
    void OnDestroyWindow() override;

private:
    void Leave(int target);
    void ShowRatingIfDue();
    void CloseGuide();
    void Lift(engine::Node* node);
    void Lower(engine::Node* node);
    void Share();
    void ShowShareToast(bool saved, const std::string& path);
    engine::Routine HideShareToast();

    engine::Node* next_ = nullptr;
    engine::Node* gotoScenes_ = nullptr;
    engine::Node* hand_ = nullptr;
    engine::Node* mask_ = nullptr;
    float nextX_ = 0; // where the way back stands beside the scenery button
    engine::TweenRef pulse_;
    bool sharing_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); // false once the window is gone
    engine::RoutineHandle shareToast_;
};
