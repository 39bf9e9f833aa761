// Panel_Settlement: the reward for a model finished for the first time. The first panel raises
// the paint-step capacity by Brush_Limit for free (granted when the window shows, collected on
// screen by its button); the second offers Brush_Limit × Brush_multiple
// more capacity and Power_Add steps for a rewarded video, optionally against a countdown. Every
// way out opens the finish window for the same model.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/routine/Routine.h"
#include "ui/BaseWindow.h"
#include "ui/UIResourceDefine.h"
#include "ui/UIWindowProperty.h"

class Panel_Settlement : public BaseWindow {
public:
    static constexpr UIResPathAttribute UIResPath{"UIPrefabs/Common/Panel_Settlement"};
    static constexpr UIWindowProperty UIProperty{UIWindowType::Top, UIWindowBgMaskMode::None};
    static constexpr std::string_view UINodePaths[] = {"Setitem/Get_Limt",
                                                       "Setitem/Get_Limt/limt/Text",
                                                       "Setitem/Get_Limt/paintpen/Text",
                                                       "Setitem/Get_Limt/paintpen/Text/Text",
                                                       "Setitem/Get_Limt/get_ad",
                                                       "Setitem/Watch_Limt",
                                                       "Setitem/Watch_Limt/time",
                                                       "Setitem/Watch_Limt/Image (1)/Text",
                                                       "Setitem/Watch_Limt/Image/Text",
                                                       "Setitem/Watch_Limt/reward_ad",
                                                       "Setitem/Watch_Limt/giveup",
                                                       "Setitem/Watch_Limt/close",
                                                       "Setitem/Shangxian_anim",
                                                       "Setitem/HuaBi_amin"};
    static constexpr std::string_view kVideoScene = "Item_limit_AD";
    // How long the free raise's animation plays before the offer comes up.
    static constexpr float kOfferDelay = 1.0f;
    // How long the offer's animations play before the window gives way to the finish window.
    static constexpr float kCloseDelay = 0.99f;

    std::string str;
    float forSeconds = 1.0f;
    int32_t time_count = 0;

    // Views for tests and scripts.
    bool FirstPanelShown() const;
    bool OfferShown() const;
    bool CountdownShown() const;

protected:
    void OnInit() override;
    void OnBeforeShow(UIWindowContextData* data) override;
    void OnHide(UIWindowContextData* data) override;
    void OnClickCollider(engine::Node* button) override;
    bool OnAndroidBackDown() override;

private:
    void GetLimit();
    void RewardAd();
    void Decline();
    // Hides this window and opens the finish window; the guide hand follows unless a countdown ran out.
    void HandOver(bool guide);
    void RaiseLimit(int32_t by);
    int32_t TopLimit() const;
    void ShowTopLimit();
    engine::Routine OfferLater();
    engine::Routine GuideLater();
    engine::Routine CloseLater();
    engine::Routine Countdown();

    engine::Node* getLimt_ = nullptr;
    engine::Node* watchLimt_ = nullptr;
    engine::Node* time_ = nullptr;
    engine::Node* shangxian_ = nullptr;
    engine::Node* huabi_ = nullptr;
    engine::RoutineHandle pending_;
    engine::RoutineHandle countdown_;
    bool raised_ = false; // the free raise of this showing is granted
};
