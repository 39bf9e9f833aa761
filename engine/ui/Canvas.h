// Canvas: a drawing panel — the root of a UI tree, or a nested panel that sorts on its own.
//
// A root canvas (no canvas above it) covers the whole window: its size in canvas units is the
// reference resolution (1080 × 1920 portrait) scaled to match the window's width (or height, or a
// blend, by matchWidthOrHeight, as a canvas scaler does). Canvases draw in ascending
// sortingOrder; a nested canvas with overrideSorting draws its subtree as a separate panel at its
// own order (above its parent when the order is higher), one without it is part of its parent.
// Ties keep tree order. A panel's graphics receive touches only when its node also carries an
// enabled TouchReceiver. RectMask clips the drawing and the touches of everything below its node
// to its rectangle. Canvases register with the run's UiSystem when they awake.
// Left out: world-space and camera-space canvases, pixel-perfect snapping, sorting layers.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine::ui {

class Canvas : public Component {
public:
    Canvas() : Component(false) {}

    int sortingOrder = 0;
    bool overrideSorting = false;
    // Multiplies the opacity of everything this canvas draws, nested panels included (a window's
    // fade). Each graphic fades on its own; overlapping graphics are not flattened first.
    float alpha = 1;
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0; // 0 matches the width, 1 the height

    // A root canvas has no enabled canvas above it.
    bool isRootCanvas() const;
    Canvas* rootCanvas();
    // Whether this canvas draws as its own panel (a root, or nested with overrideSorting).
    bool isPanel() const { return isRootCanvas() || overrideSorting; }
    // The order this canvas's graphics draw at: its own for a panel, else its parent panel's.
    int renderOrder() const;
    // Canvas units to window pixels, as of the last layout pass (root canvases).
    float scaleFactor() const { return scaleFactor_; }
    Vec2 canvasSize() const { return canvasSize_; }

    void Awake() override;
    void OnDestroy() override;

private:
    friend class UiSystem;
    float scaleFactor_ = 1;
    Vec2 canvasSize_{1080, 1920};
    bool registered_ = false;
};

// The touch receiver of a panel: without one, the panel's graphics are drawn but never hit.
class TouchReceiver : public Component {
public:
    TouchReceiver() : Component(false) {}
};

// Clips the drawing and the touches of the node's descendants to the node's rectangle.
class RectMask : public Component {
public:
    RectMask() : Component(false) {}
};

} // namespace engine::ui
