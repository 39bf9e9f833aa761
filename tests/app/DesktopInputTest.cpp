/*
 * Feeds mouse and finger events to DesktopInput and reads the resulting touches back from the
 * engine's Input. An event shows up once a frame has run, so each step goes event, Frame,
 * expectation. A lifted touch is reported as Ended for one frame and is gone in the next.
 */
#include "app/DesktopInput.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"

using engine::TouchPhase;
using engine::Vec2;

namespace {

class DesktopInputTest : public ::testing::Test {
protected:
    // The order of these members matters: input refers to run, and desktop is built on input.
    engine::Engine run;
    engine::Input& input = engine::Input::Of(run);
    DesktopInput desktop{input};
    const Vec2 screen{1000, 2000};

    void Frame() { run.Frame(1.0f / 60); }
    // Looks a touch up by finger id, since its place in the list need not match the id; null when
    // no such finger is down.
    const engine::Touch* TouchById(int id) {
        for (const auto& t : input.touches())
            if (t.fingerId == id) return &t;
        return nullptr;
    }
};

TEST_F(DesktopInputTest, LeftButtonIsTouchZeroAndThePrimaryPointer) {
    desktop.MouseDown(0, {100, 200}, false, screen);
    Frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(input.GetMouseButtonDown(0)) << "the press must show in the same frame as the touch";
    desktop.MouseMove({130, 240});
    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    // The delta is the step since the last frame: 130 - 100 = 30 and 240 - 200 = 40.
    EXPECT_EQ(input.GetTouch(0).deltaPosition, (Vec2{30, 40}));
    EXPECT_EQ(input.mousePosition(), (Vec2{130, 240}));
    desktop.MouseUp(0, {130, 240});
    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    Frame();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(DesktopInputTest, HoverMovesThePointerWithoutATouch) {
    desktop.MouseMove({10, 20});
    Frame();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_EQ(input.mousePosition(), (Vec2{10, 20}));
}

TEST_F(DesktopInputTest, RightDragPinchesWithAFingerMirroredThroughTheCentre) {
    desktop.MouseDown(1, {600, 1100}, false, screen);
    Frame();
    ASSERT_EQ(input.touchCount(), 2);
    // Mirrored through the centre means screen size minus position: 1000 - 600 = 400, 2000 - 1100
    // = 900.
    EXPECT_EQ(TouchById(1)->position, (Vec2{400, 900}));
    EXPECT_TRUE(input.GetMouseButton(1));
    desktop.MouseMove({700, 1200});
    Frame();
    EXPECT_EQ(TouchById(0)->deltaPosition, (Vec2{100, 100}));
    EXPECT_EQ(TouchById(1)->deltaPosition, (Vec2{-100, -100})) << "the fingers must move apart";
    desktop.MouseUp(1, {700, 1200});
    Frame();
    EXPECT_EQ(TouchById(0)->phase, TouchPhase::Ended);
    EXPECT_EQ(TouchById(1)->phase, TouchPhase::Ended);
}

TEST_F(DesktopInputTest, ShiftRightDragMovesBothFingersTheSameWay) {
    desktop.MouseDown(1, {600, 1100}, true, screen);
    Frame();
    desktop.MouseMove({650, 1000});
    Frame();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(TouchById(0)->deltaPosition, (Vec2{50, -100}));
    EXPECT_EQ(TouchById(1)->deltaPosition, (Vec2{50, -100}));
    // The second finger still starts at the mirrored point (400, 900); only its movement is
    // copied, so it ends at (400 + 50, 900 - 100).
    EXPECT_EQ(TouchById(1)->position, (Vec2{450, 800}));
}

TEST_F(DesktopInputTest, RealFingersTakeTheLowestFreeTouchIds) {
    desktop.FingerDown(9001, {1, 1});
    desktop.FingerDown(9002, {2, 2});
    Frame();
    ASSERT_NE(TouchById(0), nullptr);
    ASSERT_NE(TouchById(1), nullptr);
    desktop.FingerUp(9001, {1, 1});
    // The first frame reports the finger as Ended, the second drops it; only then is id 0 tested
    // as free.
    Frame();
    Frame();
    desktop.FingerDown(9003, {3, 3});
    Frame();
    EXPECT_EQ(TouchById(0)->position, (Vec2{3, 3})) << "id 0 is free again and goes to the new finger";
    desktop.FingerMove(777, {5, 5}); // a finger never seen down is ignored
    Frame();
    // Still fingers 9002 and 9003: the stray move added none.
    EXPECT_EQ(input.touchCount(), 2);
}

TEST_F(DesktopInputTest, ReleaseAllLiftsADragCutOffByLostFocus) {
    desktop.MouseDown(0, {10, 10}, false, screen);
    desktop.FingerDown(5, {20, 20});
    Frame();
    desktop.ReleaseAll();
    // One frame to report the touches as Ended, one more to remove them.
    Frame();
    Frame();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_FALSE(input.GetMouseButton(0));
}

} // namespace
