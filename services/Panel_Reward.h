// Panel_Reward: the reward card window — what the player is about to receive, a bar that fills
// over RewardCard::kFillSeconds of game time, and a close button.
//
// Begin (re)starts the card for a placement with the function that hears the outcome; that
// function is called exactly once: true when the fill ends, false when the card is closed (the
// close button, the back key, or anything that hides the window) before. The window hides itself
// before it reports, so a completion may show the next window at once.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ui/BaseWindow.h"
#include "ui/UIResourceDefine.h"
#include "ui/UIWindowProperty.h"

class Panel_Reward : public BaseWindow {
public:
    static constexpr UIResPathAttribute UIResPath{"UIPrefabs/Common/Panel_Reward"};
    static constexpr UIWindowProperty UIProperty{UIWindowType::Top, UIWindowBgMaskMode::Black, 0.45f};
    static constexpr std::string_view UINodePaths[] = {
        "Card/Title",          "Card/Reward",          "Card/Track/Fill", "Card/Btn_Close",
        "Card/Icons/bucket",   "Card/Icons/magnifier", "Card/Icons/bomb", "Card/Icons/steps",
        "Card/Icons/capacity", "Card/Icons/gift"};

    void Begin(const std::string& placement, std::function<void(bool)> done);

    bool running() const { return bool(done_); }
    float fill() const;
    // The localisation key the reward line shows.
    const std::string& rewardKey() const { return rewardKey_; }

    static constexpr std::string_view kTitleKey = "Your reward is coming";

protected:
    void OnInit() override;
    void OnAddBgMask(engine::Node* bg) override;
    bool OpensWithMotion() const override { return true; }
    engine::Node* MotionPanel() const override { return node()->Find("Card"); }
    void OnHide(UIWindowContextData* data) override;
    void OnClickCollider(engine::Node* button) override;
    bool OnAndroidBackDown() override;
    void OnUpdate() override;

private:
    void Finish(bool watched, bool hide);

    std::function<void(bool)> done_;
    std::string rewardKey_;
    float elapsed_ = 0;
};
