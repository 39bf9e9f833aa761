// GridLayoutGroup: places the node's active children in a grid of equal cells.
//
// Cells fill along startAxis from startCorner, wrapping after constraintCount columns (or rows),
// or after as many as fit the rectangle when the count is flexible. The block of cells is aligned
// inside the padded rectangle by childAlignment. Children are anchored to the top-left corner and
// sized to cellSize. Switching the component off leaves the children where they are, so code (or
// tweens) can drive them. Layout runs in UiSystem::Layout.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

enum class GridCorner { UpperLeft, UpperRight, LowerLeft, LowerRight };
enum class GridAxis { Horizontal, Vertical };
enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class GridLayoutGroup : public Component, public ChildLayoutController {
public:
    GridLayoutGroup() : Component(false) {}

    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    GridCorner startCorner = GridCorner::UpperLeft;
    GridAxis startAxis = GridAxis::Horizontal;
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;
    Padding padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    void ArrangeChildren() override;
};

enum class FitMode { Unconstrained, PreferredSize };

// Sizes the node to the preferred size of its graphic (a label that grows with its text).
class ContentSizeFitter : public Component, public SelfLayoutController {
public:
    ContentSizeFitter() : Component(false) {}
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
    void ApplySelfLayout() override;
};

} // namespace engine::ui
