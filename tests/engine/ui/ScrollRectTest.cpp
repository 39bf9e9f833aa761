#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/ScrollRect.h"

namespace engine::ui::testing {
namespace {

// A vertical list: a 400 × 400 viewport (its own node) with 400 × 1200 content pinned to the top.
class ScrollRectTest : public UiTest {
protected:
    ScrollRect* MakeList(Node* parent, Vec2 pos, bool horizontalView = false) {
        RectTransform* view = Box(horizontalView ? "Pager" : "List", parent, pos, {400, 400});
        view->node()->AddComponent<Image>();
        RectTransform* content =
            Box("Content", view->node(), {}, horizontalView ? Vec2{1200, 400} : Vec2{400, 1200});
        content->SetAnchors({0, 1}, {0, 1});
        content->SetPivot({0, 1});
        content->SetAnchoredPosition({0, 0});
        auto* s = view->node()->AddComponent<ScrollRect>();
        s->content = content;
        s->horizontal = horizontalView;
        s->vertical = !horizontalView;
        ui.Layout();
        return s;
    }
    void Settle(ScrollRect* s, float seconds) {
        for (float t = 0; t < seconds; t += 1 / 60.0f)
            s->Step(1 / 60.0f);
    }
    // A drag in window pixels, one move per frame, each frame also stepping the view.
    void Drag(ScrollRect* s, Vec2 from, Vec2 to, int frames) {
        ui.events().PointerDown(0, from);
        for (int i = 1; i <= frames; ++i) {
            ui.events().PointerMove(0, Vec2::Lerp(from, to, float(i) / float(frames)));
            s->Step(1 / 60.0f);
        }
        ui.events().PointerUp(0, to);
    }
};

TEST_F(ScrollRectTest, InertiaCarriesOnAndSettles) {
    Node* root = Root("UI");
    ScrollRect* s = MakeList(root, {0, 0});
    Drag(s, Px({0, -100}), Px({0, 100}), 10);
    float afterDrag = s->content->anchoredPosition().y;
    EXPECT_NEAR(afterDrag, 200, 1);
    EXPECT_GT(s->velocity().y, 100);
    Settle(s, 0.2f);
    EXPECT_GT(s->content->anchoredPosition().y, afterDrag + 10);
    Settle(s, 10);
    EXPECT_EQ(s->velocity(), Vec2{});
    float settled = s->content->anchoredPosition().y;
    Settle(s, 1);
    EXPECT_EQ(s->content->anchoredPosition().y, settled);
    EXPECT_LE(settled, 800 + 0.5f); // never rests past the end
}

TEST_F(ScrollRectTest, ElasticPullReturnsToTheEdge) {
    Node* root = Root("UI");
    ScrollRect* s = MakeList(root, {0, 0});
    // Pull the top edge down by 300 pixels: the rubber band gives less than the pointer moved.
    Drag(s, Px({0, 100}), Px({0, -200}), 10);
    float pulled = s->content->anchoredPosition().y;
    EXPECT_LT(pulled, -10);
    EXPECT_GT(pulled, -300);
    Settle(s, 1.5f);
    EXPECT_NEAR(s->content->anchoredPosition().y, 0, 0.5f);
    // Clamped views never leave their bounds.
    s->movementType = MovementType::Clamped;
    Drag(s, Px({0, 100}), Px({0, -200}), 10);
    EXPECT_NEAR(s->content->anchoredPosition().y, 0, 1e-3);
}

TEST_F(ScrollRectTest, NormalizedPositionMapsBothWays) {
    Node* root = Root("UI");
    ScrollRect* s = MakeList(root, {0, 0});
    // Content at its top: the vertical position is 1 (top), 0 at the bottom.
    EXPECT_NEAR(s->verticalNormalizedPosition(), 1, 1e-4);
    s->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(s->content->anchoredPosition().y, 800, 1e-3);
    s->SetVerticalNormalizedPosition(0.25f);
    EXPECT_NEAR(s->content->anchoredPosition().y, 600, 1e-3);
    EXPECT_NEAR(s->verticalNormalizedPosition(), 0.25f, 1e-4);
    ScrollRect* pager = MakeList(root, {0, 500}, true);
    pager->SetHorizontalNormalizedPosition(0.5f);
    EXPECT_NEAR(pager->content->anchoredPosition().x, -400, 1e-3);
}

TEST_F(ScrollRectTest, CrossDirectionDragGoesToTheParent) {
    Node* root = Root("UI");
    ScrollRect* pager = MakeList(root, {0, 0}, true);
    ScrollRect* list = MakeList(pager->content->node(), {0, 0});
    list->node()->GetComponent<RectTransform>()->SetAnchors({0, 1}, {0, 1});
    list->node()->GetComponent<RectTransform>()->SetAnchoredPosition({200, -200});
    ui.Layout();
    list->handOffCrossDrag = true;
    // Sideways over the list: the pager moves, the list does not.
    Drag(list, Px({100, 0}), Px({-100, 0}), 10);
    EXPECT_NEAR(pager->content->anchoredPosition().x, -200, 1);
    EXPECT_NEAR(list->content->anchoredPosition().y, 0, 1e-3);
    EXPECT_FALSE(list->isHandingOff());
    // Along the list: the list scrolls, the pager stays.
    float pagerX = pager->content->anchoredPosition().x;
    Drag(list, Px({-100, -100}), Px({-100, 100}), 10);
    EXPECT_NEAR(list->content->anchoredPosition().y, 200, 1);
    EXPECT_NEAR(pager->content->anchoredPosition().x, pagerX, 1);
}

TEST_F(ScrollRectTest, DragOverAButtonScrollsInsteadOfClickingAndTheViewportClipsTaps) {
    Node* root = Root("UI");
    ScrollRect* s = MakeList(root, {0, 0});
    int clicks = 0;
    // An item across the top 200 units of the list.
    RectTransform* item = Box("Item", s->content->node(), {}, {400, 200});
    item->SetAnchors({0.5f, 1}, {0.5f, 1});
    item->SetPivot({0.5f, 1});
    item->SetAnchoredPosition({0, 0});
    item->node()->AddComponent<Image>();
    item->node()->AddComponent<Button>()->AddListener([&] { ++clicks; });
    ui.Layout();
    Drag(s, Px({0, 100}), Px({0, 200}), 5);
    EXPECT_EQ(clicks, 0);
    EXPECT_NEAR(s->content->anchoredPosition().y, 100, 1);
    // The item now reaches 100 units above the viewport: a tap there is clipped away.
    EXPECT_NE(s->node()->GetComponent<RectMask>(), nullptr);
    Tap(Px({0, 250}));
    EXPECT_EQ(clicks, 0);
    Tap(Px({0, 150}));
    EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace engine::ui::testing
