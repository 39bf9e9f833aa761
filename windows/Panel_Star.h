// Panel_Star: the rating window. Five stars; five opens the game's page, fewer open a feedback
// mail, so a player who is unhappy can tell us why. EmailManager: a stand-alone feedback button.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/Component.h"
#include "ui/BaseWindow.h"
#include "ui/UIResourceDefine.h"
#include "ui/UIWindowProperty.h"

class LocalizationText;

class Panel_Star : public BaseWindow {
public:
    static constexpr UIResPathAttribute UIResPath{"UIPrefabs/Common/Panel_Star"};
    static constexpr UIWindowProperty UIProperty{UIWindowType::Top2, UIWindowBgMaskMode::Black, 0.45f};
    static constexpr std::string_view UINodePaths[] = {"bg",
                                                       "bg/Text",
                                                       "bg/startlist",
                                                       "bg/address",
                                                       "bg/startlist/0",
                                                       "bg/startlist/4",
                                                       "bg/reward_btn",
                                                       "bg/cancle_btn",
                                                       "bg/close"};
    static constexpr std::string_view fourStar = "Please give us some encouragement, thank you!";
    static constexpr std::string_view fiveStar = "Do you like our game?Please grade it~";
    // Over the feedback address when no mail program opened.
    static constexpr std::string_view kWriteToUs = "No mail program opened. Write to us at:";

    engine::Node* bg = nullptr;
    LocalizationText* text = nullptr;
    engine::Node* startlist = nullptr;
    int32_t currentStar = 0;

    // The star's lit image is its first child.
    bool StarLit(int index) const;
    // The feedback address is on show in place of the stars (the mail did not open).
    bool AddressShown() const;

protected:
    void OnInit() override;
    void OnAddBgMask(engine::Node* bgMask) override;
    bool OpensWithMotion() const override { return true; }
    void OnBeforeShow(UIWindowContextData* data) override;
    void OnClickCollider(engine::Node* button) override;
    bool OnAndroidBackDown() override;

private:
    void ChooseStar(int star);
    void ShowText();
    void ShowAddress(bool on);
    void Close();
};

class EmailManager : public engine::Component {
protected:
    void Start() override;
};
