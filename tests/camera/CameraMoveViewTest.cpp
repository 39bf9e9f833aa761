// The camera's records, view set-ups, hub handlers, backgrounds and the moves other parts ask for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/AssetsCreatScene.h"
#include "config/ExcelDataMgr.h"
#include "engine/render/RenderSettings.h"
#include "hub/DicEnmy.h"
#include "tests/camera/CameraRig.h"
#include "tools/tablegen/TableWriter.h"
#include "voxel/VoxelController.h"

#if __has_include("hub/EventSender.h")
#include "hub/EventSender.h"
// Set when the sender's header is present, so that the test further down that derives from
// EventSender is compiled just in that case.
#define CAMERA_TEST_HAS_SENDER 1
#endif

namespace camera_testing {
namespace {

using engine::CameraClearFlags;
using engine::LogLevel;
using engine::Quat;

// The tolerance on the half-angle cosine lets rotations about half a degree apart pass. A dot
// product above 1, as from a quaternion that is not of unit length, fails as well.
void ExpectRotation(Quat a, Quat b, const char* what) {
    // q and -q are the same rotation.
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f) << what;
}

// Adds no set-up of its own: a test starts with the rig's values filled in, but no view is open
// until it asks for one.
class CameraView : public CameraRig {};

TEST_F(CameraView, InitdateTakesEveryModelRowAndKeepsTheFirstOfADuplicateName) {
    table::Table t;
    auto row = [](std::string name, int size, int rate) {
        table::mapinfoDefine r;
        r.ModleNamne = std::move(name);
        r.Size = size;
        r.MaxSize = size + 5;
        r.MinSize = 4;
        r.ShowZ = -33;
        r.ResetSize = size - 2;
        r.ResetX = 1, r.ResetY = 2, r.ResetZ = 3;
        r.Rate = rate;
        r.RfSpeed = 6;
        return r;
    };
    // The two "plane" rows differ in Size, MaxSize, ResetSize and Rate, so these fields show which
    // one won: 20, 25, 18 and 7, where the duplicate would give 99, 104, 97 and 1.
    t.mapinfo = {row("plane", 20, 7), row("boat", 12, 5), row("plane", 99, 1)};
    t.gameProps.emplace_back();
    // The rows pass through the table writer and the loader, so Initdate works from loaded data. A
    // failed load ends the test, as nothing after it would mean anything.
    ASSERT_EQ(ExcelDataMgr::Instance()->InitDataFromBytes(tablegen::WriteTableFile(t)),
              table::HeaderResult::Valid);
    rig->isDown = true;

    rig->Initdate();

    ASSERT_EQ(rig->cameraPra.size(), 2u) << "the test model of the fixture is replaced by the table";
    const CameraPra& plane = rig->cameraPra.at("plane");
    EXPECT_EQ(plane.Size, 20);
    EXPECT_EQ(plane.MaxSize, 25);
    EXPECT_EQ(plane.MinSize, 4);
    EXPECT_EQ(plane.ShowZ, -33);
    EXPECT_EQ(plane.ResetSize, 18);
    EXPECT_EQ(plane.ResetX, 1);
    EXPECT_EQ(plane.ResetY, 2);
    EXPECT_EQ(plane.ResetZ, 3);
    EXPECT_EQ(plane.Rate, 7);
    EXPECT_EQ(plane.RfSpeed, 6);
    EXPECT_EQ(rig->cameraPra.at("boat").Size, 12);
    EXPECT_FALSE(rig->isDown);
}

TEST_F(CameraView, CameraopticalIsTheZoomInFractionOverCanPaint) {
    rig->MinSize = 4; // CanPaint is 15
    struct Case {
        float ortho;
        float expected;
    };
    // The expected values follow 1 - (size - MinSize) / 15: a size of 11.5 gives 1 - 7.5 / 15 =
    // 0.5. Nothing is clamped, so 34 gives -1 and 1 gives 1.2.
    for (Case c : std::vector<Case>{{4, 1}, {19, 0}, {11.5f, 0.5f}, {34, -1}, {1, 1.2f}}) {
        cam->orthographicSize = c.ortho;
        EXPECT_NEAR(rig->Cameraoptical(), c.expected, 1e-6f) << "size " << c.ortho;
    }
    rig->MainCamera = nullptr;
    EXPECT_EQ(rig->Cameraoptical(), 0) << "without a camera nothing is zoomed in far enough to paint";
    rig->MainCamera = cam;
}

TEST_F(CameraView, SetCameraOpensTheColouringViewInFrontOfTheModel) {
    for (float progress : {0.0f, 0.5f, 0.999f}) {
        SCOPED_TRACE(progress);
        engine::RenderSettings& rs = engine::RenderSettings::Of(*run);
        // These settings start with values the colouring view must not keep; otherwise a SetCamera
        // that skipped one could still pass. Progress 0.999 belongs here too, since the finished
        // view opens at 1.
        rs.fog = true;
        light->shadows = engine::LightShadows::Soft;
        light->shadowStrength = 0.2f;
        light->intensity = 3;
        camNode->SetRotation(Quat::Euler(10, 20, 0));
        cam->orthographic = false;
        rig->pro = 1;
        rig->isWaitiforendig = false;

        OpenModel(progress);

        EXPECT_TRUE(cam->orthographic);
        EXPECT_EQ(cam->orthographicSize, 20);
        ExpectNear(camNode->position(), {3, 2, -50}, 1e-4f, "in front of the model anchor");
        ExpectRotation(camNode->rotation(), Quat::Identity(), "looking straight at the face");
        EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
        EXPECT_EQ(cam->backgroundColor, rig->PlayingColor);
        EXPECT_FALSE(rs.fog);
        EXPECT_EQ(rs.fogColor, rig->fogcolor1);
        EXPECT_EQ(light->shadows, engine::LightShadows::None);
        EXPECT_EQ(light->intensity, 1);
        EXPECT_EQ(light->shadowStrength, 1);
        EXPECT_EQ(rig->size, 20);
        EXPECT_EQ(rig->MaxSize, 25);
        EXPECT_EQ(rig->MinSize, 4);
        // The controller's two speeds come from the model's Rate and RfSpeed, 9 and 4.
        EXPECT_EQ(gm->ReSpeed, 9);
        EXPECT_EQ(gm->FlashSpeed, 4);
        EXPECT_TRUE(rig->CanMove);
        EXPECT_EQ(rig->pro, 0);
        EXPECT_TRUE(rig->isWaitiforendig);
    }
}

TEST_F(CameraView, SetCameraOfAFinishedModelOpensTheFreeOrbitView) {
    engine::Node* voxelNode = run->scene().CreateNode("[VoxelController]");
    VoxelController* voxels = voxelNode->AddComponent<VoxelController>();
    voxels->runTimeVoxel = run->scene().CreateNode("runTimeVoxel");
    // Placed away from the anchor at (3, 2, 0), so the pivot check tells which node the rig
    // follows. With a ShowZ of -30 along the rig's z, the camera ends at (5, 6, -23) in the world.
    voxels->runTimeVoxel->SetPosition({5, 6, 7});
    // Tilted beforehand, so that the upright check below has something to undo.
    rigNode->SetRotation(Quat::Euler(30, 0, 0));

    OpenModel(1);

    EXPECT_FALSE(cam->orthographic);
    EXPECT_EQ(cam->fieldOfView, 60);
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::Skybox);
    EXPECT_TRUE(rig->Canplay);
    EXPECT_FALSE(rig->CanMove);
    EXPECT_FALSE(rig->isWaitiforendig);
    EXPECT_EQ(rig->pro, 1);
    EXPECT_EQ(rig->mX, 0);
    EXPECT_EQ(light->shadowStrength, 0.4f);
    ExpectNear(rigNode->position(), {5, 6, 7}, 1e-4f, "the rig pivots on the model");
    ExpectRotation(rigNode->rotation(), Quat::Identity(), "rig upright");
    ExpectNear(camNode->localPosition(), {0, 0, -30}, 1e-4f, "ShowZ along the rig's z");
    ExpectRotation(camNode->rotation(), Quat::Identity(), "camera faces the model");
    ExpectRotation(voxels->runTimeVoxel->rotation(), Quat::Euler(0, -45, 0),
                   "model turned to show two sides");
}

TEST_F(CameraView, AModelWithoutCameraValuesOpensWithTheDefaultViewAndAnError) {
    rig->SetCamera("no such model", 0);
    EXPECT_TRUE(
        log.Contains(LogLevel::Error,
                     "CameraMove: no camera values for the model \"no such model\"; using the default view"));
    // The default numbers are not pinned, just their order: the opening size must lie above the
    // lower limit and below the upper one.
    EXPECT_GT(cam->orthographicSize, rig->MinSize);
    EXPECT_GT(rig->MaxSize, rig->size);
}

// How the finished view is released for orbiting: StartRotate locks it; PlayBack alone allows
// orbiting but the view still waits; CanRota frees it.
TEST_F(CameraView, StartRotateLocksTheOrbitUntilCanRota) {
    struct Case {
        const char* release;
        bool orbits;
    };
    // The finished view that SetCamera opens has Canplay true and isWaitiforendig false, and it
    // orbits. StartRotate leaves both flags the other way round, so PlayBack, which sets Canplay,
    // is not enough.
    for (Case c : std::vector<Case>{{"none", false}, {"PlayBack", false}, {"CanRota", true}}) {
        SCOPED_TRACE(c.release);
        OpenModel(0);
        // The parent stands at (3, 2, 0), so the world origin checked below is not the same as a
        // zero offset from the parent.
        boxs->SetPosition({4, 4, 0});
        rig->_RotationSpeed = 60;
        rig->StartRotate();
        EXPECT_EQ(rig->pro, 1);
        EXPECT_FALSE(cam->orthographic);
        EXPECT_EQ(cam->fieldOfView, 60);
        EXPECT_EQ(cam->clearFlags, CameraClearFlags::Skybox);
        ExpectNear(boxs->position(), Vec3::Zero(), 1e-5f, "model node back at the origin");
        ExpectNear(camNode->localPosition(), {0, 0, -30}, 1e-4f, "ShowZ");
        EXPECT_EQ(light->shadowStrength, 0.4f);
        EXPECT_TRUE(rig->isWaitiforendig);
        EXPECT_FALSE(rig->Canplay);
        EXPECT_FALSE(rig->CanMove);

        if (std::string(c.release) == "PlayBack") GameRespons::PlayBack.Raise();
        if (std::string(c.release) == "CanRota") rig->CanRota();

        const Quat before = camNode->rotation();
        Touch(0, TouchEvent::Down, {500, 1000});
        Frame();
        for (int i = 1; i <= 5; ++i) {
            Touch(0, TouchEvent::Move, {500.0f + 4 * i, 1000.0f - 3 * i});
            Frame();
        }
        Touch(0, TouchEvent::Up, {520, 985});
        Frame();
        // The absolute dot product falls below 0.99999 once the camera has turned by about half a
        // degree. The drag covers 20 by 15 px at one degree per pixel, so a freed orbit is far
        // past that.
        const float turned = std::fabs(before.x * camNode->rotation().x + before.y * camNode->rotation().y +
                                       before.z * camNode->rotation().z + before.w * camNode->rotation().w);
        EXPECT_EQ(turned < 0.99999f, c.orbits);
        EXPECT_EQ(rig->mX != 0, c.orbits);
    }
}

TEST_F(CameraView, HubSlotsReachTheCameraUntilItIsDestroyed) {
    GameRespons::Camera_pos.Raise("model", 0);
    EXPECT_EQ(cam->orthographicSize, 20) << "Camera_pos opens the view";
    cam->orthographicSize = 9;
    GameRespons::Btb_Remove.Raise();
    EXPECT_EQ(cam->orthographicSize, 20) << "Btb_Remove goes back to the opening view";
    GameRespons::GameFinish.Raise();
    EXPECT_EQ(rig->pro, 1) << "GameFinish starts the finished view";
    GameRespons::PlayBack.Raise();
    EXPECT_TRUE(rig->Canplay) << "PlayBack allows orbiting";
    lightNode->SetActive(false);
    GameRespons::Return_Create.Raise(1);
    EXPECT_TRUE(lightNode->activeSelf()) << "Return_Create brings the light back";
    GameRespons::StopRotation.Raise();

    std::vector<HubSlotBase*> slots{&GameRespons::Camera_pos,    &GameRespons::GameFinish,
                                    &GameRespons::PlayBack,      &GameRespons::Btb_Remove,
                                    &GameRespons::Return_Create, &GameRespons::StopRotation};
    // Counted while the camera lives and compared for a loss of exactly one, not for zero, since
    // other listeners may hold handlers in the same slots.
    std::vector<size_t> counts;
    for (HubSlotBase* slot : slots)
        counts.push_back(slot->Count());
    EXPECT_EQ(gm->cameraMove, rig) << "the controller reads the zoom through the rig that arrived";
    // The rig component dies with its node here, so the checks that follow use just the slots and
    // the controller.
    run->scene().DestroyImmediate(rigNode);
    for (size_t i = 0; i < slots.size(); ++i)
        EXPECT_EQ(slots[i]->Count() + 1, counts[i]) << "slot " << i << " loses the camera's handler";
    EXPECT_EQ(gm->cameraMove, nullptr) << "no dangling camera";
}

TEST_F(CameraView, SetCamareColorPicksTheScreenBackgroundAndRefusesOtherScreens) {
    struct Case {
        int panle;
        // A pointer to member lets a case name the field, and the colour is read from the rig at
        // the comparison.
        engine::Color CameraMove::*colour;
    };
    for (Case c : std::vector<Case>{{0, &CameraMove::UI_MainColor},
                                    {1, &CameraMove::UI_GamingColor},
                                    {2, &CameraMove::PlayingColor}}) {
        // Black is none of the three screen colours, so a match cannot be left over from the case
        // before.
        cam->backgroundColor = engine::Color::Black();
        rig->SetCamareColor(c.panle);
        EXPECT_EQ(cam->backgroundColor, rig->*c.colour) << "screen " << c.panle;
    }
    EXPECT_FALSE(log.Contains(LogLevel::Error, "界面错误"));
    // 3 and -1 are the nearest numbers outside the valid 0 to 2. The log is cleared per case, so
    // the list of errors must be exactly this one message.
    for (int bad : {3, -1, 42}) {
        log.Clear();
        cam->backgroundColor = engine::Color::Black();
        rig->SetCamareColor(bad);
        EXPECT_EQ(log.Texts(LogLevel::Error), (std::vector<std::string>{"界面错误"})) << bad;
        EXPECT_EQ(cam->backgroundColor, engine::Color::Black()) << bad;
    }
}

TEST_F(CameraView, Btn_RemoveResetsTheViewAndReportsTheClick) {
    OpenModel(0);
    camNode->SetPosition({9, 9, -50});
    cam->orthographicSize = 6;
    boxs->SetPosition({2, -3, 0});
    gm->CurrentIndex = 12;
    // Eventdic is shared and can still hold entries from before the click. The size of 1 checked
    // below requires the handler to drop this one.
    DicEnmy::Eventdic["left over"] = int64_t{1};

    rig->Btn_Remove();

    ExpectNear(camNode->position(), {3, 2, -50}, 1e-4f, "in front of the model anchor");
    EXPECT_EQ(cam->orthographicSize, 20) << "the opening view";
    ExpectNear(boxs->position(), Vec3::Zero(), 1e-5f, "model node at the origin");
    ASSERT_EQ(DicEnmy::Eventdic.size(), 1u);
    // std::get throws when the value is held as another type, so a 12 stored as an integer fails
    // here too.
    EXPECT_EQ(std::get<std::string>(DicEnmy::Eventdic.at("stage")), "12") << "stage travels as decimal text";
    EXPECT_TRUE(log.Contains(LogLevel::Info, "s_location_click stage=12 (no analytics sender: not sent)"));
}

#ifdef CAMERA_TEST_HAS_SENDER
TEST_F(CameraView, Btn_RemoveHandsTheClickToTheSender) {
    struct Sender : EventSender {
        std::vector<std::pair<std::string, AnalyticsParams>> sent;
        void SendEvent(const std::string& name, const AnalyticsParams& params) override {
            sent.emplace_back(name, params);
        }
    } sender;
    // The controller is handed a plain pointer to a local, so it must be taken back before this
    // test ends.
    gm->Event_sDK = &sender;
    gm->CurrentIndex = 3;
    OpenModel(0);
    rig->Btn_Remove();
    // Reset before the ASSERT below, which returns from the test on failure and would leave the
    // controller pointing at a destroyed object.
    gm->Event_sDK = nullptr;
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(sender.sent[0].first, "s_location_click");
    EXPECT_EQ(std::get<std::string>(sender.sent[0].second.at("stage")), "3");
}
#endif

TEST_F(CameraView, Move_bucketEndsExactlyAtItsTargets) {
    OpenModel(0);
    boxs->SetPosition({4, 4, 0});
    cam->orthographicSize = 9;

    // The targets are the model's ResetX, ResetY, ResetZ and ResetSize, that is (-8, 12, -9) and
    // 18.
    rig->Move_bucket();
    ExpectRotation(camNode->rotation(), Quat::Euler(45, 45, 0), "the overview angle at once");
    Frame(30);
    EXPECT_NE(camNode->position(), Vec3(-8, 12, -9)) << "still moving after half a second";
    EXPECT_GT(cam->orthographicSize, 9);
    EXPECT_LT(cam->orthographicSize, 18);
    // 70 frames in all are 1.17 s, past the end of the move. The checks after it are exact, so the
    // move has to finish on the targets themselves; stopping close to them is not enough.
    Frame(40);
    EXPECT_EQ(camNode->position(), Vec3(-8, 12, -9));
    EXPECT_EQ(boxs->position(), Vec3::Zero());
    EXPECT_EQ(cam->orthographicSize, 18);
}

TEST_F(CameraView, MoveTo_MagnifierCentresTheCubeAndHoldsTheButtonsMeanwhile) {
    OpenModel(0);
    const Vec3 cube{6, -3, 0};
    // From (3, 2, -50) to (6, -3, 0) is the root of 9 + 25 + 2500, about 50.34, so the camera must
    // end at (6, -3, -50.34).
    const float d = Vec3::Distance(camNode->position(), cube);

    rig->MoveTo_Magnifier(cube);
    // The flag is false during the move and true once the camera has arrived, the reverse of what
    // its name suggests. The zoom does not wait for the move and is at 7 at once.
    EXPECT_FALSE(rig->isMoveing_Magnifier);
    EXPECT_EQ(cam->orthographicSize, 7);
    Frame(30);
    EXPECT_FALSE(rig->isMoveing_Magnifier) << "the move takes a second";
    Frame(40);
    EXPECT_TRUE(rig->isMoveing_Magnifier);
    ExpectNear(camNode->position(), {6, -3, -d}, 1e-3f, "the cube on the view axis at the old distance");
}

TEST_F(CameraView, CameraZoreTakesTheSceneryEntryAndReturningRestoresTheColouringLook) {
    EXPECT_FALSE(log.Contains(LogLevel::Error, "scenery configuration asset")) << "the rig loads the asset";
    ASSERT_TRUE(rig->assetsScene);
    const CreatScnenConfig entry = rig->assetsScene->GetCreataScene(1);
    ASSERT_TRUE(entry.material) << "every scenery has its sky";
    OpenModel(0);
    // Moved and turned so that the reset to the origin is visible. With the rig's rotation back at
    // identity, the camera's world rotation equals its local one and can be compared with the
    // entry's Rota.
    rigNode->SetPosition({4, 5, 6});
    rigNode->SetLocalEulerAngles({10, 20, 0});

    rig->CameraZore(1);
    EXPECT_FALSE(cam->orthographic);
    EXPECT_EQ(rigNode->position(), Vec3::Zero());
    ExpectRotation(rigNode->rotation(), Quat::Identity(), "rig rotation");
    ExpectNear(camNode->localPosition(), entry.Pos, 1e-5f, "camera position from the entry");
    ExpectRotation(camNode->rotation(), Quat::Euler(entry.Rota), "camera rotation from the entry");
    EXPECT_EQ(cam->fieldOfView, 63);
    EXPECT_EQ(cam->clearFlags, entry.Flag);
    const engine::RenderSettings& rs = engine::RenderSettings::Of(*run);
    EXPECT_EQ(rs.skybox, entry.material);
    EXPECT_TRUE(rs.fog);
    // fogcolor2 is the fallback for a sky material without a _FogColor.
    EXPECT_EQ(rs.fogColor, entry.material->GetColor("_FogColor", rig->fogcolor2)) << "the sky's haze";
    EXPECT_EQ(light->shadows, engine::LightShadows::Hard);
    EXPECT_FALSE(lightNode->activeSelf());

    // Without the asset the camera stays as it is.
    const Vec3 at = camNode->position();
    rig->assetsScene = nullptr;
    log.Clear();
    rig->CameraZore(2);
    EXPECT_TRUE(
        log.Contains(LogLevel::Error,
                     "CameraMove: CameraZore(2): no scenery configuration asset, the camera stays as it is"));
    EXPECT_EQ(camNode->position(), at);

    // The scenery look is set by hand, so the return is tested on its own and does not lean on
    // what CameraZore left behind.
    engine::RenderSettings::Of(*run).fog = true;
    light->shadows = engine::LightShadows::Hard;
    lightNode->SetActive(false);
    cam->clearFlags = CameraClearFlags::Skybox;
    rig->Return_Menu_Create(0);
    EXPECT_TRUE(lightNode->activeSelf());
    EXPECT_EQ(light->shadows, engine::LightShadows::None);
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
    EXPECT_FALSE(engine::RenderSettings::Of(*run).fog);
}

} // namespace
} // namespace camera_testing
