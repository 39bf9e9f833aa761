// Panel_noad: "no video right now" over everything; "watch" or "close" takes it away.
// Panle_Loading: covers the screen while a load runs. It takes taps at once but shows itself only
// once the load has run for kRevealDelay, so a quick scene change does not flash it; shown with
// the context GameWindows::kLoadingAtOnce, it shows at once.
#pragma once

#include <string_view>

#include "ui/BaseWindow.h"
#include "ui/UIResourceDefine.h"
#include "ui/UIWindowProperty.h"

class Panel_noad : public BaseWindow {
public:
    static constexpr UIResPathAttribute UIResPath{"UIPrefabs/Common/Panel_noad"};
    static constexpr UIWindowProperty UIProperty{UIWindowType::Top2, UIWindowBgMaskMode::Black, 0.45f};
    static constexpr std::string_view UINodePaths[] = {"bg/watch", "bg/close"};

protected:
    void OnAddBgMask(engine::Node* bg) override;
    bool OpensWithMotion() const override { return true; }
    engine::Node* MotionPanel() const override { return node()->Find("bg"); }
    void OnClickCollider(engine::Node* button) override;
    bool OnAndroidBackDown() override;
};

class Panle_Loading : public BaseWindow {
public:
    static constexpr UIResPathAttribute UIResPath{"UIPrefabs/Common/Panel_Loading"};
    static constexpr UIWindowProperty UIProperty{UIWindowType::Top, UIWindowBgMaskMode::None};
    static constexpr std::string_view UINodePaths[] = {"Sky", "Card", "Card/Dots"};
    static constexpr float kRevealDelay = 0.6f; // longer than a scene change's own wait and its frames

    // Whether the player sees it (it may be shown and still waiting for its delay).
    bool revealed() const { return revealed_; }

protected:
    void OnBeforeShow(UIWindowContextData* data) override;
    void OnUpdate() override;
    // Nothing goes back while a load runs.
    bool OnAndroidBackDown() override { return true; }

private:
    void Reveal(bool on);

    float elapsed_ = 0;
    bool revealed_ = false;
};
