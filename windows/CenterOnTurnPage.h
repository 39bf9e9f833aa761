// CenterOnTurnPage: a sideways pager that snaps to whole pages — the scenes carousel and the
// menu's category pages. Page i of n sits at the normalised position i / (n − 1); a swipe of more
// than 0.01 steps one page, and the view glides to the page (Speed per second of the remaining
// way). Dots (points) show the page, white for the current one. The category pager also follows
// the tab strip through the hub (SetPoint) and tells it where a swipe went (OnBannerClick); the
// carousel sets followTabs false so the two stay apart. On the desktop a wheel step over the pager
// turns one page (up or left: back), at most one page per kWheelPause seconds.
#pragma once

#include <vector>

#include "windows/CustomScrollRect.h"

namespace engine::ui {
class Image;
}

class CenterOnTurnPage : public CustomScrollRect {
public:
    float Speed = 30;
    std::vector<engine::ui::Image*> points;
    float targetP = -1; // the normalised position being glided to; −1 when idle
    bool followTabs = true;
    static constexpr float kWheelPause = 0.25f;

    // Takes the content's children as the pages; call again after the pages change.
    void Init();
    int index() const { return index_; }
    int PageCount() const { return int(pagePositions_.size()); }
    float PagePosition(int i) const;
    // The arrow buttons: index − a, kept in range (an arrow at an end moves nothing).
    int SetPoint(int a);
    // Goes to page i; an unknown page glides back to the current one. The dots stay as they are.
    void SetPointClick(int i);

    void Update() override;
    void OnDestroy() override;
    void OnBeginDrag(engine::ui::PointerEventData& data) override;
    void OnEndDrag(engine::ui::PointerEventData& data) override;
    void OnScroll(engine::ui::PointerEventData& data) override;

private:
    void SetPointColor();
    void MoveTo(int i);
    // Goes to page i as a swipe does: dots, glide, and the strip told.
    void Turn(int i);

    std::vector<float> pagePositions_;
    int index_ = 0;
    float dragStart_ = 0;
    bool listening_ = false;
    double lastWheel_ = -1e9;
};
