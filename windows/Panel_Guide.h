// Panel_Guide: the first game's guide, a few pages the player turns with "btn_next" and
// "btn_next2" and closes with "close" or "close_gui"; closing it marks the guide as seen.
#pragma once

#include <string_view>

#include "ui/BaseWindow.h"
#include "ui/UIResourceDefine.h"
#include "ui/UIWindowProperty.h"

class Panel_Guide : public BaseWindow {
public:
    static constexpr UIResPathAttribute UIResPath{"UIPrefabs/Common/Panel_Guide"};
    static constexpr UIWindowProperty UIProperty{UIWindowType::Top, UIWindowBgMaskMode::Black, 0.45f};
    static constexpr std::string_view UINodePaths[] = {"Image/Scroll View",
                                                       "Image/Scroll View/Viewport/Content", "Image/Dots"};
    static constexpr float kTurnSeconds = 0.3f;
    // The page about zooming and moving the picture, and its text for each kind of device.
    static constexpr std::string_view kZoomPage = "Image/Scroll View/Viewport/Content/Page1/Text";
    static constexpr std::string_view kZoomTouch = "Pinch to zoom in and drag to move the picture.";
    static constexpr std::string_view kZoomDesktop =
        "Turn the mouse wheel to zoom in and drag to move the picture.";

    int page() const { return page_; }
    int pageCount() const;
    void NextPage();

protected:
    void OnInit() override;
    void OnAddBgMask(engine::Node* bg) override;
    bool OpensWithMotion() const override { return true; }
    engine::Node* MotionPanel() const override { return node()->Find("Image"); }
    void OnBeforeShow(UIWindowContextData* data) override;
    void OnClickCollider(engine::Node* button) override;
    bool OnAndroidBackDown() override;

private:
    void ShowPage(bool animate);
    void Close(int how);

    engine::Node* content_ = nullptr;
    int page_ = 0;
};
