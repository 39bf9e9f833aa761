// Panel_noad: "no video right now" over everything; "watch" or "close" takes it away.
// Panle_Loading: covers the screen while a long load runs; it has no behaviour of its own.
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
    void OnAndroidBackDown() override;
};

class Panle_Loading : public BaseWindow {
public:
    static constexpr UIResPathAttribute UIResPath{"UIPrefabs/Common/Panel_Loading"};
    static constexpr UIWindowProperty UIProperty{UIWindowType::Top, UIWindowBgMaskMode::None};
    static constexpr std::string_view UINodePaths[] = {"Card/Dots"};

protected:
    void OnBeforeShow(UIWindowContextData* data) override;
    void OnUpdate() override;

private:
    float elapsed_ = 0;
};
