/*
 * Keeps a current page and a glide target. Swipes, wheel steps and hub clicks choose index_ and
 * put that page's position in targetP; Update then moves the view there frame by frame and sets
 * targetP back to -1 on arrival. Init has to run first, since the page count is the size of the
 * list it builds. Only Turn raises OnBannerClick, so a page chosen through the hub is not
 * announced back to it.
 */
#include "windows/CenterOnTurnPage.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/ui/Image.h"
#include "hub/GameRespons.h"

void CenterOnTurnPage::Init() {
    const size_t n = content ? content->node()->ChildCount() : 0;
    pagePositions_.clear();
    // Five pages sit at 0, 0.25, 0.5, 0.75 and 1; a single page takes 0, which avoids dividing by
    // zero.
    for (size_t i = 0; i < n; ++i)
        pagePositions_.push_back(n > 1 ? float(i) / float(n - 1) : 0.0f);
    // Keeps the current page where it still exists after a rebuild; the inner max keeps clamp's
    // upper bound from falling below 0 when there are no pages.
    index_ = std::clamp(index_, 0, std::max(0, int(n) - 1));
    // Init may run again, and a second subscription would handle each click twice.
    if (followTabs && !listening_) {
        GameRespons::SetPoint.Add([this](int i) { SetPointClick(i); }, this);
        listening_ = true;
    }
    SetPointColor();
}

float CenterOnTurnPage::PagePosition(int i) const {
    return i >= 0 && i < PageCount() ? pagePositions_[size_t(i)] : 0.0f;
}

void CenterOnTurnPage::Update() {
    if (isDragging() || targetP == -1) return;
    // At Speed 30 a frame of 1/60 s gives t = 0.5, half the remaining way; the cap at 1 stops a
    // long frame from overshooting.
    const float t = std::clamp(engine::Engine::Current().time().deltaTime * Speed, 0.0f, 1.0f);
    const float now = horizontalNormalizedPosition();
    const float next = now + (targetP - now) * t;
    if (std::abs(next - targetP) < 0.001f) {
        SetHorizontalNormalizedPosition(targetP);
        targetP = -1;
        return;
    }
    SetHorizontalNormalizedPosition(next);
}

void CenterOnTurnPage::OnDestroy() {
    CustomScrollRect::OnDestroy();
    GameRespons::SetPoint.RemoveOwner(this);
}

void CenterOnTurnPage::OnBeginDrag(engine::ui::PointerEventData& data) {
    CustomScrollRect::OnBeginDrag(data);
    dragStart_ = horizontalNormalizedPosition();
}

void CenterOnTurnPage::OnEndDrag(engine::ui::PointerEventData& data) {
    const bool own = !isHandingOff();
    CustomScrollRect::OnEndDrag(data);
    if (!own || PageCount() == 0) return;
    StopMovement();
    // Dragging from 0.50 to 0.45 gives d = 0.05 and steps back a page. A shorter drag, or one past
    // an end, leaves index_ alone and Turn glides back to it.
    const float d = dragStart_ - horizontalNormalizedPosition();
    if (d > 0.01f && index_ - 1 >= 0)
        --index_;
    else if (d < -0.01f && index_ + 1 < PageCount())
        ++index_;
    Turn(index_);
}

void CenterOnTurnPage::OnScroll(engine::ui::PointerEventData& data) {
    if (isHandingOff()) {
        CustomScrollRect::OnScroll(data);
        return;
    }
    const engine::Vec2 d = data.scrollDelta;
    // The larger axis decides, and x is negated so that a positive step means back on both.
    const float step = std::abs(d.y) >= std::abs(d.x) ? d.y : -d.x;
    const double now = engine::Engine::Current().time().realtimeSinceStartup;
    if (step == 0 || PageCount() == 0 || now - lastWheel_ < kWheelPause) return;
    // Only an accepted step restarts the pause, so ignored ones do not lengthen it.
    lastWheel_ = now;
    Turn(index_ + (step > 0 ? -1 : 1));
}

void CenterOnTurnPage::Turn(int i) {
    index_ = std::clamp(i, 0, std::max(0, PageCount() - 1));
    SetPointColor();
    MoveTo(index_);
    if (followTabs) GameRespons::OnBannerClick.Raise(index_);
}

int CenterOnTurnPage::SetPoint(int a) {
    index_ -= a;
    if (index_ < 0) {
        index_ = 0;
        return index_;
    }
    if (index_ > PageCount() - 1) {
        index_ = std::max(0, PageCount() - 1);
        return index_;
    }
    SetPointColor();
    MoveTo(index_);
    return index_;
}

void CenterOnTurnPage::SetPointClick(int i) {
    if (i >= 0 && i < PageCount()) index_ = i;
    MoveTo(index_);
}

void CenterOnTurnPage::SetPointColor() {
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i]) points[i]->color = {1, 1, 1, int(i) == index_ ? 1.0f : 0.5f};
}

void CenterOnTurnPage::MoveTo(int i) {
    targetP = PagePosition(i);
}
