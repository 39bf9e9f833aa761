/*
 * Works out a grid from the node's rectangle and its active children, then writes anchors, size
 * and position into each child; a second component instead sizes its own node from its graphic.
 * The grid reads the node's rectangle as it stands, so that has to be current before the children
 * are arranged. Both passes leave everything alone when the RectTransform they need is absent.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

void GridLayoutGroup::ArrangeChildren() {
    RectTransform* self = node() ? node()->GetComponent<RectTransform>() : nullptr;
    if (!self) return;
    // Inactive children and those without a RectTransform take no cell, so the ones after them
    // close the gap.
    std::vector<RectTransform*> children;
    for (size_t i = 0; i < node()->ChildCount(); ++i) {
        Node* c = node()->GetChild(i);
        if (!c->activeSelf()) continue;
        if (auto* rt = c->GetComponent<RectTransform>()) children.push_back(rt);
    }
    int count = int(children.size());
    if (count == 0) return;
    Rect r = self->rect();
    int cellsX = 1, cellsY = 1;
    if (constraint == GridConstraint::FixedColumnCount) {
        cellsX = std::max(1, constraintCount);
        // Rounds up so that a partly filled last row counts: 7 children in 3 columns give (7 + 2)
        // / 3 = 3 rows.
        cellsY = (count + cellsX - 1) / cellsX;
    } else if (constraint == GridConstraint::FixedRowCount) {
        cellsY = std::max(1, constraintCount);
        cellsX = (count + cellsY - 1) / cellsY;
    } else {
        float stepX = cellSize.x + spacing.x, stepY = cellSize.y + spacing.y;
        cellsX =
            stepX <= 0
                ? INT_MAX
                : std::max(1, int(std::floor((r.width - padding.left - padding.right + spacing.x + 0.001f) /
                                             stepX)));
        cellsY =
            stepY <= 0
                ? INT_MAX
                : std::max(1, int(std::floor((r.height - padding.top - padding.bottom + spacing.y + 0.001f) /
                                             stepY)));
    }
    // Relies on the order of GridCorner: odd values are the right-hand corners and values from 2
    // up are the lower ones, so LowerLeft (2) gives cornerX 0 and cornerY 1.
    int cornerX = int(startCorner) % 2, cornerY = int(startCorner) / 2;
    // perMain is where a line wraps, while actualX and actualY shrink to the cells in use, so that
    // alignment moves the visible block: 2 children with room for 5 columns give actualX 2.
    int perMain, actualX, actualY;
    if (startAxis == GridAxis::Horizontal) {
        perMain = cellsX;
        actualX = std::clamp(cellsX, 1, count);
        actualY = std::clamp(cellsY, 1, (count + perMain - 1) / perMain);
    } else {
        perMain = cellsY;
        actualY = std::clamp(cellsY, 1, count);
        actualX = std::clamp(cellsX, 1, (count + perMain - 1) / perMain);
    }
    Vec2 required{actualX * cellSize.x + (actualX - 1) * spacing.x,
                  actualY * cellSize.y + (actualY - 1) * spacing.y};
    // The remainder picks the column and the quotient the row, each as 0, 0.5 or 1; value 5 gives
    // alignX 1 and alignY 0.5.
    float alignX = float(int(childAlignment) % 3) * 0.5f, alignY = float(int(childAlignment) / 3) * 0.5f;
    // Offsets from the top-left corner of the rectangle, y growing downwards.
    float startX = padding.left + (r.width - required.x - padding.left - padding.right) * alignX;
    float startY = padding.top + (r.height - required.y - padding.top - padding.bottom) * alignY;
    for (int i = 0; i < count; ++i) {
        int x = startAxis == GridAxis::Horizontal ? i % perMain : i / perMain;
        int y = startAxis == GridAxis::Horizontal ? i / perMain : i % perMain;
        if (cornerX == 1) x = actualX - 1 - x;
        if (cornerY == 1) y = actualY - 1 - y;
        RectTransform* c = children[size_t(i)];
        c->SetAnchors({0, 1}, {0, 1});
        c->SetSizeDelta(cellSize);
        float px = startX + (cellSize.x + spacing.x) * float(x);
        float py = startY + (cellSize.y + spacing.y) * float(y);
        Vec2 pivot = c->pivot();
        // Moves from the cell's top-left corner to the child's pivot and flips y, since py grows
        // downwards. A 100 unit cell at px 110, py 0 with a centred pivot lands at (160, -50).
        c->SetAnchoredPosition({px + cellSize.x * pivot.x, -py - cellSize.y * (1 - pivot.y)});
    }
}

// An unconstrained axis keeps its size delta. The preferred size is written as a delta, so it
// equals the final size only where the anchors coincide on that axis.
void ContentSizeFitter::ApplySelfLayout() {
    RectTransform* rt = node() ? node()->GetComponent<RectTransform>() : nullptr;
    Graphic* g = node() ? node()->GetComponent<Graphic>() : nullptr;
    if (!rt || !g) return;
    Vec2 size = rt->sizeDelta();
    Vec2 preferred = g->PreferredSize();
    if (horizontalFit == FitMode::PreferredSize) size.x = preferred.x;
    if (verticalFit == FitMode::PreferredSize) size.y = preferred.y;
    rt->SetSizeDelta(size);
}

} // namespace engine::ui
