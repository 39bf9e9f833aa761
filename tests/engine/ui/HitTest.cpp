#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/ScrollRect.h"

namespace engine::ui::testing {
namespace {

class HitTest : public UiTest {};

// Two overlapping buttons: the later sibling draws on top and takes the tap; each way of taking
// the top one out of play says whether the one below may then receive it.
TEST_F(HitTest, TapReachesTopmostEligibleButton) {
    struct Case {
        const char* name;
        void (*change)(Button* top);
        int topClicks, bottomClicks;
    };
    const Case cases[] = {
        {"as built", [](Button*) {}, 1, 0},
        {"top hidden", [](Button* b) { b->node()->SetActive(false); }, 0, 1},
        {"top not a raycast target",
         [](Button* b) { b->node()->GetComponent<Image>()->raycastTarget = false; }, 0, 1},
        // A non-interactable button still covers what is under it but reacts to nothing.
        {"top not interactable", [](Button* b) { b->SetInteractable(false); }, 0, 0},
        {"top button disabled", [](Button* b) { b->SetEnabled(false); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* root = Root("UI");
        int bottom = 0, top = 0;
        MakeButton("Bottom", root, {0, 0}, {300, 300}, &bottom);
        Button* topButton = MakeButton("Top", root, {50, 0}, {300, 300}, &top);
        c.change(topButton);
        Tap(Px({60, 0}));
        EXPECT_EQ(top, c.topClicks);
        EXPECT_EQ(bottom, c.bottomClicks);
        run.scene().DestroyImmediate(root);
    }
}

TEST_F(HitTest, SortingOverrideLiftsANestedPanelAboveLaterSiblings) {
    Node* root = Root("UI", 100);
    int lifted = 0, cover = 0;
    Button* liftedButton = MakeButton("Lifted", root, {0, 0}, {300, 300}, &lifted);
    MakeButton("Cover", root, {0, 0}, {600, 600}, &cover);
    Tap(Px({0, 0}));
    EXPECT_EQ(cover, 1);

    auto* panel = liftedButton->node()->AddComponent<Canvas>();
    panel->overrideSorting = true;
    panel->sortingOrder = 800;
    // Without its own touch receiver a lifted panel is drawn but cannot be hit: the tap falls
    // through to the panel below.
    Tap(Px({0, 0}));
    EXPECT_EQ(lifted, 0);
    EXPECT_EQ(cover, 2);
    liftedButton->node()->AddComponent<TouchReceiver>();
    Tap(Px({0, 0}));
    EXPECT_EQ(lifted, 1);
    EXPECT_EQ(cover, 2);

    // A separate root canvas with a higher order covers both.
    Node* top = Root("Top", 900);
    int topClicks = 0;
    MakeButton("Blocker", top, {0, 0}, {100, 100}, &topClicks);
    Tap(Px({0, 0}));
    EXPECT_EQ(topClicks, 1);
    EXPECT_EQ(lifted, 1);
}

TEST_F(HitTest, ClickNeedsReleaseOverThePressedButton) {
    Node* root = Root("UI");
    int a = 0, b = 0;
    MakeButton("A", root, {-200, 0}, {150, 150}, &a);
    MakeButton("B", root, {200, 0}, {150, 150}, &b);
    ui.events().PointerDown(0, Px({-200, 0}));
    ui.events().PointerUp(0, Px({200, 0}));
    EXPECT_EQ(a + b, 0);
    // A second finger is ignored while the first drives the UI.
    ui.events().PointerDown(0, Px({-200, 0}));
    ui.events().PointerDown(1, Px({200, 0}));
    ui.events().PointerUp(1, Px({200, 0}));
    ui.events().PointerUp(0, Px({-200, 0}));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

TEST_F(HitTest, PointerOverUiAndDestroyedTargets) {
    Node* root = Root("UI");
    int clicks = 0;
    Button* b = MakeButton("B", root, {0, 0}, {200, 200}, &clicks);
    EXPECT_TRUE(ui.IsPointOverUi(Px({0, 0})));
    EXPECT_FALSE(ui.IsPointOverUi(Px({300, 300})));
    ui.events().PointerDown(0, Px({0, 0}));
    EXPECT_TRUE(ui.events().IsPointerOverUi());
    // The pressed node goes away mid-gesture: the release must not touch it.
    run.scene().DestroyImmediate(b->node());
    ui.events().PointerUp(0, Px({0, 0}));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(ui.events().IsPointerOverUi());
}

// Game code asks at every sample of a drag: the answer for a point is worked out once a frame,
// and the next frame sees the UI as it is then.
TEST_F(HitTest, PointerOverUiIsAnsweredOncePerFrame) {
    Node* root = Root("UI");
    int clicks = 0;
    Button* b = MakeButton("B", root, {0, 0}, {200, 200}, &clicks);
    EXPECT_TRUE(ui.IsPointOverUi(Px({0, 0})));
    b->node()->SetActive(false);
    EXPECT_TRUE(ui.IsPointOverUi(Px({0, 0})));
    EXPECT_FALSE(ui.IsPointOverUi(Px({300, 300})));
    run.Frame(1 / 60.0f);
    EXPECT_FALSE(ui.IsPointOverUi(Px({0, 0})));
    b->node()->SetActive(true);
    run.Frame(1 / 60.0f);
    EXPECT_TRUE(ui.IsPointOverUi(Px({0, 0})));
}

// A click that closes its own window (destroys the pressed node at once) must not leave the
// event system holding it; the watch markers it puts on touched nodes go when the gesture ends.
TEST_F(HitTest, HandlersMayDestroyTheNodesTheyWereSentTo) {
    Node* root = Root("UI");
    int clicks = 0;
    Button* close = MakeButton("Close", root, {0, 0}, {200, 200}, &clicks);
    Node* window = close->node();
    close->AddListener([&] { run.scene().DestroyImmediate(window); });
    Tap(Px({0, 0}));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(root->ChildCount(), 0u);
    Tap(Px({0, 0}));
    EXPECT_EQ(clicks, 1);

    int other = 0;
    Button* b = MakeButton("Other", root, {0, 0}, {200, 200}, &other);
    size_t components = b->node()->components().size();
    ui.events().PointerDown(0, Px({0, 0}));
    EXPECT_GT(b->node()->components().size(), components);
    // Destroyed while pressed, from a press handler of a parent: the release finds nothing.
    run.scene().DestroyImmediate(b->node());
    ui.events().PointerUp(0, Px({0, 0}));
    EXPECT_EQ(other, 0);
    Button* c = MakeButton("Third", root, {0, 0}, {200, 200}, &other);
    components = c->node()->components().size();
    Tap(Px({0, 0}));
    EXPECT_EQ(other, 1);
    EXPECT_EQ(c->node()->components().size(), components);
}

} // namespace
} // namespace engine::ui::testing
