// The camera's frame step: zoom about a point, the wheel, the soft zoom limits, pinch and pan with
// the finger hand-over, tap-to-zoom, and the orbit drag and coasting of the finished view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "tests/camera/CameraRig.h"

namespace camera_testing {
namespace {

using engine::Quat;

// Opposite-signed quaternions turn a node the same way, hence the absolute value. The dot product
// is the cosine of half the angle between the two, so a difference of up to about 0.05 degrees
// passes.
bool SameRotation(Quat a, Quat b) {
    return std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) > 1 - 1e-7f;
}

class CameraGestures : public CameraRig {
protected:
    // Progress 0 opens the colouring view of ModelPra: size 20, limits 4 to 25, camera at (3, 2,
    // -50). The numbers in the tests below rest on this.
    void SetUp() override {
        CameraRig::SetUp();
        OpenModel(0);
    }
};

TEST_F(CameraGestures, EnlargeKeepsThePointUnderTheFingerInPlace) {
    struct Case {
        Vec2 point;
        float size;
        float delta;
    };
    // A positive delta zooms in. The last case goes from 8 to 1, exactly onto the floor, and must
    // still hold its point, the screen corner.
    for (Case c : std::vector<Case>{
             {kScreenCenter, 20, 5}, {{100, 1800}, 20, 5}, {{1000, 50}, 10, -4}, {{0, 0}, 8, 7}}) {
        SCOPED_TRACE(testing::Message()
                     << c.point.x << "," << c.point.y << " size " << c.size << " by " << c.delta);
        // Enlarge shifts the camera, so a case has to start from a known place. WorldAt takes its
        // depth from this z and so lands on the plane z = 0.
        camNode->SetPosition({3, 2, -50});
        cam->orthographicSize = c.size;
        const Vec3 before = WorldAt(c.point);
        rig->Enlarge(c.point, c.delta);
        EXPECT_FLOAT_EQ(cam->orthographicSize, c.size - c.delta);
        ExpectNear(WorldAt(c.point), before, 1e-4f, "the world point under the finger");
    }
}

TEST_F(CameraGestures, EnlargeNeverGoesBelowSizeOne) {
    cam->orthographicSize = 3;
    const Vec3 at = camNode->position();
    // 3 - 2.5 would be 0.5, so the size is held at 1. The point is far off centre, so a camera
    // shift worked out from the delta would show.
    rig->Enlarge({100, 100}, 2.5f);
    EXPECT_EQ(cam->orthographicSize, 1);
    EXPECT_EQ(camNode->position(), at) << "the camera does not move when the zoom hits the floor";
}

TEST_F(CameraGestures, WheelStepsZoomAboutThePointer) {
    struct Case {
        float wheel;
        float change;
        bool aboutPointer; // a zoom out past the fitted view glides back to the centred framing
    };
    // One step is 40 / 60 = 0.667, giving 19.333 or 20.667. A wheel of 3 expects the same size as
    // a wheel of 1, as the sign counts and the amount does not. 20.667 is under the MaxSize of 25,
    // so the soft limits play no part.
    for (Case c : std::vector<Case>{{1, -40 * kDt, true}, {-1, 40 * kDt, false}, {3, -40 * kDt, true}}) {
        SCOPED_TRACE(c.wheel);
        OpenModel(0);
        const Vec3 centred = camNode->position();
        input->OnPointerMove({200, 300});
        Frame();
        const Vec3 before = WorldAt({200, 300});
        input->OnWheel({0, c.wheel});
        Frame();
        EXPECT_NEAR(cam->orthographicSize, 20 + c.change, 1e-5f)
            << "one step per frame, whatever the wheel's amount";
        if (c.aboutPointer) {
            ExpectNear(WorldAt({200, 300}), before, 1e-4f, "the point under the pointer");
        } else {
            // The pointer is about 742 px from the screen centre. Zooming by 0.667 with the camera
            // centred shifts the point there by 742 x 2 x 0.667 / 1920, about 0.52 units.
            EXPECT_GT(Vec3::Distance(WorldAt({200, 300}), before), 1e-3f) << "not held under the pointer";
            Frame(60);
            ExpectNear(camNode->position(), centred, 1e-2f, "back in the centred framing");
        }
    }
}

// A long frame (the first after a still screen's wait) zooms a notch no further than a 60 Hz one.
TEST_F(CameraGestures, AWheelNotchZoomsAsFarInALongFrame) {
    input->OnPointerMove({200, 300});
    Frame();
    input->OnWheel({0, 1});
    // With the raw frame time the notch would be 40 x 0.05 = 2 and end at 18; the expected size is
    // 19.333.
    run->Frame(0.05f);
    EXPECT_NEAR(cam->orthographicSize, 20 - 40 * kDt, 1e-5f);
}

TEST_F(CameraGestures, AWheelOverAWindowDoesNotZoom) {
    input->pointerOverUi = [](int) { return true; };
    input->OnPointerMove({200, 300});
    input->OnWheel({0, 1});
    Frame();
    EXPECT_EQ(cam->orthographicSize, 20);
}

// The zoom limits are soft: they pull back only while no finger is down, by lerp 7 x dt a frame.
TEST_F(CameraGestures, SoftZoomLimitsSpringBackOnlyWithoutTouches) {
    struct Case {
        int fingers;
        float start;
        float expected;
    };
    // 7 x dt is 0.1167, so one free frame takes 30 to 29.417 and 2 to 2.233. 12 is between the
    // limits and must not drift.
    const std::vector<Case> cases{
        {0, 30, engine::Lerp(30, 25, 7 * kDt)},
        {0, 2, engine::Lerp(2, 4, 7 * kDt)},
        {0, 12, 12},
        {1, 30, 30},
        {2, 30, 30},
        {2, 2, 2},
    };
    for (Case c : cases) {
        SCOPED_TRACE(testing::Message() << c.fingers << " fingers from " << c.start);
        for (int f = 0; f < c.fingers; ++f)
            Touch(f, TouchEvent::Down, {300.0f + 400 * f, 900});
        // Touches are taken in before the size is forced, so the next frame measures the limits
        // with the fingers already resting.
        Frame();
        cam->orthographicSize = c.start;
        Frame();
        EXPECT_FLOAT_EQ(cam->orthographicSize, c.expected);
        for (int f = 0; f < c.fingers; ++f)
            Touch(f, TouchEvent::Up, {300.0f + 400 * f, 900});
        Frame(40); // a lone finger was a tap: let its zoom run out
    }
}

TEST_F(CameraGestures, APinchMayPassMaxSizeAndSpringsBackAfterTheFingersLift) {
    cam->orthographicSize = 24;
    Touch(0, TouchEvent::Down, {300, 900});
    Touch(1, TouchEvent::Down, {780, 900});
    Frame();
    float last = cam->orthographicSize;
    for (int i = 1; i <= 20; ++i) {
        Touch(0, TouchEvent::Move, {300.0f + 10 * i, 900});
        Touch(1, TouchEvent::Move, {780.0f - 10 * i, 900});
        Frame();
        // Not strictly greater, because one of the 20 move frames adds nothing: the sum below
        // counts 19 steps of 0.5, from 24 to 33.5. The third of them passes the MaxSize of 25.
        EXPECT_GE(cam->orthographicSize, last)
            << "closing fingers zoom out, and nothing pulls back meanwhile";
        last = cam->orthographicSize;
    }
    // 19 pinch steps of 20 px closing, x 1.5 x the smoothed frame time.
    EXPECT_NEAR(cam->orthographicSize, 24 + 19 * 20 * kDt * 1.5f, 1e-3f);
    Touch(0, TouchEvent::Up, {500, 900});
    Touch(1, TouchEvent::Up, {580, 900});
    Frame();
    const float lifted = cam->orthographicSize;
    EXPECT_EQ(lifted, last) << "the frame the fingers lift still has them";
    Frame();
    EXPECT_FLOAT_EQ(cam->orthographicSize, engine::Lerp(lifted, 25, 7 * kDt));
    // About 8.5 x 0.8833^91, or 0.0001, is then left of the overshoot, which is inside the
    // tolerance.
    Frame(90);
    EXPECT_NEAR(cam->orthographicSize, 25, 1e-3f);
}

TEST_F(CameraGestures, LiftingOneFingerOfAPinchHandsThePanToTheOther) {
    const Vec3 model = boxs->position();
    Touch(0, TouchEvent::Down, {400, 900});
    Frame();
    Touch(1, TouchEvent::Down, {700, 900});
    Frame();
    for (int i = 1; i <= 2; ++i) {
        Touch(0, TouchEvent::Move, {400.0f - 20 * i, 900});
        Touch(1, TouchEvent::Move, {700.0f + 20 * i, 900});
        Frame();
    }
    EXPECT_LT(cam->orthographicSize, 20) << "the pinch zoomed in";
    EXPECT_FALSE(rig->m_isSinleFinger);
    EXPECT_FALSE(rig->canPan);
    ExpectNear(boxs->position(), model, 1e-5f, "a pinch does not pan");

    Touch(0, TouchEvent::Up, {360, 900});
    Frame();
    EXPECT_TRUE(rig->m_isSinleFinger);
    EXPECT_TRUE(rig->canPan);
    // The lifted finger was at 360 and the other rests at 740. A pan still measuring from the
    // first one would see 380 px of travel and throw the model several units, so a frame without
    // movement is checked first.
    Frame();
    ExpectNear(boxs->position(), model, 1e-4f, "the model does not jump to the first finger's offset");

    // Read after the pinch, since the pan scales with the current zoom: the view is 2 x size units
    // high over 1920 px. The finger then goes from 740 to 800, the 60 px in the expected offset.
    const float unitsPerPixel = 2 * cam->orthographicSize / 1920;
    Touch(1, TouchEvent::Move, {800, 900});
    Frame();
    ExpectNear(boxs->position(), model + Vec3{60 * unitsPerPixel * 40 * kDt, 0, 0}, 1e-4f,
               "the remaining finger pans from where it is");
}

TEST_F(CameraGestures, OneFingerPansTheModelUnlessThePressPainted) {
    for (bool painted : {false, true}) {
        SCOPED_TRACE(painted ? "press painted a cube" : "press on nothing");
        OpenModel(0);
        boxs->SetPosition({3, 2, 0});
        const Vec3 camAt = camNode->position();
        Touch(0, TouchEvent::Down, {500, 900});
        Frame();
        // Set after the press frame and before the first move, when the pan has to tell a painting
        // press from a drag.
        gm->ISblank = painted;
        Touch(0, TouchEvent::Move, {560, 900});
        Frame();
        // 60 px x 0.020833 units is 1.25, and the lag lets 40 x dt, two thirds of it, through in
        // one frame: 0.833.
        const float moved = 60 * (2 * 20.0f / 1920) * 40 * kDt;
        ExpectNear(boxs->position(), {3 + (painted ? 0 : moved), 2, 0}, 1e-4f,
                   "the model follows with a lag");
        EXPECT_EQ(camNode->position(), camAt) << "the camera stays put";
        Touch(0, TouchEvent::Up, {560, 900});
        Frame();
    }
}

// A tap at or above the opening size zooms towards the tapped cube (or the screen centre when
// it hit none) and closes in on size 7 over half a second; a tap while zoomed in further does not.
TEST_F(CameraGestures, TapToZoom) {
    engine::Node* cube = run->scene().CreateNode("cube", boxs);
    cube->SetTag("box");
    cube->AddComponent<engine::BoxCollider>();
    const Vec2 tap{800, 1500};
    struct Case {
        const char* name;
        bool onCube;
        float start;
        bool zooms;
    };
    // 20 is the opening size itself, so the first case sits on the boundary and must zoom. 22 is
    // under 25, which keeps the soft limits out of the result.
    for (Case c : std::vector<Case>{{"cube at the opening size", true, 20, true},
                                    {"nothing, zoomed out", false, 22, true},
                                    {"cube, zoomed in", true, 15, false}}) {
        SCOPED_TRACE(c.name);
        OpenModel(0);
        cam->orthographicSize = c.start;
        // Measured after the size is set, because the same pixel maps to another world point at
        // another size and the cube would miss the tap.
        const Vec3 under = WorldAt(tap);
        cube->SetPosition({under.x, under.y, 0});
        cube->SetActive(c.onCube);
        const Vec2 fixedPoint = c.onCube ? tap : kScreenCenter;
        const Vec3 before = WorldAt(fixedPoint);

        Touch(0, TouchEvent::Down, tap);
        Frame();
        Touch(0, TouchEvent::Up, tap);
        Frame();
        if (!c.zooms) {
            Frame(40);
            EXPECT_EQ(cam->orthographicSize, c.start);
            EXPECT_FALSE(rig->firstClick);
            continue;
        }
        EXPECT_LT(cam->orthographicSize, c.start) << "the zoom starts with the tap";
        Frame(40);
        EXPECT_GT(cam->orthographicSize, 7);
        // A step closes 12 x dt = 0.2 of the distance to 7. After 29 steps 0.8^29, about 0.0015,
        // is left: 0.020 when starting from 20 and 0.023 from 22. The size nears 7 from above
        // without reaching it, hence the strict check before.
        EXPECT_NEAR(cam->orthographicSize, 7, (c.start - 7) * std::pow(1 - 12 * kDt, 29.0f));
        ExpectNear(WorldAt(fixedPoint), before, 1e-3f, "the zoom centre stays in place");
        EXPECT_TRUE(rig->CenterZoomMoving);
    }
}

TEST_F(CameraGestures, AMovedTouchIsNotATap) {
    Touch(0, TouchEvent::Down, {500, 900});
    Frame();
    Touch(0, TouchEvent::Move, {501, 900});
    Frame();
    Touch(0, TouchEvent::Up, {501, 900});
    Frame(20);
    EXPECT_EQ(cam->orthographicSize, 20);
}

// The finished view: k = frame time x _RotationSpeed degrees per pixel; with a speed of 60 a
// pixel is a degree at 60 frames a second.
class CameraOrbit : public CameraRig {
protected:
    void SetUp() override {
        CameraRig::SetUp();
        OpenModel(1);
        rig->_RotationSpeed = 60;
    }
    // Finger down at `from`, then `frames` moves by `step` each; returns with the finger down.
    void DragBy(Vec2 from, Vec2 step, int frames, std::vector<float>* tilts = nullptr) {
        Touch(0, TouchEvent::Down, from);
        Frame();
        pointer = from;
        for (int i = 0; i < frames; ++i) {
            pointer += step;
            Touch(0, TouchEvent::Move, pointer);
            Frame();
            if (tilts) tilts->push_back(rig->mX);
        }
    }
    void Lift() {
        Touch(0, TouchEvent::Up, pointer);
        Frame();
    }
    // DragBy leaves the last position here and Lift releases at it, so the release adds no
    // movement. A test that moves the finger by hand must update it too.
    Vec2 pointer;
};

TEST_F(CameraOrbit, DraggingTiltsWithinMinus30To60) {
    struct Case {
        float dy;
        float bound;
    };
    for (Case c : std::vector<Case>{{-3, 60}, {3, -30}}) {
        SCOPED_TRACE(c.bound);
        OpenModel(1);
        std::vector<float> tilts;
        DragBy({500, 1000}, {0, c.dy}, 40, &tilts);
        for (float t : tilts) {
            EXPECT_GE(t, -30);
            EXPECT_LE(t, 60);
        }
        // The 40 moves ask for 120 degrees. A step past the bound is undone whole, not cut to fit,
        // so the tilt may rest up to one 3 degree step short.
        EXPECT_NEAR(rig->mX, c.bound, 3) << "the drag went as far as the band allows";
        const Quat held = rigNode->rotation();
        Touch(0, TouchEvent::Move, pointer + Vec2{0, c.dy});
        pointer += Vec2{0, c.dy};
        Frame();
        EXPECT_TRUE(SameRotation(rigNode->rotation(), held)) << "a tilt past the band is taken back";
        Lift();
        Frame(30);
    }
}

TEST_F(CameraOrbit, ADragTurnsTheCameraAboutThePivot) {
    const Vec3 pivot = rigNode->position();
    const float distance = Vec3::Distance(camNode->position(), pivot);
    DragBy({500, 1000}, {5, 0}, 10);
    EXPECT_NE(camNode->localPosition(), Vec3(0, 0, -30)) << "a sideways drag orbits";
    EXPECT_NEAR(Vec3::Distance(camNode->position(), pivot), distance, 1e-3f);
    EXPECT_NEAR(Vec3::Dot(camNode->forward(), (pivot - camNode->position()).Normalized()), 1, 1e-4f)
        << "still looking at the model";
}

TEST_F(CameraOrbit, CoastingGoesOnInsideZeroTo90AndStopsAtOnceOutside) {
    struct Case {
        const char* name;
        float dy;
        bool coasts;
    };
    // Five steps of 3 degrees stay inside the dragging band of -30 to 60 either way. Coasting has
    // its own band of 0 to 90, so a negative tilt is allowed under the finger but ends the motion
    // once it lifts.
    for (Case c :
         std::vector<Case>{{"ends tilted up", -3, true}, {"ends tilted below the horizon", 3, false}}) {
        SCOPED_TRACE(c.name);
        OpenModel(1);
        DragBy({500, 1000}, {4, c.dy}, 5);
        const float releasedTilt = rig->mX;
        Lift(); // the first frame without the finger already coasts
        const Quat afterFirstCoast = camNode->rotation();
        Frame(5);
        if (c.coasts) {
            EXPECT_GT(rig->mX, releasedTilt) << "the tilt carries on";
            EXPECT_FALSE(SameRotation(camNode->rotation(), afterFirstCoast)) << "and so does the turn";
            // A move of (4, 3) has length 5, and five losses of a fifth leave 5 x 0.32768 = 1.64.
            // The lift frame was already a sixth coasting frame, which puts the value below that.
            EXPECT_LT(rig->ax.Length(), 5 * std::pow(0.8f, 5.0f)) << "losing a fifth each frame";
        } else {
            EXPECT_LT(releasedTilt, 0);
            EXPECT_EQ(rig->mX, releasedTilt) << "the tilt of the first coasting frame was taken back";
            EXPECT_EQ(rig->ax, Vec3::Zero());
            EXPECT_TRUE(SameRotation(camNode->rotation(), afterFirstCoast)) << "nothing turns any more";
        }
        Frame(60);
    }
}

TEST_F(CameraOrbit, WithoutTheModelNodesNothingPansOrTurns) {
    // With both nodes null there is nothing to orbit, so mX keeps its 0. The second half checks
    // that the colouring view also opens and takes a drag without them.
    gm->boxs = nullptr;
    gm->boxs_parent = nullptr;
    const Quat turned = camNode->rotation();
    DragBy({500, 1000}, {5, -3}, 5);
    Lift();
    Frame(5);
    EXPECT_TRUE(SameRotation(camNode->rotation(), turned));
    EXPECT_EQ(rig->mX, 0);

    OpenModel(0);
    const Vec3 at = camNode->position();
    DragBy({500, 1000}, {5, -3}, 5);
    Lift();
    EXPECT_EQ(camNode->position(), at);
    EXPECT_EQ(cam->orthographicSize, 20) << "no model, no tap-to-zoom";
}

TEST_F(CameraGestures, TheSceneryHandsTheFrameToItsOwnCamera) {
    int calls = 0;
    // The handler refers to a local and stays added until TearDown clears the hub, so no frame may
    // run once the test body has returned.
    GameRespons::Update_Creat.Add([&] { ++calls; });
    gm->curentGameScene = GameScene::CreatScene;
    input->OnWheel({0, 1});
    Frame(2);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(cam->orthographicSize, 20) << "the colouring camera does nothing itself";
}

} // namespace
} // namespace camera_testing
