/*
 * Plays scripted gestures through a real engine and checks what a component would observe. A probe
 * node appends one record per Update to a vector owned by the fixture, so the index into that
 * vector is the frame number of the script. The script calls only queue actions; Play then runs
 * the frames until the queue is done.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/ScriptedInput.h"

using namespace engine;

namespace {

// What a game component sees in its Update, frame by frame.
struct Seen {
    bool down, held, up;
    Vec2 pointer;
    std::vector<Touch> touches;
    Vec2 scroll;
    bool keyDown;
};

// Takes a snapshot by value in each Update, so a record keeps its touches after Input has moved
// on. The vector belongs to the caller.
class Probe : public Component {
public:
    explicit Probe(std::vector<Seen>* out) : out_(out) {}
    void Update() override {
        Input& in = Input::Of(Engine::Current());
        out_->push_back({in.GetMouseButtonDown(0), in.GetMouseButton(0), in.GetMouseButtonUp(0),
                         in.mousePosition(), in.touches(), in.mouseScrollDelta(),
                         in.GetKeyDown(KeyCode::Escape)});
    }

private:
    std::vector<Seen>* out_;
};

class ScriptedInputTest : public ::testing::Test {
protected:
    void SetUp() override { run.scene().CreateNode("probe")->AddComponent<Probe>(&seen); }
    Engine run;
    std::vector<Seen> seen;
};

TEST_F(ScriptedInputTest, TapPressesInOneFrameAndReleasesHoldFramesLater) {
    for (auto pointer : {ScriptedInput::Pointer::Touch, ScriptedInput::Pointer::Mouse}) {
        // Both passes share one engine and probe, so records of the touch pass would shift the
        // indices of the mouse pass.
        seen.clear();
        ScriptedInput script(run, pointer);
        // Pressed in frame 0, still held in frame 1 and released in frame 2: a hold of 2 takes 3
        // frames.
        EXPECT_EQ(script.Tap({100, 200}, 2).Play(), 3);
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_TRUE(seen[0].down && seen[0].held);
        EXPECT_TRUE(!seen[1].down && seen[1].held);
        EXPECT_TRUE(seen[2].up && !seen[2].held);
        EXPECT_EQ(seen[0].pointer, (Vec2{100, 200}));
        EXPECT_EQ(seen[0].touches.size(), pointer == ScriptedInput::Pointer::Touch ? 1u : 0u);
    }
}

TEST_F(ScriptedInputTest, DragMovesAlongThePathFrameByFrame) {
    ScriptedInput script(run);
    script.Drag({{0, 0}, {40, 0}, {40, 20}}, 4).Play();
    // Down, 4 + 4 moves, up.
    ASSERT_EQ(seen.size(), 10u);
    EXPECT_EQ(seen[0].touches.at(0).phase, TouchPhase::Began);
    EXPECT_EQ(seen[1].touches.at(0).phase, TouchPhase::Moved);
    EXPECT_EQ(seen[1].touches.at(0).deltaPosition, (Vec2{10, 0}));
    // The first leg covers 40 units in 4 steps of 10 and ends on the corner. The second takes
    // steps of 5, so frame 6 is at y = 10.
    EXPECT_EQ(seen[4].pointer, (Vec2{40, 0}));
    EXPECT_EQ(seen[6].pointer, (Vec2{40, 10}));
    EXPECT_EQ(seen[8].pointer, (Vec2{40, 20}));
    EXPECT_TRUE(seen[8].held);
    EXPECT_EQ(seen[9].touches.at(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(seen[9].up);
}

TEST_F(ScriptedInputTest, PinchSpreadsTwoFingersAboutTheCentre) {
    ScriptedInput script(run);
    script.Pinch({500, 500}, 100, 300, 4).Play();
    ASSERT_EQ(seen.size(), 6u);
    std::vector<float> distances;
    for (const Seen& s : seen) {
        ASSERT_EQ(s.touches.size(), 2u);
        distances.push_back(Vec2::Distance(s.touches[0].position, s.touches[1].position));
        EXPECT_EQ((s.touches[0].position + s.touches[1].position) * 0.5f, (Vec2{500, 500}));
    }
    // The distance grows by (300 - 100) / 4 = 50 per frame. The last value repeats because the
    // fingers lift in a frame of their own, without moving.
    EXPECT_EQ(distances, (std::vector<float>{100, 150, 200, 250, 300, 300}));
    EXPECT_EQ(seen[0].touches[1].phase, TouchPhase::Began);
    EXPECT_EQ(seen[2].touches[1].phase, TouchPhase::Moved);
    EXPECT_EQ(seen[5].touches[1].phase, TouchPhase::Ended);
}

TEST_F(ScriptedInputTest, ActionsFollowEachOtherAndWheelAndKeysLastOneFrame) {
    ScriptedInput script(run);
    script.Wheel({0, -1}).Wait(1).Key(KeyCode::Escape).Tap({1, 1});
    // One frame for the wheel, one for the wait, two for the key and two for the tap. Queuing
    // alone runs nothing.
    EXPECT_EQ(script.framesLeft(), 6u);
    script.Play();
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].scroll, (Vec2{0, -1}));
    EXPECT_EQ(seen[1].scroll, (Vec2{0, 0}));
    EXPECT_TRUE(seen[2].keyDown);
    EXPECT_FALSE(seen[3].keyDown);
    EXPECT_TRUE(seen[4].down);
    EXPECT_TRUE(seen[5].up);
    run.Frame(0.016f); // nothing more is fed once the script is done
    EXPECT_FALSE(seen.back().held || seen.back().down);
}

} // namespace
