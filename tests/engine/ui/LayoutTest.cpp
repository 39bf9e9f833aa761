#include <gtest/gtest.h>

#include "UiFixture.h"

namespace engine::ui::testing {
namespace {

class LayoutTest : public UiTest {};

struct WindowCase {
    int width, height;
};

// Anchors, pivot and stretch at two window sizes: a layout that ignored the scale or the canvas
// height derived from the width would put these corners elsewhere.
TEST_F(LayoutTest, AnchorsPivotAndStretchFollowTheWindow) {
    for (WindowCase w : {WindowCase{1080, 1920}, WindowCase{540, 1200}}) {
        SCOPED_TRACE(::testing::Message() << w.width << "x" << w.height);
        SetScreen(w.width, w.height);
        Node* root = Root("UI");
        // Top-left corner, pivot at its own top-left, 20 right and 30 down.
        RectTransform* corner = Box("Corner", root, {}, {200, 100});
        corner->SetAnchors({0, 1}, {0, 1});
        corner->SetPivot({0, 1});
        corner->SetAnchoredPosition({20, -30});
        // Stretched with a 40-unit margin all around.
        RectTransform* fill = Box("Fill", root, {}, {});
        fill->SetAnchors({0, 0}, {1, 1});
        fill->SetSizeDelta({-80, -80});
        ui.Layout();

        float s = w.width / 1080.0f;
        float canvasH = w.height / s;
        Vec2 c[4];
        corner->GetScreenCorners(c);
        EXPECT_NEAR(c[1].x, 20 * s, 1e-3);              // top-left x
        EXPECT_NEAR(c[1].y, (canvasH - 30) * s, 1e-2);  // top-left y
        EXPECT_NEAR(c[3].x, 220 * s, 1e-3);             // bottom-right x
        EXPECT_NEAR(c[3].y, (canvasH - 130) * s, 1e-2); // bottom-right y
        fill->GetScreenCorners(c);
        EXPECT_NEAR(c[0].x, 40 * s, 1e-3);
        EXPECT_NEAR(c[0].y, 40 * s, 1e-3);
        EXPECT_NEAR(c[2].x, w.width - 40 * s, 1e-2);
        EXPECT_NEAR(c[2].y, w.height - 40 * s, 1e-2);
        run.scene().DestroyImmediate(root);
    }
}

// Code that moves a node directly (tweens of local position, "translate the bar down by 100")
// must see the move reflected in anchoredPosition and must not be undone by the next layout.
TEST_F(LayoutTest, MovingTheNodeDirectlyUpdatesAnchoredPosition) {
    Node* root = Root("UI");
    RectTransform* bar = Box("Bar", root, {0, 0}, {300, 100});
    bar->SetAnchors({0.5f, 0}, {0.5f, 0});
    bar->SetAnchoredPosition({0, 200});
    ui.Layout();
    bar->node()->Translate({0, -100, 0});
    ui.Layout();
    EXPECT_NEAR(bar->anchoredPosition().y, 100, 1e-4);
    // A window resize keeps the anchored position, not the local one.
    SetScreen(1080, 2400);
    ui.Layout();
    EXPECT_NEAR(bar->anchoredPosition().y, 100, 1e-4);
    EXPECT_NEAR(bar->node()->localPosition().y, -1200 + 100, 1e-3);
}

TEST_F(LayoutTest, GridPlacesCellsFromTheStartCorner) {
    struct Case {
        GridCorner corner;
        GridAxis axis;
        std::vector<Vec2> expected; // anchored positions (pivot centred) of the 5 cells
    };
    // Cells 100 × 50, spacing 10 × 20, two columns, in a 400 × 400 content anchored top-left.
    const std::vector<Case> cases = {
        {GridCorner::UpperLeft,
         GridAxis::Horizontal,
         {{50, -25}, {160, -25}, {50, -95}, {160, -95}, {50, -165}}},
        {GridCorner::LowerRight,
         GridAxis::Horizontal,
         {{160, -165}, {50, -165}, {160, -95}, {50, -95}, {160, -25}}},
        {GridCorner::UpperLeft,
         GridAxis::Vertical,
         {{50, -25}, {50, -95}, {50, -165}, {160, -25}, {160, -95}}},
    };
    for (const Case& c : cases) {
        Node* root = Root("UI");
        RectTransform* content = Box("Content", root, {}, {400, 400});
        auto* grid = content->node()->AddComponent<GridLayoutGroup>();
        grid->cellSize = {100, 50};
        grid->spacing = {10, 20};
        grid->constraint =
            c.axis == GridAxis::Horizontal ? GridConstraint::FixedColumnCount : GridConstraint::FixedRowCount;
        grid->constraintCount = c.axis == GridAxis::Horizontal ? 2 : 3;
        grid->startCorner = c.corner;
        grid->startAxis = c.axis;
        std::vector<RectTransform*> cells;
        for (int i = 0; i < 5; ++i)
            cells.push_back(Box("Cell" + std::to_string(i), content->node(), {}, {1, 1}));
        ui.Layout();
        for (size_t i = 0; i < cells.size(); ++i) {
            SCOPED_TRACE(::testing::Message()
                         << "corner " << int(c.corner) << " axis " << int(c.axis) << " cell " << i);
            EXPECT_EQ(cells[i]->size(), (Vec2{100, 50}));
            EXPECT_NEAR(cells[i]->anchoredPosition().x, c.expected[i].x, 1e-3);
            EXPECT_NEAR(cells[i]->anchoredPosition().y, c.expected[i].y, 1e-3);
        }
        // Switched off, the grid leaves positions to the code that drives them.
        grid->SetEnabled(false);
        cells[0]->SetAnchoredPosition({999, 0});
        ui.Layout();
        EXPECT_EQ(cells[0]->anchoredPosition().x, 999);
        run.scene().DestroyImmediate(root);
    }
}

} // namespace
} // namespace engine::ui::testing
