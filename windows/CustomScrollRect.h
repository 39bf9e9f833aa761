// CustomScrollRect: a scroll view inside another one (a vertical list on a sideways pager). A drag
// across its own direction goes, whole, to the nearest CustomScrollRect at or above its
// grandparent while TranParent is true; the hub slot SetDirection switches that (the menu's
// "My Works" turns it off, so a sideways swipe there no longer changes pages). Wheel steps of a
// handed-off gesture go to the parent too; all other drags and wheel steps scroll this view.
#pragma once

#include "engine/ui/ScrollRect.h"
#include "hub/HubSlot.h"

class CustomScrollRect : public engine::ui::ScrollRect {
public:
    enum class Direction { Horizontal = 0, Vertical = 1 };

    bool TranParent = true;
    CustomScrollRect* m_Parent = nullptr;

    Direction OwnDirection() const { return horizontal ? Direction::Horizontal : Direction::Vertical; }
    // The nearest CustomScrollRect at or above the node's grandparent, or nullptr.
    CustomScrollRect* FindParentScroll() const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnBeginDrag(engine::ui::PointerEventData& data) override;
};

// Registers "CustomScrollRect", "CenterOnTurnPage" and "TopBannerLayout" as template types.
void RegisterMenuWidgets();
