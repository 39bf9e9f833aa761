// The scenery camera on a headless run: the rig as the game builds it (CameraMove raising
// Update_Creat, the scenery camera beside it), a terrain with a ground collider, and touches, the
// mouse and keys fed into the run's input at a fixed 1/60 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/DesktopInput.h"
#include "camera/CameraMove.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/host/Host.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "game/GameManager.h"
#include "hub/GameRespons.h"
#include "scenery/CameraMove_CreateScenery.h"
#include "scenery/SquareColumn.h"
#include "windows/GameWorld.h"

namespace {

using engine::TouchEvent;
using engine::Vec2;
using engine::Vec3;

constexpr float kDt = 1.0f / 60.0f;
constexpr float kPi = 3.14159265f;
// 23 degrees over the pivot, so that the tilt band's top stays short of looking straight down.
const Vec3 kOpeningCamera{0, 6, -14};

void ExpectNear(Vec3 a, Vec3 b, float eps, const char* what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

class SceneryCamera : public ::testing::Test {
protected:
    void SetUp() override {
        engine::HostOptions options;
        options.resources = TESSERA_RESOURCES_DIR;
        host = std::make_unique<engine::HeadlessHost>(options, kDt);
        run = &host->run();
        input = &engine::Input::Of(*run);
        gm = GameManager::Instance();
        input->multiTouchEnabled = true; // the start-up switched it off; a scenery opening turns it on
        gm->curentGameScene = GameScene::CreatScene;

        engine::Scene& scene = run->scene();
        rigNode = scene.CreateNode("CameraRig");
        rigNode->AddComponent<CameraMove>(); // raises Update_Creat in the scenery scene
        camNode = scene.CreateNode("Main Camera", rigNode);
        cam = camNode->AddComponent<engine::Camera>();
        cam->orthographic = false;
        cam->fieldOfView = 63;
        rigNode->GetComponent<CameraMove>()->MainCamera = cam;
        view = rigNode->AddComponent<CameraMove_CreateScenery>();
        view->camera = camNode;
        view->MinX = -12;
        view->MaxX = 12;
        view->Miny = -5;
        view->Maxy = 5;
        view->MinZ = -12;
        view->MaxZ = 12;

        terrain = scene.CreateNode("Dream Town");
        models = scene.CreateNode("Models", terrain);
        ground = scene.CreateNode("Ground", terrain);
        auto* box = ground->AddComponent<engine::BoxCollider>();
        box->SetCenter({0, -0.1f, 0});
        box->SetSize({24, 0.2f, 24});

        view->boxs = terrain;
        Open();
        openingElevation = Elevation();
    }
    // A scenery opening as the game runs it: the fixed view of the rig and camera, then Onint.
    void Open(Vec3 opening = kOpeningCamera) {
        rigNode->SetPosition(Vec3::Zero());
        rigNode->SetRotation(engine::Quat::Identity());
        camNode->SetLocalPosition(opening);
        camNode->SetLocalRotation(engine::Quat::Identity());
        terrain->SetPosition(Vec3::Zero());
        if (ground) ground->SetLocalPosition(Vec3::Zero());
        GameRespons::Onint_Create_Move.Raise();
    }
    void TearDown() override {
        host.reset();
        GameRespons::ClearAll();
    }

    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            run->Frame(kDt);
    }
    void Touch(int finger, TouchEvent event, Vec2 at) { input->OnTouch(finger, event, at); }
    // Two fingers down, `frames` moves of (step0, step1), and up.
    void TwoFingers(Vec2 at0, Vec2 at1, Vec2 step0, Vec2 step1, int frames, bool lift = true) {
        Touch(0, TouchEvent::Down, at0);
        Touch(1, TouchEvent::Down, at1);
        Frame();
        for (int i = 0; i < frames; ++i) {
            at0 += step0;
            at1 += step1;
            Touch(0, TouchEvent::Move, at0);
            Touch(1, TouchEvent::Move, at1);
            Frame();
        }
        if (!lift) return;
        Touch(0, TouchEvent::Up, at0);
        Touch(1, TouchEvent::Up, at1);
        Frame();
    }
    // One finger down at `from`, `frames` moves by `step`; lifted unless asked not to.
    void Drag(Vec2 from, Vec2 step, int frames, bool lift = true) {
        Touch(0, TouchEvent::Down, from);
        Frame();
        for (int i = 0; i < frames; ++i) {
            from += step;
            Touch(0, TouchEvent::Move, from);
            Frame();
        }
        if (!lift) return;
        Touch(0, TouchEvent::Up, from);
        Frame();
    }

    float Distance() const { return Vec3::Distance(camNode->position(), rigNode->position()); }
    // The camera's height angle over the pivot, degrees.
    float Elevation() const {
        const Vec3 d = camNode->position() - rigNode->position();
        return std::asin(d.y / d.Length()) * 180 / kPi;
    }
    // How steeply the camera looks down, degrees.
    float LookDown() const { return std::asin(-camNode->forward().Normalized().y) * 180 / kPi; }
    // The camera's bearing around the pivot, degrees.
    float Bearing() const {
        const Vec3 d = camNode->position() - rigNode->position();
        return std::atan2(d.x, d.z) * 180 / kPi;
    }
    // How far the bearing turned since `from`, degrees, either way.
    float Turned(float from) const {
        const float d = std::fmod(std::fabs(Bearing() - from), 360.0f);
        return std::min(d, 360 - d);
    }

    engine::LogCapture log;
    std::unique_ptr<engine::HeadlessHost> host;
    engine::Engine* run = nullptr;
    engine::Input* input = nullptr;
    GameManager* gm = nullptr;
    engine::Node* rigNode = nullptr;
    engine::Node* camNode = nullptr;
    engine::Camera* cam = nullptr;
    CameraMove_CreateScenery* view = nullptr;
    engine::Node* terrain = nullptr;
    engine::Node* models = nullptr;
    engine::Node* ground = nullptr;
    float openingElevation = 0;
};

// ---------------------------------------------------------------------------------------------
// Opening, leaving and when the step runs

TEST_F(SceneryCamera, OpeningLooksAtThePivotAndResetsTheState) {
    view->mX = 20;
    view->speed_ = {3, 0, 0};
    view->Double = true;
    view->CanPlay = true;
    camNode->SetRotation(engine::Quat::Identity());
    GameRespons::Onint_Create_Move.Raise();
    EXPECT_EQ(view->mX, 0);
    EXPECT_EQ(view->speed_, Vec3::Zero());
    EXPECT_FALSE(view->Double);
    EXPECT_FALSE(view->CanPlay);
    ExpectNear(camNode->forward(), (rigNode->position() - camNode->position()).Normalized(), 1e-5f,
               "the camera looks at the pivot");
}

TEST_F(SceneryCamera, LeavingSwitchesMultiTouchOffExceptForMinusOne) {
    for (int i : {-1, 0, 1}) {
        input->multiTouchEnabled = true;
        GameRespons::Return_Create.Raise(i);
        EXPECT_EQ(input->multiTouchEnabled, i == -1) << i;
    }
}

TEST_F(SceneryCamera, TheStepRunsOnlyInTheSceneryWithATerrainAndNoFlight) {
    struct Case {
        const char* name;
        GameScene scene;
        bool terrain;
        bool flying;
        bool orbits;
    };
    for (Case c : std::vector<Case>{{"scenery", GameScene::CreatScene, true, false, true},
                                    {"menu", GameScene::MainUIScene, true, false, false},
                                    {"colouring", GameScene::ColouringScene, true, false, false},
                                    {"no terrain", GameScene::CreatScene, false, false, false},
                                    {"flight", GameScene::CreatScene, true, true, false}}) {
        SCOPED_TRACE(c.name);
        Open();
        gm->curentGameScene = c.scene;
        view->boxs = c.terrain ? terrain : nullptr;
        view->CanPlay = c.flying;
        const float bearing = Bearing();
        Drag({540, 900}, {30, 0}, 10);
        EXPECT_EQ(Turned(bearing) > 1, c.orbits);
        view->CanPlay = false;
        Frame(120); // any coasting runs out
    }
}

// The terrain goes (a card opens a colouring game) in the middle of a pan with a node picked:
// the camera keeps nothing of it, and every kind of input after it finds nothing to move.
TEST_F(SceneryCamera, InputAfterTheTerrainHasGoneIsHarmless) {
    auto* column = run->scene().CreateNode("SquareColumn")->AddComponent<SquareColumn>();
    column->cameraMove = view;
    column->CurrentTerrain = terrain;
    TwoFingers({400, 900}, {700, 900}, {20, 0}, {20, 0}, 3, false);
    input->OnPointerDown(0, {540, 1200}); // on the ground: a pick
    Frame();
    ASSERT_NE(view->SelectGo_Hit, nullptr);

    GameRespons::DeleCurrentTrans.Raise();
    Frame();
    EXPECT_EQ(view->boxs, nullptr);
    EXPECT_EQ(view->SelectGo_Hit, nullptr);
    EXPECT_FALSE(view->IsSelect);
    terrain = models = ground = nullptr;

    const Vec3 camera = camNode->position();
    Touch(0, TouchEvent::Move, {500, 900});
    Touch(1, TouchEvent::Move, {800, 900});
    Frame();
    Touch(0, TouchEvent::Up, {500, 900});
    Touch(1, TouchEvent::Up, {800, 900});
    input->OnPointerMove({600, 1200});
    input->OnPointerUp(0, {600, 1200});
    Frame();
    input->OnWheel({-2, 0}); // a sideways scroll pans
    Frame();
    input->OnPointerDown(1, {300, 900}); // a right-button pan
    input->OnPointerMove({400, 900});
    Frame();
    input->OnPointerUp(1, {400, 900});
    input->OnPointerDown(0, {540, 900}); // and a click
    Frame();
    input->OnPointerUp(0, {540, 900});
    Frame(30);
    ExpectNear(camNode->position(), camera, 1e-5f, "nothing moved");
}

// ---------------------------------------------------------------------------------------------
// Pinch and two-finger pan

TEST_F(SceneryCamera, APinchMovesTheCameraAlongItsViewByTheSpread) {
    const float before = Distance();
    // Each finger 50 px further out: a spread of 100 px, 1/60 x 30 x 100 x 0.002 = 0.1 units closer.
    TwoFingers({400, 900}, {680, 900}, {-50, 0}, {50, 0}, 1);
    EXPECT_NEAR(Distance(), before - 0.1f, 1e-4f);
    EXPECT_EQ(terrain->position(), Vec3::Zero()) << "a pinch does not pan";
    TwoFingers({200, 900}, {880, 900}, {50, 0}, {-50, 0}, 1);
    EXPECT_NEAR(Distance(), before, 1e-4f) << "closing fingers move it back";
}

TEST_F(SceneryCamera, APinchNeverBringsTheCameraCloserThan3NorFartherThan25) {
    view->speed = 3000; // a hundred times the gain, so a few pinches cross the band
    struct Case {
        const char* name;
        float step; // each finger, per frame, outwards
        float limit;
    };
    for (Case c : std::vector<Case>{{"spreading", 30, 3}, {"closing", -30, 25}}) {
        SCOPED_TRACE(c.name);
        for (int pinch = 0; pinch < 8; ++pinch) {
            const float half = c.step > 0 ? 60 : 500;
            TwoFingers({540 - half, 900}, {540 + half, 900}, {-c.step, 0}, {c.step, 0}, 12);
            EXPECT_GE(Distance(), 3 - 1e-4f);
            EXPECT_LE(Distance(), 25 + 1e-4f);
        }
        EXPECT_NEAR(Distance(), c.limit, 1e-3f) << "the band's end is reached and held";
        ExpectNear(camNode->forward(), (rigNode->position() - camNode->position()).Normalized(), 1e-4f,
                   "still looking at the pivot");
    }
}

TEST_F(SceneryCamera, FingersMovingTheSameWayPanTheTerrainWithinMinXMaxX) {
    const float distance = Distance();
    TwoFingers({400, 900}, {700, 900}, {20, 0}, {20, 0}, 5, false);
    EXPECT_GT(terrain->position().x, 0.5f) << "the terrain follows the fingers to the right";
    EXPECT_NEAR(terrain->position().y, 0, 1e-5f) << "the pan keeps the terrain's height";
    EXPECT_NEAR(terrain->position().z, 0, 1e-3f) << "a sideways move stays sideways";
    EXPECT_NEAR(Distance(), distance, 1e-5f) << "a pan does not zoom";
    Touch(0, TouchEvent::Up, {500, 900});
    Touch(1, TouchEvent::Up, {800, 900});
    Frame(60);

    struct Case {
        float step;
        float limit;
    };
    for (Case c : std::vector<Case>{{40, 12}, {-40, -12}}) {
        SCOPED_TRACE(c.step);
        for (int pan = 0; pan < 6; ++pan) {
            TwoFingers({c.step > 0 ? 100.0f : 700.0f, 900}, {c.step > 0 ? 400.0f : 1000.0f, 900}, {c.step, 0},
                       {c.step, 0}, 15, false);
            EXPECT_GE(terrain->position().x, -12 - 1e-4f);
            EXPECT_LE(terrain->position().x, 12 + 1e-4f);
            Touch(0, TouchEvent::Up, input->GetTouch(0).position);
            Touch(1, TouchEvent::Up, input->GetTouch(1).position);
            Frame(60);
        }
        EXPECT_NEAR(terrain->position().x, c.limit, 1e-2f);
        EXPECT_NEAR(Distance(), distance, 1e-4f);
    }
}

// Fingers moving up or down the screen pan the terrain in depth: each pan stays inside MinZ..MaxZ
// (without the bound, six pans took a terrain out of sight), and the far end is reached and held.
TEST_F(SceneryCamera, PansUpAndDownTheScreenKeepTheTerrainWithinMinZMaxZ) {
    for (float step : {-40.0f, 40.0f}) {
        SCOPED_TRACE(step);
        Open();
        const float from = step < 0 ? 1700.0f : 300.0f;
        for (int pan = 0; pan < 6; ++pan) {
            TwoFingers({400, from}, {700, from}, {0, step}, {0, step}, 15, false);
            EXPECT_GE(terrain->position().z, -12 - 1e-4f);
            EXPECT_LE(terrain->position().z, 12 + 1e-4f);
            Touch(0, TouchEvent::Up, input->GetTouch(0).position);
            Touch(1, TouchEvent::Up, input->GetTouch(1).position);
            Frame(60);
            EXPECT_GE(terrain->position().z, -12 - 1e-4f);
            EXPECT_LE(terrain->position().z, 12 + 1e-4f);
        }
        EXPECT_NEAR(std::fabs(terrain->position().z), 12, 1e-2f) << "the pan went as far as it may";
        EXPECT_NEAR(terrain->position().y, 0, 1e-5f);
    }
}

// The settle runs while the last target, shrinking by a tenth a frame, is longer than 0.2: so a
// target twice as far from the origin settles for longer, a tenth of the remaining way each frame.
TEST_F(SceneryCamera, AfterAPanTheTerrainSettlesIntoItsLastTarget) {
    for (float step : {30.0f, 60.0f}) {
        SCOPED_TRACE(step);
        Open();
        TwoFingers({400, 900}, {700, 900}, {step, 0}, {step, 0}, 3, false);
        const Vec3 target = view->end;
        ASSERT_GT(target.x, 0.5f);
        float gap = Vec3::Distance(terrain->position(), target);
        ASSERT_GT(gap, 0.01f) << "the fingers left the terrain short of its target";
        Touch(0, TouchEvent::Up, input->GetTouch(0).position);
        Touch(1, TouchEvent::Up, input->GetTouch(1).position);
        int frames = 0;
        for (int i = 0; i < 200; ++i) {
            const Vec3 before = terrain->position();
            Frame();
            if (terrain->position() == before) break;
            const float now = Vec3::Distance(terrain->position(), target);
            EXPECT_NEAR(now, gap * 0.9f, 1e-4f) << "a tenth of the way each frame";
            gap = now;
            ++frames;
        }
        const int expected = int(std::ceil(std::log(0.2f / target.Length()) / std::log(0.9f)));
        EXPECT_EQ(frames, expected) << "until the shrinking target is 0.2 long";
        const Vec3 settled = terrain->position();
        Frame(10);
        EXPECT_EQ(terrain->position(), settled) << "and then it rests";
    }
}

// ---------------------------------------------------------------------------------------------
// Orbit and coasting

TEST_F(SceneryCamera, AOneFingerDragOrbitsAroundThePivot) {
    const float distance = Distance();
    const float bearing = Bearing();
    Drag({540, 900}, {12, 0}, 10, false);
    // 10 moves of 12 px at 5 x 1/60 degrees per pixel, plus the press's one-pixel start.
    EXPECT_NEAR(Turned(bearing), 10, 0.2f);
    EXPECT_NEAR(Distance(), distance, 1e-3f);
    EXPECT_EQ(terrain->position(), Vec3::Zero()) << "one finger does not pan";
    Touch(0, TouchEvent::Up, input->GetTouch(0).position);
    Frame(120);

    // A new finger far from where the last drag ended starts afresh rather than jumping there.
    const float before = Bearing();
    Touch(0, TouchEvent::Down, {1000, 300});
    Frame();
    EXPECT_LT(Turned(before), 0.1f);
    Touch(0, TouchEvent::Move, {1000, 300});
    Frame();
    EXPECT_LT(Turned(before), 0.1f);
}

TEST_F(SceneryCamera, TiltStaysWithinMinus15And60WhileDraggingAndCoasting) {
    struct Case {
        const char* name;
        float step; // screen pixels per frame, vertical
    };
    for (Case c : std::vector<Case>{{"down the screen", -40}, {"up the screen", 40}}) {
        SCOPED_TRACE(c.name);
        Open();
        Drag({540, c.step < 0 ? 1700.0f : 200.0f}, {0, c.step}, 40, false);
        const float reached = Elevation() - openingElevation;
        EXPECT_NEAR(reached, view->mX, 0.05f) << "mX is the tilt of the view";
        EXPECT_GE(view->mX, -15);
        EXPECT_LE(view->mX, 60);
        EXPECT_GT(std::fabs(view->mX), 10) << "the drag tilted far";
        // A fast flick on to coast into the band's end.
        for (int i = 0; i < 3; ++i) {
            const Vec2 p = input->GetTouch(0).position + Vec2{0, c.step * 3};
            Touch(0, TouchEvent::Move, p);
            Frame();
        }
        Touch(0, TouchEvent::Up, input->GetTouch(0).position);
        for (int i = 0; i < 90; ++i) {
            Frame();
            EXPECT_GE(view->mX, -15);
            EXPECT_LE(view->mX, 60);
            EXPECT_NEAR(Elevation() - openingElevation, view->mX, 0.05f);
        }
    }
}

// The shipped views open at 31 and 36 degrees over the pivot, where the band's top alone would
// tilt past straight down: the camera never looks down more steeply than 85 degrees.
TEST_F(SceneryCamera, TheTiltNeverLooksDownMoreSteeplyThan85Degrees) {
    for (float opening : {23.0f, 31.0f, 36.0f}) {
        SCOPED_TRACE(opening);
        float steepest = 0;
        for (float step : {-40.0f, 40.0f}) {
            Open({0, 14 * std::tan(opening * kPi / 180), -14});
            ASSERT_NEAR(LookDown(), opening, 0.01f);
            Drag({540, step < 0 ? 1700.0f : 200.0f}, {0, step}, 40, false);
            steepest = std::max(steepest, LookDown());
            EXPECT_LE(LookDown(), 85 + 1e-3f);
            for (int i = 0; i < 3; ++i) { // a fast flick on to coast into the limit
                Touch(0, TouchEvent::Move, input->GetTouch(0).position + Vec2{0, step * 3});
                Frame();
            }
            Touch(0, TouchEvent::Up, input->GetTouch(0).position);
            for (int i = 0; i < 90; ++i) {
                Frame();
                EXPECT_LE(LookDown(), 85 + 1e-3f);
                steepest = std::max(steepest, LookDown());
            }
            EXPECT_GE(view->mX, -15);
            EXPECT_LE(view->mX, 60);
        }
        // From 23 degrees the band's top (60 more) comes first; from higher views the limit does.
        EXPECT_GT(steepest, 80) << "the tilt went as far as it may";
    }
}

TEST_F(SceneryCamera, CoastingDecaysAndStopsWhenTwoFingersMove) {
    Drag({300, 900}, {30, 0}, 6);
    std::vector<float> turns;
    float bearing = Bearing();
    for (int i = 0; i < 5; ++i) {
        Frame();
        turns.push_back(Turned(bearing));
        bearing = Bearing();
    }
    ASSERT_GT(turns[0], 0.5f) << "the view coasts after the finger lifts";
    for (size_t i = 1; i < turns.size(); ++i)
        EXPECT_NEAR(turns[i] / turns[i - 1], 0.9f, 1e-3f) << "keeping 90% a frame";

    TwoFingers({400, 900}, {700, 900}, {5, 0}, {5, 0}, 1, false);
    EXPECT_EQ(view->ax, Vec3::Zero());
    Touch(0, TouchEvent::Up, input->GetTouch(0).position);
    Touch(1, TouchEvent::Up, input->GetTouch(1).position);
    Frame();
    bearing = Bearing();
    Frame(30);
    EXPECT_NEAR(Turned(bearing), 0, 1e-4f) << "no coasting after the two-finger gesture";
}

// ---------------------------------------------------------------------------------------------
// The UI, the pick and the node drag

TEST_F(SceneryCamera, APressOnTheUiNeitherPicksNorOrbits) {
    // A card bar along the bottom of the screen.
    input->pointerOverUi = [this](int id) {
        for (const engine::Touch& t : input->touches())
            if (t.fingerId == id) return t.position.y < 400;
        return id == engine::Input::kMousePointerId && input->mousePosition().y < 400;
    };
    struct Case {
        Vec2 press;
        bool onUi;
    };
    for (Case c : std::vector<Case>{{{540, 300}, true}, {{540, 900}, false}}) {
        SCOPED_TRACE(c.onUi ? "on the bar" : "on the terrain");
        Open();
        Frame(120);
        const float bearing = Bearing();
        const Vec3 groundAt = ground->position();
        Drag(c.press, {15, 40}, 8, false);
        EXPECT_EQ(view->IsSelect, !c.onUi);
        EXPECT_EQ(Turned(bearing) > 1, !c.onUi);
        if (c.onUi) {
            EXPECT_EQ(ground->position(), groundAt);
        }
        Touch(0, TouchEvent::Up, input->GetTouch(0).position);
        Frame();
    }
}

TEST_F(SceneryCamera, APickTakesWhatLiesBehindTheFirstHit) {
    engine::Node* crate = run->scene().CreateNode("Crate", terrain);
    crate->AddComponent<engine::BoxCollider>();
    const Vec2 press{540, 1100};
    const engine::Ray ray = cam->ScreenPointToRay(press);
    struct Case {
        const char* name;
        bool crate;
        bool groundBehind;
        engine::Node* picked;
    };
    for (Case c : std::vector<Case>{{"crate in the air", true, false, crate},
                                    {"crate before the ground", true, true, ground},
                                    {"ground alone", false, true, ground},
                                    {"nothing", false, false, nullptr}}) {
        SCOPED_TRACE(c.name);
        crate->SetActive(c.crate);
        ground->SetActive(c.groundBehind);
        crate->SetPosition(ray.GetPoint(8));
        view->SelectGo_Hit = nullptr;
        Touch(0, TouchEvent::Down, press);
        Frame();
        EXPECT_EQ(view->IsSelect, c.picked != nullptr);
        EXPECT_EQ(view->SelectGo_Hit, c.picked);
        Touch(0, TouchEvent::Up, press);
        Frame();
        EXPECT_FALSE(view->IsSelect) << "the release lets go";
    }
}

TEST_F(SceneryCamera, ADragMovesThePickedModelOverTheGroundAsTheCameraSeesIt) {
    view->_RotationSpeed = 0; // the finger would orbit as well; here only the model matters
    ground->SetActive(false);
    engine::Node* crate = run->scene().CreateNode("Crate", models);
    engine::Node* body = run->scene().CreateNode("Body", crate);
    body->AddComponent<engine::BoxCollider>();
    struct Case {
        const char* name;
        float cameraTurn; // around the pivot, degrees
        float crateYaw;
        Vec2 step;  // screen pixels per frame
        Vec3 along; // world direction expected
    };
    for (Case c : std::vector<Case>{{"right, camera facing +z", 0, 0, {10, 0}, {1, 0, 0}},
                                    {"up, camera facing +z", 0, 0, {0, 10}, {0, 0, 1}},
                                    {"right, camera facing +x", 90, 0, {10, 0}, {0, 0, -1}},
                                    {"right, crate turned", 0, 30, {10, 0}, {1, 0, 0}}}) {
        SCOPED_TRACE(c.name);
        Open();
        camNode->RotateAround(rigNode->position(), Vec3::Up(), c.cameraTurn);
        camNode->LookAt(rigNode->position());
        const Vec2 press{540, 1000};
        crate->SetPosition(cam->ScreenPointToRay(press).GetPoint(10));
        crate->SetEulerAngles({0, c.crateYaw, 0});
        const Vec3 from = crate->position();
        Drag(press, c.step, 6);
        EXPECT_EQ(view->SelectGo_Hit, body);
        // Six frames of 10 px, each moving 10 x 1/60 world units; the model moves as one.
        ExpectNear(crate->position(), from + c.along * 1.0f, 1e-3f, "the model's move");
        EXPECT_EQ(body->localPosition(), Vec3::Zero());
    }
}

TEST_F(SceneryCamera, ADragOnTheGroundOrbitsAndLeavesTheGroundInPlace) {
    const float bearing = Bearing();
    Drag({540, 900}, {15, 0}, 10);
    EXPECT_EQ(view->SelectGo_Hit, ground) << "the press picked the ground";
    EXPECT_EQ(ground->localPosition(), Vec3::Zero());
    EXPECT_GT(Turned(bearing), 5);
}

// ---------------------------------------------------------------------------------------------
// Flight to a model

TEST_F(SceneryCamera, AFlightIgnoresTouchesReachesTheModelFliesBackAndGivesInputBack) {
    rigNode->SetPosition({0, 0.5f, 0});
    const Vec3 homeCamera = camNode->localPosition();
    const Vec3 model{5, 1.5f, 7};
    int started = 0, arrived = 0;
    view->MoveToModeltra(
        model, [&] { ++arrived; }, [&] { ++started; });
    EXPECT_EQ(started, 1) << "the start runs at once";
    EXPECT_TRUE(view->CanPlay);
    const engine::Quat look = camNode->rotation();

    Drag({300, 900}, {20, 10}, 20, false); // a finger dragging through the flight
    EXPECT_EQ(view->mX, 0);
    EXPECT_EQ(terrain->position(), Vec3::Zero());
    Touch(0, TouchEvent::Up, input->GetTouch(0).position);
    int frames = 21;
    while (arrived == 0 && frames < 90) {
        Frame();
        ++frames;
    }
    EXPECT_NEAR(frames, 60, 1) << "the rig flies for a second";
    ExpectNear(rigNode->position(), {5, 0.5f, 7}, 1e-3f, "the rig above the model, at its own height");
    EXPECT_TRUE(view->CanPlay);
    const Vec3 forward = camNode->forward();
    Frame(31);
    ExpectNear(camNode->position(), model - forward * 4, 1e-3f, "the camera 4 units before the model");
    Frame(40);
    ExpectNear(camNode->position(), model - forward * 4, 1e-3f, "it stays while the model drops in");
    EXPECT_TRUE(view->CanPlay);
    Frame(48);
    EXPECT_TRUE(view->CanPlay) << "still flying back";
    Frame(2);
    EXPECT_FALSE(view->CanPlay) << "input is back once the view is back, 2 s after the rig arrived";
    ExpectNear(rigNode->position(), {0, 0.5f, 0}, 1e-4f, "the rig where it was");
    ExpectNear(camNode->localPosition(), homeCamera, 1e-4f, "the camera where it was");
    EXPECT_EQ(arrived, 1);
    const engine::Quat after = camNode->rotation();
    EXPECT_NEAR(std::fabs(look.x * after.x + look.y * after.y + look.z * after.z + look.w * after.w), 1,
                1e-6f)
        << "the flight does not turn the view";

    const float bearing = Bearing();
    Drag({300, 900}, {20, 0}, 10);
    EXPECT_GT(Turned(bearing), 1) << "and a drag orbits again";
}

// A second placement while the first one's flight runs: the first lands at once (its end runs,
// so its model drops into place), and the second flies back to the view before both.
TEST_F(SceneryCamera, ANewFlightLandsTheRunningOneFirst) {
    for (int flownFrames : {20, 65, 145}) { // in the rig's flight, the close look, the way back
        SCOPED_TRACE(flownFrames);
        Open();
        int first = 0, second = 0;
        view->MoveToModeltra(
            {6, 0, 6}, [&] { ++first; }, nullptr);
        Frame(flownFrames);
        view->MoveToModeltra(
            {-6, 0, 4}, [&] { ++second; }, nullptr);
        EXPECT_EQ(first, 1) << "the running flight ended, its landing included";
        EXPECT_TRUE(view->CanPlay);
        Frame(59);
        EXPECT_EQ(second, 0);
        Frame(2);
        EXPECT_EQ(second, 1);
        EXPECT_NEAR(rigNode->position().x, -6, 1e-3f);
        Frame(60);
        EXPECT_TRUE(view->CanPlay) << "the first flight's way back does not cut the second short";
        ExpectNear(rigNode->position(), {-6, 0, 4}, 1e-3f, "still at the second model");
        Frame(60);
        EXPECT_FALSE(view->CanPlay);
        ExpectNear(rigNode->position(), Vec3::Zero(), 1e-4f, "back to the view before both");
        ExpectNear(camNode->localPosition(), kOpeningCamera, 1e-4f, "the camera too");
        EXPECT_EQ(first, 1);
    }
}

TEST_F(SceneryCamera, StopKillsTheFlight) {
    int arrived = 0;
    view->MoveToModeltra(
        {6, 0, 6}, [&] { ++arrived; }, nullptr);
    Frame(20);
    view->Stop();
    const Vec3 at = rigNode->position();
    Frame(60);
    EXPECT_EQ(rigNode->position(), at);
    EXPECT_EQ(arrived, 0);
}

// ---------------------------------------------------------------------------------------------
// Desktop controls

TEST_F(SceneryCamera, TheWheelZoomsWithinDistance3To25) {
    input->OnPointerMove({540, 900});
    Frame();
    const float before = Distance();
    input->OnWheel({0, 1});
    Frame();
    EXPECT_NEAR(Distance(), before - 0.5f, 1e-4f) << "1/60 x 30 units a notch, towards the pivot";
    struct Case {
        float notch;
        float limit;
    };
    for (Case c : std::vector<Case>{{3, 3}, {-3, 25}}) {
        for (int i = 0; i < 40; ++i) {
            input->OnWheel({0, c.notch});
            Frame();
            EXPECT_GE(Distance(), 3 - 1e-4f);
            EXPECT_LE(Distance(), 25 + 1e-4f);
        }
        EXPECT_NEAR(Distance(), c.limit, 1e-3f);
    }
    EXPECT_EQ(terrain->position(), Vec3::Zero());
}

// The shipped views open farther than 25 units: once zoomed in, the wheel and a pinch still
// reach the opening view again (and go no farther).
TEST_F(SceneryCamera, AZoomCanAlwaysGoBackOutToTheOpeningView) {
    const Vec3 far{0, 17, -28};
    view->speed = 300; // ten times the gain, so a few pinches cross the band
    for (bool wheel : {true, false}) {
        SCOPED_TRACE(wheel ? "wheel" : "pinch");
        Open(far);
        const float opening = Distance();
        ASSERT_GT(opening, 25);
        input->OnPointerMove({540, 900});
        Frame();
        for (int i = 0; i < 10; ++i) {
            if (wheel) {
                input->OnWheel({0, 3});
                Frame();
            } else {
                TwoFingers({480, 900}, {600, 900}, {-20, 0}, {20, 0}, 5);
            }
        }
        EXPECT_LT(Distance(), opening - 5) << "zoomed in";
        for (int i = 0; i < 60; ++i) {
            if (wheel) {
                input->OnWheel({0, -3});
                Frame();
            } else {
                TwoFingers({200, 900}, {880, 900}, {20, 0}, {-20, 0}, 5);
            }
            EXPECT_LE(Distance(), opening + 1e-3f);
        }
        EXPECT_NEAR(Distance(), opening, 1e-3f) << "all the way back out";
    }
}

// In a window too narrow for the ground, the opening backs off along its view until the whole
// width shows; a ground that fits already keeps the view as it was set.
TEST_F(SceneryCamera, TheFittedOpeningShowsTheWholeWidthOfTheGround) {
    auto* box = ground->GetComponent<engine::BoxCollider>();
    auto widest = [&] {
        float out = 0;
        const Vec3 half = box->size() * 0.5f;
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f})
                for (float sz : {-1.0f, 1.0f}) {
                    const Vec3 v = cam->WorldToViewportPoint(box->center() +
                                                             Vec3{sx * half.x, sy * half.y, sz * half.z});
                    out = std::max(out, std::fabs(v.x - 0.5f) * 2);
                }
        return out;
    };
    Open();
    ASSERT_GT(widest(), 1) << "the fixture's ground is wider than the view";
    view->fitOpening = true;
    Open();
    EXPECT_LE(widest(), 1);
    EXPECT_GT(widest(), 0.9f) << "backed off no farther than it needs";
    EXPECT_NEAR(Elevation(), openingElevation, 1e-3f) << "along the same line of sight";

    box->SetSize({4, 0.2f, 4});
    Open();
    ExpectNear(camNode->localPosition(), kOpeningCamera, 1e-4f, "a ground that fits keeps the view");
}

// A host whose mouse is no finger: the plain left button orbits, also after a two-finger move
// (which holds the mouse orbit off until the button is let go).
TEST_F(SceneryCamera, APlainMouseDragOrbits) {
    ground->SetActive(false); // a press that picks a node drags it instead (nothing to drag here)
    for (bool afterTwoFingers : {false, true}) {
        SCOPED_TRACE(afterTwoFingers ? "after two fingers" : "first");
        Open();
        if (afterTwoFingers) TwoFingers({400, 900}, {700, 900}, {10, 0}, {10, 0}, 3);
        const float bearing = Bearing();
        Vec2 at{300, 900};
        input->OnPointerDown(0, at);
        Frame();
        for (int i = 0; i < 10; ++i) {
            at += Vec2{15, 0};
            input->OnPointerMove(at);
            Frame();
        }
        EXPECT_NEAR(Turned(bearing), 150 * 5 * kDt, 0.3f) << "150 px at 5/60 degrees a pixel";
        input->OnPointerUp(0, at);
        Frame(120);
    }
}

class SceneryDesktop : public SceneryCamera {
protected:
    void SetUp() override {
        SceneryCamera::SetUp();
        desktopInput = std::make_unique<DesktopInput>(*input);
    }
    void TearDown() override {
        desktopInput.reset();
        SceneryCamera::TearDown();
    }
    DesktopInput& desktop() { return *desktopInput; }

    std::unique_ptr<DesktopInput> desktopInput;
    const Vec2 screen{1080, 1920};

    // A button held at `from` and moved by `step` for `frames` frames, then released.
    void MouseDrag(int button, Vec2 from, Vec2 step, int frames, bool shift = false) {
        desktop().MouseDown(button, from, shift, screen);
        Frame();
        for (int i = 0; i < frames; ++i) {
            from += step;
            desktop().MouseMove(from);
            Frame();
        }
        desktop().MouseUp(button, from);
        Frame();
    }
};

TEST_F(SceneryDesktop, TheLeftButtonOrbitsAndTheRightButtonPans) {
    struct Case {
        const char* name;
        int button;
        bool keyA;
        bool shift;
        bool pans;
    };
    for (Case c : std::vector<Case>{{"left", 0, false, false, false},
                                    {"right", 1, false, false, true},
                                    {"shift and right", 1, false, true, true},
                                    {"A and left", 0, true, false, true}}) {
        SCOPED_TRACE(c.name);
        Open();
        const float bearing = Bearing(), distance = Distance();
        if (c.keyA) desktop().Key(engine::KeyCode::A, true);
        MouseDrag(c.button, {400, 900}, {15, 0}, 10, c.shift);
        if (c.keyA) desktop().Key(engine::KeyCode::A, false);
        Frame(120);
        EXPECT_EQ(terrain->position().x > 1, c.pans);
        EXPECT_EQ(Turned(bearing) > 1, !c.pans);
        EXPECT_NEAR(Distance(), distance, 1e-3f) << "neither zooms";
        if (c.pans) {
            EXPECT_EQ(ground->localPosition(), Vec3::Zero()) << "a pan's press picks nothing to drag";
        }
    }
}

TEST_F(SceneryDesktop, ARightButtonPanKeepsToMinXMaxX) {
    for (int i = 0; i < 4; ++i) {
        MouseDrag(1, {100, 900}, {60, 0}, 15);
        EXPECT_LE(terrain->position().x, 12 + 1e-4f);
    }
    Frame(60);
    EXPECT_NEAR(terrain->position().x, 12, 1e-2f);
}

TEST_F(SceneryDesktop, ATrackpadTwoFingerDragPans) {
    input->OnPointerMove({540, 900});
    Frame();
    const float distance = Distance();
    for (int i = 0; i < 10; ++i) {
        desktop().Wheel({-2, 0}); // a scroll to the left moves the terrain right, as it would a page
        Frame();
    }
    Frame(60);
    EXPECT_GT(terrain->position().x, 1);
    EXPECT_NEAR(Distance(), distance, 1e-4f) << "a sideways scroll does not zoom";
}

// ---------------------------------------------------------------------------------------------
// The game's rig

TEST(SceneryCameraRig, TheGameBuildsItOnTheRigWithLimitsForItsTerrains) {
    engine::LogCapture log;
    engine::HostOptions options;
    options.resources = TESSERA_RESOURCES_DIR;
    engine::HeadlessHost host(options, kDt);
    GameWorld::Start(host.run());
    engine::Node* rig = host.run().scene().Find("CameraRig");
    ASSERT_NE(rig, nullptr);
    auto* view = rig->GetComponent<CameraMove_CreateScenery>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->camera, host.run().scene().Find("CameraRig/Main Camera"));
    // Terrains of 20-30 units centred at the origin: their edge may come to the middle, no further.
    EXPECT_LE(view->MinX, -10);
    EXPECT_GE(view->MaxX, 10);
    EXPECT_GE(view->MinX, -15);
    EXPECT_LE(view->MaxX, 15);
    EXPECT_LE(view->Miny, 0);
    EXPECT_GE(view->Maxy, 0);
    EXPECT_LE(view->MinZ, -10);
    EXPECT_GE(view->MaxZ, 10);
    EXPECT_GE(view->MinZ, -15);
    EXPECT_LE(view->MaxZ, 15);
    EXPECT_EQ(GameRespons::Update_Creat.Count(), 1u);
    host.run().Quit();
    GameRespons::ClearAll();
}

} // namespace
