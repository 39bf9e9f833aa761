// ScrollRect: a scroll view — content dragged inside a clipping viewport, with inertia and an
// elastic pull back past the edges.
//
// The content is a RectTransform inside the viewport (the scroll view's own node when no viewport
// is set). Dragging moves the content with the pointer; past an edge an elastic view resists
// (rubber band) and springs back over about `elasticity` seconds once released; a clamped one
// stops at the edge. After a release the content keeps the drag's velocity and slows by
// decelerationRate per second. normalizedPosition is 0 at the left/bottom and 1 at the
// right/top. With handOffCrossDrag, a drag across this view's direction (a horizontal view's
// direction is horizontal, any other's vertical) is passed, whole, to the nearest scroll view
// above this one — a vertical list inside a sideways pager. The drag handlers are virtual so that
// a game widget can build paging on top.
// Left out: scrollbars, content-size fitting, drag by mouse buttons other than the first.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
public:
    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 20; // canvas units per wheel step
    bool handOffCrossDrag = false;
    // Clips the content to the viewport (adds a RectMask there when it starts).
    bool clipToViewport = true;
    // Where handed-off drags go; the nearest scroll view above when not set.
    ScrollRect* handOffTarget = nullptr;

    Vec2 velocity() const { return velocity_; }
    void SetVelocity(Vec2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {}; }
    bool isDragging() const { return dragging_; }
    // The scroll view the current gesture was handed to, if any.
    bool isHandingOff() const { return routeToParent_; }

    Vec2 normalizedPosition() { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void SetNormalizedPosition(Vec2 v) {
        SetNormalizedPosition(v.x, 0);
        SetNormalizedPosition(v.y, 1);
    }
    float horizontalNormalizedPosition() { return NormalizedPosition(0); }
    float verticalNormalizedPosition() { return NormalizedPosition(1); }
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }

    // Called with the normalised position whenever the content moves.
    uint64_t AddValueChangedListener(std::function<void(Vec2)> fn);
    void RemoveValueChangedListener(uint64_t id);

    // handOffTarget, or else the nearest scroll view above this one's node.
    ScrollRect* ParentScrollRect() const;

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnScroll(PointerEventData& data) override;
    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;
    // One frame of inertia and elasticity, for a given frame time.
    void Step(float deltaTime);

private:
    RectTransform* View() const;
    void UpdateBounds();
    Vec2 CalculateOffset(Vec2 delta) const;
    void SetContentAnchoredPosition(Vec2 position);
    float NormalizedPosition(int axis);
    void SetNormalizedPosition(float value, int axis);
    void NotifyChanged();

    Rect viewBounds_, contentBounds_;
    Vec2 velocity_;
    Vec2 prevPosition_;
    Vec2 pointerStartLocal_;
    Vec2 contentStartPosition_;
    bool dragging_ = false;
    bool routeToParent_ = false;
    bool hasPrev_ = false;
    struct Listener {
        uint64_t id;
        std::function<void(Vec2)> fn;
    };
    std::vector<Listener> listeners_;
    uint64_t nextId_ = 0;
};

// Unity-compatible critically damped spring towards a target (used by the elastic return).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);

} // namespace engine::ui
