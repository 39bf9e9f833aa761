// Panel_Set: the settings window — sound effects and music, each an on/off switch that the sound
// manager stores, so the choice holds across runs.
#pragma once

#include <string_view>

#include "ui/BaseWindow.h"
#include "ui/UIResourceDefine.h"
#include "ui/UIWindowProperty.h"

class Toogle_com;

class Panel_Set : public BaseWindow {
public:
    static constexpr UIResPathAttribute UIResPath{"UIPrefabs/Common/Panel_Set"};
    static constexpr UIWindowProperty UIProperty{UIWindowType::Popup, UIWindowBgMaskMode::Black, 0.45f};
    static constexpr std::string_view UINodePaths[] = {
        "bg/sound",           "bg/sound/sound_btn", "bg/sound/hand",   "bg/sound/choice", "bg/music",
        "bg/music/music_btn", "bg/music/hand",      "bg/music/choice", "bg/close"};
    static constexpr float kSlideSeconds = 0.3f;

    Toogle_com* sound_con = nullptr;
    Toogle_com* music_con = nullptr;

protected:
    void OnInit() override;
    void OnAddBgMask(engine::Node* bg) override;
    bool OpensWithMotion() const override { return true; }
    engine::Node* MotionPanel() const override { return node()->Find("bg"); }
    void OnClickCollider(engine::Node* button) override;
    bool OnAndroidBackDown() override;
};
