// CameraMove: start-up, hub handlers, the view set-ups and the camera moves other parts ask for.
// The frame step and its gestures are in CameraMoveGestures.cpp.
#include "camera/CameraMove.h"

#include <string>

#include <fmt/format.h>

#include "camera/AssetsCreatScene.h"
#include "camera/CameraGame.h"
#include "config/ExcelDataMgr.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/res/Resources.h"
#include "hub/DicEnmy.h"
#include "hub/GameRespons.h"
#include "voxel/VoxelManager.h"

#if __has_include("hub/EventSender.h")
#include "hub/EventSender.h"
// Defined when the analytics header is in the build. Btn_Remove then compiles its sending branch;
// without it the event is just logged.
#define TESSERA_HAS_EVENT_SENDER 1
#endif

namespace {

using engine::Vec3;

constexpr std::string_view kAssetsScenePath = AssetsCreatScene::kPath;
constexpr float kSceneryFieldOfView = 63;

// A model without a configuration row still opens with a usable view: these are the values the
// table generator gives a model of middling size.
CameraPra FallbackPra() {
    // SetCamera copies these into objs like a table row, so they also feed the bucket overview
    // (camera at -10, 14, -10, size 20), the orbit distance and the two replay speeds.
    CameraPra p;
    p.Size = 20;
    p.MaxSize = 25;
    p.MinSize = 4;
    p.ShowZ = -40;
    p.ResetSize = 20;
    p.ResetX = -10;
    p.ResetY = 14;
    p.ResetZ = -10;
    p.Rate = 5;
    p.RfSpeed = 5;
    return p;
}

engine::RenderSettings& Settings() {
    return engine::RenderSettings::Of(engine::Engine::Current());
}

// The camera's position in the colouring view: in front of the model anchor.
Vec3 FacePosition() {
    // Without a controller or an anchor the x and y fall back to 0, so the camera still stands at
    // the face distance in front of the origin.
    CameraGame* gm = CameraGame::Current();
    const engine::Node* anchor = gm ? gm->AnchorNode() : nullptr;
    const Vec3 a = anchor ? anchor->position() : Vec3{};
    return {a.x, a.y, CameraMove::kFaceDistance};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Lifecycle

void CameraMove::Awake() {
    // The fixed views of the sceneries; without them the scenery cameras are off.
    auto* resources = engine::Engine::Current().Find<engine::Resources>();
    assetsScene = resources ? AssetsCreatScene::Load(*resources, kAssetsScenePath) : nullptr;
    if (!assetsScene)
        engine::Log::Error(fmt::format("CameraMove: the scenery configuration asset \"{}\" did not load; "
                                       "the scenery cameras are off",
                                       kAssetsScenePath));

    // Every handler captures a raw this and is registered with this as its owner. OnDestroy
    // removes them by that owner, so a handler added here needs its own RemoveOwner line there.
    GameRespons::Camera_pos.Add(
        [this](const std::string& name, float progress) { SetCamera(name, progress); }, this);
    GameRespons::GameFinish.Add([this] { StartRotate(); }, this);
    GameRespons::PlayBack.Add([this] { CanPlay(); }, this);
    GameRespons::Btb_Remove.Add([this] { Btn_Remove(); }, this);
    GameRespons::Return_Create.Add([this](int i) { Return_Menu_Create(i); }, this);
    GameRespons::StopRotation.Add([this] { StopRotation(); }, this);

    // The controller reads the zoom through its camera field; a rig that arrives first fills it.
    if (CameraGame* gm = CameraGame::Current(); gm && !gm->ZoomCamera()) gm->SetZoomCamera(this);
}

void CameraMove::OnDestroy() {
    GameRespons::Camera_pos.RemoveOwner(this);
    GameRespons::GameFinish.RemoveOwner(this);
    GameRespons::PlayBack.RemoveOwner(this);
    GameRespons::Btb_Remove.RemoveOwner(this);
    GameRespons::Return_Create.RemoveOwner(this);
    GameRespons::StopRotation.RemoveOwner(this);
    // The field is cleared just when it still points at this rig; a camera that has since taken it
    // over keeps it.
    if (CameraGame* gm = CameraGame::Current(); gm && gm->ZoomCamera() == this) gm->SetZoomCamera(nullptr);
}

// The lookup is cached in MainCamera. Const methods such as Cameraoptical and FitSize cannot call
// this and read MainCamera directly, so they take their no-camera path until it has been set or
// found.
engine::Camera* CameraMove::Cam() {
    if (!MainCamera && node()) MainCamera = node()->GetComponentInChildren<engine::Camera>(true);
    return MainCamera;
}

void CameraMove::RefreshFade() {
    if (CameraGame* gm = CameraGame::Current()) gm->RefreshNumbers();
}

// ---------------------------------------------------------------------------------------------
// Records and the zoom fraction

void CameraMove::Initdate() {
    cameraPra.clear();
    for (const table::mapinfoDefine& row : ExcelDataMgr::Instance()->Config().mapinfo) {
        CameraPra p;
        p.Size = float(row.Size);
        p.MaxSize = float(row.MaxSize);
        p.MinSize = float(row.MinSize);
        p.ShowZ = float(row.ShowZ);
        p.ResetSize = float(row.ResetSize);
        p.ResetX = float(row.ResetX);
        p.ResetY = float(row.ResetY);
        p.ResetZ = float(row.ResetZ);
        p.Rate = row.Rate;
        p.RfSpeed = row.RfSpeed;
        // A name that appears twice keeps its first row, as the table lookups do (they log it).
        cameraPra.emplace(row.ModleNamne, p);
    }
    // No orbit drag is under way: CamerarotatebyUser_Ph ignores a moving finger until a touch that
    // begins sets this flag.
    isDown = false;
}

float CameraMove::Cameraoptical() const {
    if (!MainCamera) return 0; // no view: nothing counts as zoomed in
    // The result is 1 at MinSize and drops to 0 when the size is CanPaint larger. With MinSize 4
    // and CanPaint 15, size 4 gives 1, 11.5 gives 0.5 and 19 gives 0. It is not clamped: size 20
    // gives about -0.07, and a pinch down to size 1 gives 1.2 until Scaleoriginal pulls it back.
    // CanPaint must not be 0.
    return 1 - (MainCamera->orthographicSize - MinSize) / CanPaint;
}

// ---------------------------------------------------------------------------------------------
// Views

void CameraMove::SetCamera(const std::string& name, float progress) {
    engine::Camera* cam = Cam();
    if (!cam) {
        engine::Log::Error("CameraMove: SetCamera without a camera on the rig");
        return;
    }
    engine::RenderSettings& rs = Settings();
    CameraGame* gm = CameraGame::Current();

    rs.fog = false;
    if (light) light->shadows = engine::LightShadows::None;
    rs.skybox = sky;
    rs.fogColor = fogcolor1;
    cam->clearFlags = engine::CameraClearFlags::SolidColor;
    CanMove = true;
    // Any value but 1 means colouring. Tap-to-zoom, Recentre and the refit in SetFreeArea all test
    // pro against 1.
    pro = 0;
    cam->orthographic = true;

    if (auto it = cameraPra.find(name); it != cameraPra.end()) {
        // The record must be in objs before Fit runs: Fit takes MaxSize from it, and FitSize
        // returns its Size when no picture is laid out.
        objs = it->second;
    } else {
        engine::Log::Error(
            fmt::format("CameraMove: no camera values for the model \"{}\"; using the default view", name));
        objs = FallbackPra();
    }

    // These starting values stay in force when Fit returns early for want of a controller.
    // Otherwise Fit replaces the position and the size, and raises MaxSize if the fitted size is
    // larger.
    cam->node()->SetPosition(FacePosition());
    size = objs.Size;
    MaxSize = objs.MaxSize;
    MinSize = objs.MinSize;
    cam->backgroundColor = PlayingColor;
    cam->node()->SetRotation(engine::Quat::Identity());
    cam->orthographicSize = size;

    // An unfinished model leaves Canplay as the previous one set it, so this lock is what stops a
    // drag from orbiting while a tool or a window blocks the pan.
    isWaitiforendig = true;
    if (light) {
        light->intensity = 1;
        light->shadowStrength = 1;
    }
    if (gm) gm->SetSpeeds(objs.Rate, objs.RfSpeed);
    cam->clearFlags = engine::CameraClearFlags::SolidColor;

    // The comparison is exact: a progress of 0.99 still opens the colouring view, and just 1 goes
    // on to the orbit view.
    if (progress != 1) {
        Fit();
        return;
    }
    fitted_ = false;
    // The model is already finished: straight into the free orbit view.
    cam->orthographic = false;
    cam->fieldOfView = 60;
    cam->clearFlags = engine::CameraClearFlags::Skybox;
    // Update reaches the orbit drag when CanMove is false, isWaitiforendig is false and Canplay is
    // true, so the three flags are set together here.
    Canplay = true;
    CanMove = false;
    // mX is the tilt that Turn has added up and checks against its limits. It has to return to 0
    // whenever the rig's rotation is reset, or the limits would be measured from the wrong angle.
    mX = 0;
    pro = 1;
    isWaitiforendig = false;
    if (light) {
        light->intensity = 1;
        light->shadowStrength = 0.4f;
    }
    engine::Node* voxel = VoxelManager::Instance()->GetRuntimeVoxelTrans();
    node()->SetRotation(engine::Quat::Identity());
    // The rig is the pivot that Turn rotates about, so it moves to the model before the camera
    // gets its local offset. With ShowZ -40 the camera ends 40 units from the model along z.
    if (voxel) node()->SetPosition(voxel->position());
    cam->node()->SetRotation(engine::Quat::Identity());
    cam->node()->SetLocalPosition({0, 0, objs.ShowZ});
    if (voxel) voxel->SetRotation(engine::Quat::Euler(0, -45, 0));
}

void CameraMove::StartRotate() {
    engine::Camera* cam = Cam();
    if (!cam) return;
    CameraGame* gm = CameraGame::Current();
    // From here on a changed free area no longer refits the view, and taps no longer zoom.
    pro = 1;
    fitted_ = false;
    cam->node()->SetRotation(engine::Quat::Identity());
    cam->orthographic = false;
    cam->fieldOfView = 60;
    cam->clearFlags = engine::CameraClearFlags::Skybox;
    if (engine::Node* boxs = gm ? gm->PanNode() : nullptr) boxs->SetPosition(Vec3::Zero());
    engine::Node* voxel = VoxelManager::Instance()->GetRuntimeVoxelTrans();
    node()->SetRotation(engine::Quat::Identity());
    if (voxel) node()->SetPosition(voxel->position());
    // Turning the rig carries the camera with it, so the camera's world rotation is set again once
    // the rig is straight.
    cam->node()->SetRotation(engine::Quat::Identity());
    cam->node()->SetLocalPosition({0, 0, objs.ShowZ});
    mX = 0;
    if (light) {
        light->intensity = 1;
        light->shadowStrength = 0.4f;
    }
    // Locked until the completion replay has placed everything (CanRota or PlayBack).
    isWaitiforendig = true;
    Canplay = false;
    CanMove = false;
}

void CameraMove::CanPlay() {
    // This meets one of the two orbit conditions. Update tests isWaitiforendig first, and that
    // flag stays as it was.
    Canplay = true;
}

void CameraMove::CanRota() {
    // Both orbit conditions are met at once, so a drag can turn the model from the next frame step
    // in which CanMove is false.
    Canplay = true;
    isWaitiforendig = false;
}

void CameraMove::Btn_Remove() {
    engine::Camera* cam = Cam();
    if (!cam) return;
    CameraGame* gm = CameraGame::Current();
    const int stage = gm ? gm->StageIndex() : 0;
    // A move still running is completed first; left alive, it would pull the camera away from the
    // fitted position on later frames.
    cameraTween_.Kill(true);
    Fit();

    // The dictionary is shared, so entries from an earlier event must go before this one is filled
    // in.
    DicEnmy::Eventdic.clear();
    DicEnmy::Eventdic["stage"] = std::to_string(stage);
#ifdef TESSERA_HAS_EVENT_SENDER
    if (EventSender* sender = gm ? gm->Analytics() : nullptr) {
        sender->SendEvent("s_location_click", DicEnmy::Eventdic);
        return;
    }
#endif
    engine::Log::Info(fmt::format("s_location_click stage={} (no analytics sender: not sent)", stage));
}

void CameraMove::SetCamareColor(int panle) {
    engine::Camera* cam = Cam();
    switch (panle) {
    case 0:
        if (cam) cam->backgroundColor = UI_MainColor;
        return;
    case 1:
        if (cam) cam->backgroundColor = UI_GamingColor;
        return;
    case 2:
        if (cam) cam->backgroundColor = PlayingColor;
        return;
    default:
        engine::Log::Error("界面错误");
        return;
    }
}

void CameraMove::CameraZore(int index) {
    if (!assetsScene) {
        engine::Log::Error(fmt::format(
            "CameraMove: CameraZore({}): no scenery configuration asset, the camera stays as it is", index));
        return;
    }
    const CreatScnenConfig entry = assetsScene->GetCreataScene(index);
    engine::Camera* cam = Cam();
    if (!cam) return;
    cameraTween_.Kill(true);
    cam->orthographic = false;
    // An orbit may have left the rig moved and tilted. Putting it back at the origin makes the
    // entry's local camera position count from there.
    node()->SetPosition(Vec3::Zero());
    node()->SetRotation(engine::Quat::Identity());
    cam->node()->SetLocalPosition(entry.Pos);
    cam->node()->SetEulerAngles(entry.Rota);
    cam->fieldOfView = kSceneryFieldOfView;
    cam->clearFlags = entry.Flag;
    engine::RenderSettings& rs = Settings();
    rs.skybox = entry.material;
    rs.fog = true;
    // This colour stands when the entry has no sky material; the fog distances then keep their
    // current values.
    rs.fogColor = fogcolor2;
    rs.fogMode = engine::FogMode::Linear;
    // A sky may carry its scenery's haze: the fog's colour and where it starts and ends.
    if (entry.material) {
        rs.fogColor = entry.material->GetColor("_FogColor", fogcolor2);
        rs.fogStartDistance = entry.material->GetFloat("_FogStart", rs.fogStartDistance);
        rs.fogEndDistance = entry.material->GetFloat("_FogEnd", rs.fogEndDistance);
    }
    if (light) {
        light->shadows = engine::LightShadows::Hard;
        // Return_Menu_Create switches this node on again. SetCamera sets the light's shadows and
        // strength but does not activate its node.
        light->node()->SetActive(false);
    }
}

void CameraMove::Return_Menu_Create(int) {
    if (light) {
        light->node()->SetActive(true);
        light->shadows = engine::LightShadows::None;
    }
    if (engine::Camera* cam = Cam()) cam->clearFlags = engine::CameraClearFlags::SolidColor;
    // The perspective projection and the rig's place stay as the scenery left them; the next
    // SetCamera sets the projection and the camera's position again.
    Settings().fog = false;
}

// ---------------------------------------------------------------------------------------------
// Moves for the tools

void CameraMove::Move_bucket() {
    engine::Camera* cam = Cam();
    if (!cam) return;
    CameraGame* gm = CameraGame::Current();
    cameraTween_.Kill(true);
    // A resize during the overview must not snap the view back to the front, which SetFreeArea
    // would do while this flag is set.
    fitted_ = false;
    const Vec3 overview{objs.ResetX, objs.ResetY, objs.ResetZ};
    engine::Node* camNode = cam->node();
    cameraTween_ = engine::DOMove(camNode, overview, 1).OnComplete([camNode, overview] {
        camNode->SetPosition(overview);
    });
    if (engine::Node* boxs = gm ? gm->PanNode() : nullptr)
        engine::DOMove(boxs, Vec3::Zero(), 1).OnComplete([boxs] { boxs->SetPosition(Vec3::Zero()); });
    const float reset = objs.ResetSize;
    engine::DOOrthoSize(cam, reset, 1).OnComplete([cam, reset] { cam->orthographicSize = reset; });
    // The turn is immediate while position and size take a second. It also keeps Recentre away:
    // |w| of this rotation is about 0.854, far from the 1 that counts as flat, until Fit sets the
    // identity again.
    camNode->SetRotation(engine::Quat::Euler(45, 45, 0));
    // Stopping the earlier fade keeps a second call from running two refresh loops side by side.
    StopRoutine(fadeRoutine_);
    fadeRoutine_ = StartRoutine(FadeNumbersIn());
}

engine::Routine CameraMove::FadeNumbersIn() {
    // Ten refreshes 0.1 s apart while the size tween runs, so the numbers fade with the zoom.
    float v = 0;
    do {
        // The count rests on float rounding: ten additions of 0.1f give slightly more than 1,
        // which ends the loop after the tenth refresh. In double the sum would stay just below 1
        // and an eleventh would follow.
        v += 0.1f;
        RefreshFade();
        co_await engine::WaitForSeconds{0.1f};
    } while (v <= 1);
}

void CameraMove::MoveTo_Magnifier(Vec3 center) {
    engine::Camera* cam = Cam();
    if (!cam) return;
    // A move still running ends at its target first (and so gives its flag back).
    cameraTween_.Kill(true);
    fitted_ = false;
    // While this is false Update skips PhoneMove, so no pan or zoom limit works against the move.
    // It must come after Kill, whose completion callback sets the flag to true.
    isMoveing_Magnifier = false;
    // The size jumps at once, to the same 7 that tap-to-zoom closes in on; just the position is
    // animated.
    cam->orthographicSize = 7;
    RefreshFade();
    engine::Node* camNode = cam->node();
    const float d = Vec3::Distance(camNode->position(), center);
    // The camera keeps its direction and its present distance to the cube. From (0, 0, -50)
    // looking along z at a cube at (3, 4, 0), d is about 50.25 and the target is (3, 4, -50.25).
    // The small change in depth does not alter the scale of an orthographic view.
    const Vec3 target = center - camNode->forward() * d;
    cameraTween_ = engine::DOMove(camNode, target, 1).OnComplete([this] { isMoveing_Magnifier = true; });
}
