/*
 * Moves a content rectangle inside a view rectangle in response to drags, wheel steps, stored
 * velocity and normalised positions. UpdateBounds measures both in the view's space,
 * CalculateOffset turns the cached bounds into the correction that brings the content back to an
 * edge, and SetContentAnchoredPosition applies pointer and Step moves and tells the listeners.
 * UpdateBounds must therefore run before CalculateOffset. The pointer handlers set the drag state
 * by which Step chooses between measuring the drag's velocity and gliding or springing back.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

namespace {

// Displacement shown for a pull of overStretching past an edge: it grows ever more slowly, stays
// below viewSize and keeps the sign. With a view of 200, a pull of 100 gives (1 - 1 / 1.275) *
// 200, about 43.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::abs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

float Axis(Vec2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}
void SetAxis(Vec2& v, int axis, float value) {
    (axis == 0 ? v.x : v.y) = value;
}

} // namespace

// The caller must keep velocity between calls. The polynomial in e approximates exp(-omega *
// deltaTime), which keeps the step stable at long frame times.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    if (deltaTime <= 0) return current;
    float omega = 2 / smoothTime;
    float x = omega * deltaTime;
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // Going from 0 to 10, an output of 10.2 has passed the target, so it is snapped to 10 and the
    // velocity becomes 0; otherwise the spring would swing back.
    if ((originalTo - current > 0) == (output > originalTo)) {
        output = originalTo;
        velocity = (output - originalTo) / deltaTime;
    }
    return output;
}

RectTransform* ScrollRect::View() const {
    if (viewport && !viewport->IsDestroyed()) return viewport;
    return node() ? node()->GetComponent<RectTransform>() : nullptr;
}

ScrollRect* ScrollRect::ParentScrollRect() const {
    if (handOffTarget && handOffTarget != this && !handOffTarget->IsDestroyed()) return handOffTarget;
    if (!node() || !node()->parent()) return nullptr;
    for (Node* n = node()->parent(); n; n = n->parent())
        if (auto* s = n->GetComponent<ScrollRect>(); s && s->enabled()) return s;
    return nullptr;
}

void ScrollRect::UpdateBounds() {
    RectTransform* view = View();
    viewBounds_ = view ? view->rect() : Rect{};
    if (!content || !view) {
        contentBounds_ = {};
        return;
    }
    // The content's corners in the viewport's space, from the nodes' current transforms.
    Mat4 m = content->node()->LocalToAncestor(view->node());
    Rect r = content->rect();
    Vec3 a = m.MultiplyPoint3x4({r.x, r.y, 0}), b = m.MultiplyPoint3x4({r.x + r.width, r.y + r.height, 0});
    Rect c{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    // Content smaller than the view behaves as if padded to the view's size around its pivot.
    Vec2 pivot = content->pivot();
    for (int axis = 0; axis < 2; ++axis) {
        float viewSize = axis == 0 ? viewBounds_.width : viewBounds_.height;
        float& size = axis == 0 ? c.width : c.height;
        float& min = axis == 0 ? c.x : c.y;
        // A view of 200 and content of 120 leave 80: with a pivot of 1 all of it goes below the
        // minimum edge, pinning the content to the top or right; with 0.5 each side gets 40.
        float excess = viewSize - size;
        if (excess > 0) {
            min -= excess * Axis(pivot, axis);
            size = viewSize;
        }
    }
    contentBounds_ = c;
}

// Returns the correction to add to a move of delta so that no gap shows at an edge. With a view of
// 0..100 and content at 30..230 after the move, minOffset is -30 and the content goes 30 left.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
    Vec2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Vec2 min = contentBounds_.min() + delta, max = contentBounds_.max() + delta;
    if (horizontal) {
        float maxOffset = viewBounds_.max().x - max.x, minOffset = viewBounds_.min().x - min.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical) {
        float maxOffset = viewBounds_.max().y - max.y, minOffset = viewBounds_.min().y - min.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vec2 position) {
    if (!content) return;
    Vec2 current = content->anchoredPosition();
    if (!horizontal) position.x = current.x;
    if (!vertical) position.y = current.y;
    if (position == current) return;
    content->SetAnchoredPosition(position);
    UpdateBounds();
    NotifyChanged();
}

void ScrollRect::NotifyChanged() {
    if (listeners_.empty()) return;
    Vec2 v = normalizedPosition();
    // The calls run on a copy, so a listener may add or remove listeners without invalidating the
    // loop; one removed during the pass is still called in it.
    std::vector<Listener> calls = listeners_;
    for (Listener& l : calls)
        l.fn(v);
}

uint64_t ScrollRect::AddValueChangedListener(std::function<void(Vec2)> fn) {
    listeners_.push_back({++nextId_, std::move(fn)});
    return nextId_;
}

void ScrollRect::RemoveValueChangedListener(uint64_t id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

float ScrollRect::NormalizedPosition(int axis) {
    UpdateBounds();
    float contentSize = axis == 0 ? contentBounds_.width : contentBounds_.height;
    float viewSize = axis == 0 ? viewBounds_.width : viewBounds_.height;
    float viewMin = Axis(viewBounds_.min(), axis), contentMin = Axis(contentBounds_.min(), axis);
    if (contentSize <= viewSize + 1e-4f) return viewMin > contentMin ? 1.0f : 0.0f;
    return (viewMin - contentMin) / (contentSize - viewSize);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
    if (!content) return;
    UpdateBounds();
    float contentSize = axis == 0 ? contentBounds_.width : contentBounds_.height;
    float viewSize = axis == 0 ? viewBounds_.width : viewBounds_.height;
    // With the view's minimum at 0, a view size of 100 and content of 300, hidden is 200 and a
    // value of 0.25 puts the content's minimum at -50.
    float hidden = contentSize - viewSize;
    float targetMin = Axis(viewBounds_.min(), axis) - value * hidden;
    Vec2 pos = content->anchoredPosition();
    float next = Axis(pos, axis) + targetMin - Axis(contentBounds_.min(), axis);
    if (std::abs(Axis(pos, axis) - next) > 0.01f) {
        SetAxis(pos, axis, next);
        content->SetAnchoredPosition(pos);
        SetAxis(velocity_, axis, 0);
        UpdateBounds();
        NotifyChanged();
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    routeToParent_ = false;
    if (!isActiveAndEnabled()) return;
    if (handOffCrossDrag) {
        if (ScrollRect* parent = ParentScrollRect()) {
            Vec2 moved = data.position - data.pressPosition;
            bool dragHorizontal = std::abs(moved.x) > std::abs(moved.y);
            // A tie counts as vertical. A view with horizontal set hands off vertical drags even
            // when it scrolls vertically too.
            if (dragHorizontal != horizontal) {
                routeToParent_ = true;
                // Stops the parent's own glide before its drag starts.
                parent->OnInitializePotentialDrag(data);
                parent->OnBeginDrag(data);
                return;
            }
        }
    }
    RectTransform* view = View();
    if (!content || !view) return;
    UpdateBounds();
    // From the press, not from where the drag threshold was crossed, so the content stays under
    // the finger.
    pointerStartLocal_ = view->ScreenToLocal(data.pressPosition);
    contentStartPosition_ = content->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    if (routeToParent_) {
        if (ScrollRect* parent = ParentScrollRect()) parent->OnDrag(data);
        return;
    }
    RectTransform* view = View();
    if (!dragging_ || !content || !view || !isActiveAndEnabled()) return;
    UpdateBounds();
    // The position is rebuilt from the start of the drag on each event, so edge corrections do not
    // pile up from one event to the next.
    Vec2 delta = view->ScreenToLocal(data.position) - pointerStartLocal_;
    Vec2 position = contentStartPosition_ + delta;
    Vec2 offset = CalculateOffset(position - content->anchoredPosition());
    position += offset;
    if (movementType == MovementType::Elastic) {
        // The offset has put the content back on the edge; subtracting the damped pull lets it
        // overhang. Pulled 100 too far right in a view 200 wide, offset.x is -100 and the content
        // ends about 43 past the edge.
        if (offset.x != 0) position.x -= RubberDelta(offset.x, viewBounds_.width);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, viewBounds_.height);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
    if (routeToParent_) {
        routeToParent_ = false;
        if (ScrollRect* parent = ParentScrollRect()) parent->OnEndDrag(data);
        return;
    }
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& data) {
    if (routeToParent_) {
        if (ScrollRect* parent = ParentScrollRect()) parent->OnScroll(data);
        return;
    }
    if (!content || !isActiveAndEnabled()) return;
    UpdateBounds();
    Vec2 delta = data.scrollDelta;
    // A wheel step of +1 in y moves the content down. A view with one direction uses the larger
    // component: in a horizontal one y = 1 becomes x = -1, 20 units to the left at the default
    // sensitivity.
    delta.y = -delta.y;
    if (vertical && !horizontal) {
        if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vec2 position = content->anchoredPosition() + delta * scrollSensitivity;
    if (movementType == MovementType::Clamped)
        position += CalculateOffset(position - content->anchoredPosition());
    SetContentAnchoredPosition(position);
}

void ScrollRect::Awake() {
    RectTransform* view = View();
    if (clipToViewport && view && !view->node()->GetComponent<RectMask>())
        view->node()->AddComponent<RectMask>();
}

void ScrollRect::OnDisable() {
    // Dropping the drag here makes later OnDrag calls of the same gesture do nothing.
    dragging_ = false;
    routeToParent_ = false;
    velocity_ = {};
}

void ScrollRect::LateUpdate() {
    Engine* run = Engine::TryCurrent();
    if (run) Step(run->time().unscaledDeltaTime);
}

void ScrollRect::Step(float dt) {
    if (!content || dt <= 0) return;
    UpdateBounds();
    Vec2 offset = CalculateOffset({});
    if (!dragging_ && (offset != Vec2{} || velocity_ != Vec2{})) {
        Vec2 position = content->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            float v = Axis(velocity_, axis);
            if (movementType == MovementType::Elastic && Axis(offset, axis) != 0) {
                float p = Axis(position, axis);
                SetAxis(position, axis, SmoothDamp(p, p + Axis(offset, axis), v, elasticity, dt));
                if (std::abs(v) < 1) v = 0;
            } else if (inertia) {
                // The rate is the share of velocity left after one second, whatever the frame
                // rate: 0.135 leaves 13.5% after 1 s and about 36.7% after 0.5 s. Such decay does
                // not reach zero by itself, hence the cut-off below 1.
                v *= std::pow(decelerationRate, dt);
                if (std::abs(v) < 1) v = 0;
                SetAxis(position, axis, Axis(position, axis) + v * dt);
            } else {
                v = 0;
            }
            SetAxis(velocity_, axis, v);
        }
        if (movementType == MovementType::Clamped) {
            Vec2 current = content->anchoredPosition();
            position += CalculateOffset(position - current);
        }
        SetContentAnchoredPosition(position);
    }
    Vec2 now = content->anchoredPosition();
    if (dragging_ && inertia && hasPrev_) {
        // Smooths the drag's velocity over frames: at dt = 1/60 a sixth of the new value is mixed
        // in, from 0.1 s on all of it. hasPrev_ keeps the first step from measuring against an
        // unset prevPosition_.
        Vec2 fresh = (now - prevPosition_) / dt;
        velocity_ = Vec2::Lerp(velocity_, fresh, std::min(1.0f, dt * 10));
    }
    prevPosition_ = now;
    hasPrev_ = true;
}

} // namespace engine::ui
