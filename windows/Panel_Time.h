// Panel_Time: the paint-step panel — steps left, the capacity, the refill countdown and a fill of
// steps ÷ capacity — with the step video offer, the no-video notice and the screenshot button.
// It sits left of the menu's content and in the middle over a model or a scenery.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Tween.h"
#include "ui/BaseWindow.h"
#include "ui/UIResourceDefine.h"
#include "ui/UIWindowProperty.h"

class ScreenShot;
class TriggerforPopu;

class Panel_Time : public BaseWindow {
public:
    static constexpr UIResPathAttribute UIResPath{"UIPrefabs/Common/Panel_Time"};
    static constexpr UIWindowProperty UIProperty{UIWindowType::Normal2, UIWindowBgMaskMode::None};
    static constexpr std::string_view UINodePaths[] = {"HuaBi_amin",
                                                       "HuaBi_amin_time",
                                                       "StepTime",
                                                       "StepTime/btn_time",
                                                       "StepTime/btn_time/pro",
                                                       "StepTime/btn_time/Icon",
                                                       "StepTime/btn_time/Steps",
                                                       "StepTime/time",
                                                       "StepTime/stepnumber",
                                                       "StepTime/limt",
                                                       "StepTime/screenShot",
                                                       "Popup",
                                                       "Popup/content_ima/Text",
                                                       "Popup/trigger",
                                                       "Popup/Watch_boom",
                                                       "Popup/close_pop",
                                                       "Popup_noad",
                                                       "Popup_noad/watch",
                                                       "Popup_noad/close",
                                                       "Toast",
                                                       "Toast/Text"};
    static constexpr engine::Vec2 kLeft{261, -93};
    static constexpr engine::Vec2 kMiddle{540, -110};
    static constexpr float kGrantSeconds = 0.99f;
    static constexpr float kToastSeconds = 2.0f;
    static constexpr std::string_view kSavedKey = "Screenshot saved";
    static constexpr std::string_view kNotSavedKey = "The screenshot could not be saved";
    static constexpr std::string_view kOpenFailedKey = "This model could not be opened";
    static constexpr std::string_view kNoStepsKey = "No paint steps left";
    static constexpr std::string_view kFullKey = "Full";
    // The toast pill around its text: room on each side, the widest text, the lowest pill.
    static constexpr engine::Vec2 kToastPadding{48, 22};
    static constexpr float kToastMaxText = 900;
    static constexpr float kToastMinHeight = 110;

    engine::Node* HuaBi_amin_left = nullptr;

    // The countdown text for `elapsed` seconds of a refill period of `period` seconds.
    static std::string CountdownText(int period, int elapsed);
    // steps ÷ capacity; above 1 when the steps exceed the capacity, 0 for no capacity.
    float fill() const { return fill_; }
    engine::Vec2 StepPanelPosition() const;
    std::string Text(std::string_view path) const;
    ScreenShot* screenShot() const { return shot_; }

    void UpdateTimeUI(int elapsed);
    void UpdateNumber(int steps);
    void UpdateLimt(int capacity);
    void ChanggeUILaout();
    void ShowNoAD();
    void ShowPopStepAD();

protected:
    void OnInit() override;
    void OnBeforeShow(UIWindowContextData* data) override;
    void OnClickCollider(engine::Node* button) override;
    // Closes the step offer or the no-video notice; otherwise the key goes to the screen beneath.
    bool OnAndroidBackDown() override;
    void OnDestroyWindow() override;

private:
    void SetText(std::string_view path, std::string text);
    void SetFill(float value);
    void Pop(std::string_view path);
    void ShowTime();
    void FitToast();
    void WatchStepVideo();
    void TakeScreenShot();
    void Toast(std::string_view key);
    engine::Routine PlayGrant(engine::Node* animation);
    engine::Routine HideToast();

    std::map<std::string, engine::TweenRef, std::less<>> pops_;
    float fill_ = 0;
    int steps_ = 0;
    int capacity_ = 0;
    int elapsed_ = 0;
    ScreenShot* shot_ = nullptr;
    TriggerforPopu* trigger_ = nullptr;
    engine::RoutineHandle grant_;
    engine::RoutineHandle toast_;
};
