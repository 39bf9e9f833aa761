/*
 * Feeds raw pointer, touch, wheel and key events into an Input and checks what a game would read
 * after the next engine frame. Events sent between two frames become visible only once Frame has
 * run, so the tests alternate between sending, stepping and reading. A press and a release that
 * arrive in the same gap are expected to show up in successive frames, so that short clicks and
 * taps are not lost.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"

using namespace engine;

namespace {

// One frame of mouse button 0 as "down held up" flags, e.g. "D H -".
std::string Button0(const Input& in) {
    std::string s;
    s += in.GetMouseButtonDown(0) ? 'D' : '-';
    s += in.GetMouseButton(0) ? 'H' : '-';
    s += in.GetMouseButtonUp(0) ? 'U' : '-';
    return s;
}

// One row of the button table. The number of frames run is the length of expected; framesOfEvents
// may be shorter, and the frames past its end run without new events.
struct ButtonCase {
    const char* name;
    std::vector<std::string> framesOfEvents; // per frame: 'd' press, 'u' release
    std::vector<std::string> expected;       // per frame: Button0()
};

class ButtonFrames : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(ButtonFrames, DownAndUpLastExactlyOneFrameAndNoneIsLost) {
    Engine run;
    Input& in = Input::Of(run);
    const ButtonCase& c = GetParam();
    for (size_t f = 0; f < c.expected.size(); ++f) {
        if (f < c.framesOfEvents.size())
            for (char e : c.framesOfEvents[f]) {
                if (e == 'd') in.OnPointerDown(0, {1, 2});
                if (e == 'u') in.OnPointerUp(0, {1, 2});
            }
        // The events must go in before this call, since the flags compared below describe the
        // frame it completes.
        run.Frame(0.016f);
        EXPECT_EQ(Button0(in), c.expected[f]) << "frame " << f;
    }
}

// In TwoClicksBetweenFrames four events arrive before the first frame, yet they come out one
// change per frame: down, up, down, up, then idle. RepeatedPressIsOnePress shows the opposite for
// duplicates: a press while the button is already down adds no later change, so the release is
// seen in the very next frame.
INSTANTIATE_TEST_SUITE_P(
    Input, ButtonFrames,
    ::testing::Values(
        ButtonCase{"PressHoldRelease", {"d", "", "u", ""}, {"DH-", "-H-", "--U", "---"}},
        ButtonCase{"ClickBetweenFrames", {"du", ""}, {"DH-", "--U"}},
        ButtonCase{"TwoClicksBetweenFrames", {"dudu", "", "", "", ""}, {"DH-", "--U", "DH-", "--U", "---"}},
        ButtonCase{"RepeatedPressIsOnePress", {"dd", "d", "u"}, {"DH-", "-H-", "--U"}},
        ButtonCase{"ReleaseWithoutPressIsIgnored", {"u", "d"}, {"---", "DH-"}}),
    [](const auto& param) { return std::string(param.param.name); });

class InputTest : public ::testing::Test {
protected:
    void Frame() { run.Frame(0.016f); }
    // Must stay declared before in, because members are initialised in declaration order and in is
    // bound to this engine.
    Engine run;
    Input& in = Input::Of(run);
};

TEST_F(InputTest, OtherButtonsKeepTheirOwnStateAndPositionFollowsThePointer) {
    in.OnPointerDown(1, {5, 6});
    in.OnPointerMove({7, 8});
    Frame();
    EXPECT_TRUE(in.GetMouseButtonDown(1));
    EXPECT_FALSE(in.GetMouseButton(0));
    EXPECT_EQ(in.mousePosition(), (Vec2{7, 8}));
    in.OnPointerDown(7, {0, 0}); // not a button we report
    Frame();
    // Button 1 went down a frame ago, so its down flag has ended while the held flag stays. The
    // press of button 7 changes neither.
    EXPECT_FALSE(in.GetMouseButtonDown(1));
    EXPECT_TRUE(in.GetMouseButton(1));
    EXPECT_FALSE(in.GetMouseButton(7));
}

TEST_F(InputTest, TouchGoesThroughItsPhasesWithDeltas) {
    in.OnTouch(3, TouchEvent::Down, {10, 10});
    Frame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.GetTouch(0).fingerId, 3);
    Frame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
    in.OnTouch(3, TouchEvent::Move, {12, 10});
    // Two moves in one gap merge into one. The delta is measured from the position of the last
    // frame, not of the last event: 15 - 10 = 5 and 14 - 10 = 4.
    in.OnTouch(3, TouchEvent::Move, {15, 14});
    Frame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.GetTouch(0).position, (Vec2{15, 14}));
    EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vec2{5, 4}));
    // The release carries its own position, so the Ended frame still has a delta: 16 - 15 = 1.
    in.OnTouch(3, TouchEvent::Up, {16, 14});
    Frame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vec2{1, 0}));
    // An ended touch stays in the list for the one frame that reports it and is gone in the next.
    Frame();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST_F(InputTest, QuickTapBetweenFramesBeginsThenEndsAndCancelIsReported) {
    in.OnTouch(0, TouchEvent::Down, {1, 1});
    in.OnTouch(0, TouchEvent::Up, {1, 1});
    in.OnTouch(1, TouchEvent::Down, {2, 2});
    Frame();
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Began);
    // Finger 1 is cancelled a frame after it landed, while finger 0 still has its lift waiting
    // from the first gap. Both therefore finish in the same frame, each with its own phase.
    in.OnTouch(1, TouchEvent::Cancel, {2, 2});
    Frame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Canceled);
    Frame();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST_F(InputTest, FirstTouchDrivesMouseButtonZero) {
    in.OnTouch(4, TouchEvent::Down, {30, 40});
    Frame();
    EXPECT_EQ(Button0(in), "DH-");
    EXPECT_EQ(in.mousePosition(), (Vec2{30, 40}));
    in.OnTouch(5, TouchEvent::Down, {90, 90}); // a second finger does not move the pointer
    in.OnTouch(4, TouchEvent::Move, {31, 41});
    Frame();
    EXPECT_EQ(Button0(in), "-H-");
    EXPECT_EQ(in.mousePosition(), (Vec2{31, 41}));
    // Lifting the finger that drives the mouse ends the button press. Finger 5 is still down but
    // does not take over, so the pointer stays at the last place of finger 4.
    in.OnTouch(4, TouchEvent::Up, {31, 41});
    Frame();
    EXPECT_EQ(Button0(in), "--U");
    in.OnTouch(5, TouchEvent::Move, {80, 80});
    Frame();
    EXPECT_EQ(Button0(in), "---"); // the finger left behind is not the pointer
    EXPECT_EQ(in.mousePosition(), (Vec2{31, 41}));
}

TEST_F(InputTest, MouseCanDriveAFingerForTouchGesturesOnDesktops) {
    in.mouseDrivesTouch = true;
    in.OnPointerDown(0, {10, 20});
    in.OnPointerDown(1, {10, 20}); // other buttons stay buttons
    Frame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).fingerId, Input::kMouseFingerId);
    EXPECT_EQ(Button0(in), "DH-");
    EXPECT_TRUE(in.GetMouseButtonDown(1));
    in.OnPointerMove({14, 20});
    Frame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vec2{4, 0}));
    in.OnPointerUp(0, {14, 20});
    // The mouse position does follow this move, as the last check shows, while the finger it drove
    // has already ended.
    in.OnPointerMove({30, 30}); // hovering after the release moves no finger
    Frame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Button0(in), "--U");
    Frame();
    EXPECT_EQ(in.touchCount(), 0);
    EXPECT_EQ(in.mousePosition(), (Vec2{30, 30}));
}

TEST_F(InputTest, WithMultiTouchOffOnlyTheFirstFingerIsReported) {
    in.multiTouchEnabled = false;
    in.OnTouch(0, TouchEvent::Down, {1, 1});
    in.OnTouch(1, TouchEvent::Down, {2, 2});
    Frame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).fingerId, 0);
    // The lift of finger 0 does not promote finger 1, which landed while another finger was being
    // reported. A finger that lands later, like finger 2 below, is accepted.
    in.OnTouch(0, TouchEvent::Up, {1, 1});
    in.OnTouch(1, TouchEvent::Move, {3, 3});
    Frame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(in.touchCount(), 0); // finger 1 stays ignored until it lifts
    in.OnTouch(1, TouchEvent::Up, {3, 3});
    in.OnTouch(2, TouchEvent::Down, {4, 4});
    Frame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).fingerId, 2);

    in.multiTouchEnabled = true;
    in.OnTouch(3, TouchEvent::Down, {5, 5});
    Frame();
    EXPECT_EQ(in.touchCount(), 2);
    in.multiTouchEnabled = false; // switching off keeps the first finger
    Frame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).fingerId, 2);
}

TEST_F(InputTest, WheelSumsWithinAFrameAndKeysLastOneFrame) {
    in.OnWheel({0, 1});
    in.OnWheel({0, 2});
    in.OnKey(KeyCode::Escape, true);
    in.OnKey(KeyCode::Escape, true); // key repeat
    Frame();
    EXPECT_EQ(in.mouseScrollDelta(), (Vec2{0, 3}));
    EXPECT_TRUE(in.GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(in.GetKey(KeyCode::Escape));
    EXPECT_FALSE(in.GetKey(KeyCode::Space));
    // Release and press in one gap are split as for buttons: this frame reports only the key up,
    // and the key down follows in the next.
    in.OnKey(KeyCode::Escape, false);
    in.OnKey(KeyCode::Escape, true);
    Frame();
    EXPECT_EQ(in.mouseScrollDelta(), (Vec2{0, 0}));
    EXPECT_TRUE(in.GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(in.GetKeyDown(KeyCode::Escape));
    Frame();
    EXPECT_TRUE(in.GetKeyDown(KeyCode::Escape)); // the second press, a frame later
}

TEST_F(InputTest, PointerOverUiAsksTheHookAndGetTouchOutOfRangeLogs) {
    // With no hook installed the answer is false.
    EXPECT_FALSE(in.IsPointerOverUi());
    std::vector<int> asked;
    in.pointerOverUi = [&](int id) {
        asked.push_back(id);
        return id == 2;
    };
    EXPECT_TRUE(in.IsPointerOverUi(2));
    // Called without an id, the query passes kMousePointerId to the hook, which the recorded list
    // confirms.
    EXPECT_FALSE(in.IsPointerOverUi());
    EXPECT_EQ(asked, (std::vector<int>{2, Input::kMousePointerId}));

    LogCapture log;
    // No touch exists, so index 0 is already out of range. The call still returns a Touch, with
    // finger id 0, and logs an error, which is why the capture is set up first.
    Touch t = in.GetTouch(0);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_TRUE(log.HasErrors());
}

} // namespace
