// RectTransform: the rectangle of a UI node inside its parent's rectangle, in canvas units.
//
// Anchors (min/max, fractions of the parent rectangle) say where the node hangs; the pivot is the
// point of the node's own rectangle that anchoredPosition places, relative to the anchors'
// reference point; sizeDelta adds to the anchored span (with equal anchors it is the size). The
// node's localPosition stays the source of truth for code that moves nodes directly: the layout
// pass re-derives anchoredPosition from it whenever the node was moved from outside, and writes it
// back when the parent's rectangle changes. Rectangles are recomputed by UiSystem::Layout, which
// also caches each node's local-to-window-pixel matrix for drawing and hit tests.
// Left out: driven-property tracking, layout elements' min/flexible sizes.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine::ui {

// An axis-aligned rectangle by its minimum corner and size.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Vec2 min() const { return {x, y}; }
    constexpr Vec2 max() const { return {x + width, y + height}; }
    constexpr Vec2 size() const { return {width, height}; }
    constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr bool Contains(Vec2 p) const {
        return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
    }
    constexpr bool operator==(const Rect&) const = default;
};

class RectTransform : public Component {
public:
    RectTransform() : Component(false) {}

    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    Vec2 anchoredPosition();
    void SetAnchorMin(Vec2 v) { anchorMin_ = v; }
    void SetAnchorMax(Vec2 v) { anchorMax_ = v; }
    void SetAnchors(Vec2 min, Vec2 max) { anchorMin_ = min, anchorMax_ = max; }
    void SetPivot(Vec2 v) { pivot_ = v; }
    void SetSizeDelta(Vec2 v) { sizeDelta_ = v; }
    void SetAnchoredPosition(Vec2 v);
    // Stretches over the whole parent (anchors 0..1, no size delta, centred).
    void Stretch();
    // Sets the size along the anchored span: sizeDelta = size - parent span.
    void SetSize(Vec2 size);

    // The rectangle in the node's own space (pivot at the origin) and its parent-space size, as of
    // the last layout pass.
    Rect rect() const { return rect_; }
    Vec2 size() const { return rect_.size(); }
    // Local to window pixels (origin bottom-left), as of the last layout pass.
    const Mat4& localToScreen() const { return toScreen_; }
    Vec2 LocalToScreen(Vec2 local) const;
    Vec2 ScreenToLocal(Vec2 screen) const;
    // The four corners of the rectangle in window pixels: bottom-left, top-left, top-right,
    // bottom-right.
    void GetScreenCorners(Vec2 out[4]) const;
    // Whether a window-pixel point falls inside the rectangle.
    bool ContainsScreenPoint(Vec2 screen) const;
    uint64_t layoutFrame() const { return layoutFrame_; }

    // Layout pass: recomputes the rectangle inside the parent rectangle (in the parent's space).
    void Layout(const Rect& parentRect, const Mat4& parentToScreen, uint64_t frame);
    // The root of a canvas: the rectangle is given (the whole canvas).
    void LayoutAsRoot(const Rect& rect, const Mat4& toScreen, uint64_t frame);

private:
    Vec2 ReferencePoint(const Rect& parentRect) const;
    void SyncFromNode();
    void WriteNode(Vec2 localXY);

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
    Vec2 anchoredPosition_{};
    Rect parentRect_{}; // the parent rectangle of the last layout pass
    Rect rect_{-50, -50, 100, 100};
    Mat4 toScreen_{};
    Mat4 fromScreen_{};
    uint64_t syncedStamp_ = ~uint64_t{0}; // the node's transform stamp after our last write or read
    uint64_t layoutFrame_ = 0;
};

} // namespace engine::ui
