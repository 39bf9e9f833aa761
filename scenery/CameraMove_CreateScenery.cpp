// CameraMove_CreateScenery: the hub handlers, the frame step and its gestures, the pick and the
// node drag, and the flight to a model being placed.
#include "scenery/CameraMove_CreateScenery.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/routine/Routine.h"
#include "hub/GameRespons.h"
#include "scenery/SceneryGame.h"

namespace {

using engine::TouchPhase;
using engine::Vec2;
using engine::Vec3;

// The share of its offset the terrain covers per frame of a two-finger pan, per second.
constexpr float kPanRate = 40;
// The settle runs while the last pan target is longer than this, and stops below kSettleDone.
constexpr float kSettleStart = 0.2f, kSettleDone = 0.1f;
constexpr float kCoastStop = 0.05f;
constexpr float kTiltGain = 0.8f;
constexpr float kPinchGain = 0.002f;
// The camera stops this far in front of a model it flies to.
constexpr float kFlightStandOff = 4;
constexpr float kRigFlight = 1, kCameraFlight = 0.5f;
// The share of the window's half width the fitted opening leaves to the ground.
constexpr float kFitShare = 0.94f;
// How far past a hit the pick's second ray starts.
constexpr float kInside = 1e-3f;
// Screen pixels of pan per unit of a trackpad's two-finger scroll.
constexpr float kTrackpadPixels = 20;
constexpr float kDegrees = 57.2957795f;

bool Ended(const engine::Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
}

// One whole step at most, so a long frame cannot overshoot.
float Step(float rate) {
    return std::clamp(rate, 0.0f, 1.0f);
}

float DeltaTime() {
    return engine::Engine::Current().time().deltaTime;
}

Vec3 Pointer(const engine::Input& input) {
    const Vec2 p = input.mousePosition();
    return {p.x, p.y, 0};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Lifecycle and hub handlers

void CameraMove_CreateScenery::Awake() {
    GameRespons::Update_Creat.Add([this] { Update_CreatScene(); }, this);
    GameRespons::Onint_Create_Move.Add([this] { Onint(); }, this);
    GameRespons::Return_Create.Add([this](int i) { Return_Menu_Create(i); }, this);
}

void CameraMove_CreateScenery::OnDestroy() {
    Stop();
    GameRespons::Update_Creat.RemoveOwner(this);
    GameRespons::Onint_Create_Move.RemoveOwner(this);
    GameRespons::Return_Create.RemoveOwner(this);
}

engine::Camera* CameraMove_CreateScenery::Cam() const {
    return camera ? camera->GetComponent<engine::Camera>() : nullptr;
}

void CameraMove_CreateScenery::Onint() {
    mX = 0;
    speed_ = Vec3::Zero();
    if (camera) camera->LookAt(node()->position());
    if (fitOpening) FitOpening();
    farthest_ = camera ? std::max(kMaxDistance, Vec3::Distance(camera->position(), node()->position()))
                       : kMaxDistance;
    Double = false;
    CanPlay = false;
    // What was left moving or held when the last scenery closed does not carry into this one.
    ax = Vec3::Zero();
    IsSelect = false;
    SelectGo_Hit = nullptr;
    canMove = true;
    mousePanning_ = false;
}

void CameraMove_CreateScenery::FitOpening() {
    const engine::Camera* cam = Cam();
    engine::Node* ground = boxs ? boxs->Find("Ground") : nullptr;
    const auto* box = ground ? ground->GetComponent<engine::BoxCollider>() : nullptr;
    if (!cam || !box) return;
    const float halfWidth =
        std::tan(cam->fieldOfView * 0.5f / kDegrees) * cam->aspect() * kFitShare; // per unit of depth
    const Vec3 forward = camera->forward().Normalized(), right = camera->right().Normalized();
    const Vec3 half = box->size() * 0.5f;
    float back = 0;
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                const Vec3 corner =
                    ground->TransformPoint(box->center() + Vec3{sx * half.x, sy * half.y, sz * half.z});
                const Vec3 d = corner - camera->position();
                back = std::max(back, std::fabs(Vec3::Dot(d, right)) / halfWidth - Vec3::Dot(d, forward));
            }
    camera->SetPosition(camera->position() - forward * back);
}

void CameraMove_CreateScenery::Return_Menu_Create(int i) {
    if (i == -1) return;
    if (auto* input = engine::Engine::Current().Find<engine::Input>()) input->multiTouchEnabled = false;
}

bool CameraMove_CreateScenery::IsPointerOverUIObject(const engine::Touch& touch) const {
    const auto* input = engine::Engine::Current().Find<engine::Input>();
    return input && input->IsPointerOverUi(touch.fingerId);
}

// ---------------------------------------------------------------------------------------------
// Frame step

void CameraMove_CreateScenery::Update_CreatScene() {
    const SceneryGame* gm = SceneryGame::Current();
    if (!boxs || !camera || !gm || gm->OpenScene() != GameScene::CreatScene) return;
    if (gm->TouchedUI() || CanPlay) return;
    engine::Input& input = engine::Input::Of(engine::Engine::Current());

    MouseControls(input);
    if (!mousePanning_) Gesture_(input);

    if (input.GetMouseButtonUp(0)) {
        IsSelect = false;
        up = true;
        canRota = true;
    }
    Settle();
    if (ax.Length() >= kCoastStop && !input.GetMouseButton(0)) CamerarotatebyUser_();

    const Vec2 pointer = input.mousePosition();
    if (input.GetMouseButtonDown(0) && !IsSelect && !mousePanning_) {
        ShotRay(pointer);
        start = pointer;
    }
    if (input.GetMouseButton(0) && IsSelect) {
        Move_Go(DragTarget(SelectGo_Hit), start - pointer);
        start = pointer;
    }
    if (mousePanning_ && !input.GetMouseButton(0) && !input.GetMouseButton(1)) {
        mousePanning_ = false;
        canMove = true;
    }
}

void CameraMove_CreateScenery::Settle() {
    if (speed_.Length() <= kSettleStart || !up) return;
    speed_ = Vec3::Lerp(speed_, Vec3::Zero(), 0.1f);
    boxs->SetPosition(Vec3::Lerp(boxs->position(), end, 0.1f));
    if (speed_.Length() <= kSettleDone) up = false;
}

// ---------------------------------------------------------------------------------------------
// Touch gestures

Vec3 CameraMove_CreateScenery::OffsetAt(Vec2 screen) const {
    const engine::Camera* cam = Cam();
    if (!cam || !boxs) return offect;
    const float depth = cam->WorldToScreenPoint(boxs->position()).z;
    return cam->ScreenToWorldPoint({screen.x, screen.y, depth}) - boxs->position();
}

void CameraMove_CreateScenery::PanTo(Vec2 screen) {
    const engine::Camera* cam = Cam();
    if (!cam) return;
    const Vec3 at = boxs->position();
    const float depth = cam->WorldToScreenPoint(at).z;
    end = cam->ScreenToWorldPoint({screen.x, screen.y, depth}) - offect;
    end.x = std::clamp(end.x, MinX, MaxX);
    end.y = std::clamp(at.y, Miny, Maxy);
    end.z = std::clamp(end.z, MinZ, MaxZ);
    speed_ = end;
    boxs->SetPosition(Vec3::Lerp(at, end, Step(kPanRate * DeltaTime())));
}

void CameraMove_CreateScenery::Zoom(float amount, bool signedDistance) {
    const Vec3 pivot = node()->position();
    camera->LookAt(pivot);
    const Vec3 forward = camera->forward().Normalized();
    camera->SetPosition(camera->position() + forward * amount);
    float d = Vec3::Distance(camera->position(), pivot);
    if (signedDistance && camera->position().y < pivot.y) d = -d;
    if (d < kMinDistance) camera->SetPosition(pivot - forward * kMinDistance);
    if (d > farthest_) camera->SetPosition(pivot - forward * farthest_);
}

void CameraMove_CreateScenery::Gesture_(engine::Input& input) {
    if (input.touchCount() == 2) {
        const engine::Touch t0 = input.GetTouch(0), t1 = input.GetTouch(1);
        if (t0.phase == TouchPhase::Began || t1.phase == TouchPhase::Began) {
            Odl1 = t0.position;
            Odl2 = t1.position;
            Double = true;
            point = (Odl1 + Odl2) * 0.5f;
            offect = OffsetAt(point);
        }
        if (t0.phase == TouchPhase::Moved && t1.phase == TouchPhase::Moved && Double) {
            ax = Vec3::Zero();
            canMove = false;
            up = false;
            Now1 = t0.position;
            Now2 = t1.position;
            const float spread = Vec2::Distance(Now1, Now2) - Vec2::Distance(Odl1, Odl2);
            const Vec2 a = Now1 - Odl1, b = Now2 - Odl2;
            const float dot = a.x * b.x + a.y * b.y;
            Canemove = dot > 0;
            touchOver = true;
            const Vec2 mid = (Now1 + Now2) * 0.5f;
            if (Canemove) {
                PanTo(mid);
            } else {
                point = mid;
                offect = OffsetAt(point);
                Zoom(DeltaTime() * float(speed) * spread * kPinchGain, true);
            }
            Odl1 = Now1;
            Odl2 = Now2;
        }
        if (Ended(t0) || Ended(t1)) {
            point = (t0.position + t1.position) * 0.5f;
            offect = OffsetAt(point);
            ax = Vec3::Zero();
            Double = false;
            Start = false;
            touchOver = false;
            // The finger that stays may orbit at once.
            if (!IsPointerOverUIObject(Ended(t0) ? t1 : t0)) isNotTouch = true;
        }
        return;
    }
    if (input.touchCount() != 1 || Double) return;
    const engine::Touch t = input.GetTouch(0);
    if (t.phase == TouchPhase::Began && !IsPointerOverUIObject(t)) isNotTouch = true;
    if (Ended(t)) isNotTouch = false;
    // The press frame runs the drag too: it restarts the orbit from the new finger.
    if (isNotTouch) CamerarotatebyUser(input);
}

// ---------------------------------------------------------------------------------------------
// Desktop controls

void CameraMove_CreateScenery::MouseControls(engine::Input& input) {
    const Vec2 wheel = input.mouseScrollDelta();
    if (wheel.x != 0) {
        // A trackpad's two-finger drag arrives as a two-axis scroll; a mouse wheel has no x.
        const Vec2 at = input.mousePosition();
        offect = OffsetAt(at);
        PanTo(at - wheel * kTrackpadPixels);
        up = true;
    } else if (wheel.y != 0) {
        Zoom(DeltaTime() * float(speed) * wheel.y, false);
    }

    // The right button pans, and so does the left one with A held; the desktop's right button
    // also plays two fingers, which must not pinch meanwhile.
    const bool panPress =
        input.GetMouseButtonDown(1) || (input.GetMouseButtonDown(0) && input.GetKey(engine::KeyCode::A));
    if (panPress && !mousePanning_) {
        mousePanning_ = true;
        offect = OffsetAt(input.mousePosition());
    }
    if (mousePanning_) {
        canMove = false;
        up = false;
        if (input.GetMouseButton(0) || input.GetMouseButton(1)) PanTo(input.mousePosition());
        return;
    }
    // A two-finger move holds the mouse orbit off too, until the button is let go without A.
    if (input.GetMouseButtonUp(0) && !input.GetKey(engine::KeyCode::A)) canMove = true;
    // Touches orbit through the gestures (the desktop's left button is one); a plain mouse here.
    if (input.touchCount() == 0 && input.GetMouseButton(0) && !IsSelect && canMove) {
        canRota = false;
        up = false;
        CamerarotatebyUser(input);
    }
}

// ---------------------------------------------------------------------------------------------
// Orbit

bool CameraMove_CreateScenery::Turn() {
    const float k = _RotationSpeed * DeltaTime();
    engine::Node* rig = node();
    const Vec3 pivot = rig->position();
    camera->RotateAround(pivot, Vec3::Up(), -ax.x * k);
    const float tilt = ax.y * k * kTiltGain;
    const Vec3 axis = camera->right();
    mX += tilt;
    rig->RotateAround(pivot, axis, tilt);
    const float lookDown = std::asin(std::clamp(-camera->forward().Normalized().y, -1.0f, 1.0f)) * kDegrees;
    if (mX >= kTiltLow && mX <= kTiltHigh && (lookDown <= kMaxLookDown || tilt < 0)) return true;
    rig->RotateAround(pivot, axis, -tilt);
    mX -= tilt;
    return false;
}

void CameraMove_CreateScenery::CamerarotatebyUser(engine::Input& input) {
    const Vec3 pointer = Pointer(input);
    if (Start) ax = startPont - pointer;
    if (input.GetMouseButtonDown(0)) {
        ax = (startPont - pointer).Normalized();
        Start = true;
    }
    startPont = pointer;
    Start = true;
    if (input.GetMouseButton(0) && (ax.x != 0 || ax.y != 0)) Turn();
}

void CameraMove_CreateScenery::CamerarotatebyUser_() {
    if ((ax.x != 0 || ax.y != 0) && !Turn()) ax = Vec3::Lerp(ax, Vec3::Zero(), 0.5f);
    ax = Vec3::Lerp(ax, Vec3::Zero(), 0.1f);
}

// ---------------------------------------------------------------------------------------------
// Pick and node drag

void CameraMove_CreateScenery::ShotRay(Vec2 screen) {
    const SceneryGame* gm = SceneryGame::Current();
    if (gm && gm->TouchedUI()) {
        isui = true;
        return;
    }
    isui = false;
    const engine::Camera* cam = Cam();
    if (!cam) return;
    engine::Physics* physics = &engine::Physics::Of(engine::Engine::Current());
    const engine::Ray ray = cam->ScreenPointToRay(screen);
    engine::RaycastHit hit;
    const bool first = physics->Raycast(ray, &hit);
    if (first) {
        SelectGo_Hit = hit.node;
        // The second ray starts just inside the hit collider, which it therefore passes: it finds
        // what lies behind, however the hit point rounded.
        engine::RaycastHit behind;
        if (physics->Raycast({hit.point + ray.direction * kInside, ray.direction}, &behind))
            SelectGo_Hit = behind.node;
    }
    IsSelect = first;
}

engine::Node* CameraMove_CreateScenery::DragTarget(engine::Node* hit) const {
    const engine::Node* models = boxs ? boxs->GetChild(0) : nullptr;
    for (engine::Node* n = hit; n && models; n = n->parent())
        if (n->parent() == models) return n;
    return nullptr;
}

void CameraMove_CreateScenery::Move_Go(engine::Node* go, Vec2 v) {
    if (!go) return;
    const float cameraYaw = camera->eulerAngles().y;
    const float nodeYaw = go->eulerAngles().y;
    const Vec3 local = engine::Quat::AngleAxis(-nodeYaw, Vec3::Up()) *
                       (engine::Quat::AngleAxis(cameraYaw, Vec3::Up()) * Vec3{-v.x, 0, -v.y});
    go->Translate(go->rotation() * (local * DeltaTime()));
}

// ---------------------------------------------------------------------------------------------
// Flight to a model

void CameraMove_CreateScenery::MoveToModeltra(Vec3 target, std::function<void()> endfuc,
                                              std::function<void()> startfuc) {
    // The running flight lands first (the tweens jump to their ends and complete): killed
    // midway, its model would stay lifted and its landing's rating check would never run.
    const bool flying = CanPlay;
    rigTween_.Kill(true);
    cameraTween_.Kill(true);
    StopRoutine(flyBack_);
    engine::Node* rig = node();
    if (!flying && camera) {
        homeRig_ = rig->position();
        homeCamera_ = camera->localPosition();
    }
    if (startfuc) startfuc();
    CanPlay = true;
    Double = false;
    rigTween_ = engine::DOMove(rig, {target.x, rig->position().y, target.z}, kRigFlight)
                    .OnComplete([this, target, endfuc = std::move(endfuc)] {
                        if (camera) {
                            const Vec3 standOff = target - camera->forward().Normalized() * kFlightStandOff;
                            cameraTween_ = engine::DOMove(camera, standOff, kCameraFlight);
                        }
                        flyBack_ = StartRoutine(FlyBack());
                        if (endfuc) endfuc();
                    });
}

engine::Routine CameraMove_CreateScenery::FlyBack() {
    co_await engine::WaitForSeconds{kWatchSeconds};
    cameraTween_.Kill();
    rigTween_ = engine::DOMove(node(), homeRig_, kReturnSeconds);
    if (camera) cameraTween_ = engine::DOLocalMove(camera, homeCamera_, kReturnSeconds);
    co_await engine::WaitForSeconds{kReturnSeconds};
    node()->SetPosition(homeRig_);
    if (camera) camera->SetLocalPosition(homeCamera_);
    CanPlay = false;
}

void CameraMove_CreateScenery::ForgetTerrain() {
    boxs = nullptr;
    SelectGo_Hit = nullptr;
    IsSelect = false;
    Double = false;
    up = false;
    speed_ = Vec3::Zero();
    mousePanning_ = false;
    canMove = true;
}

void CameraMove_CreateScenery::Stop() {
    rigTween_.Kill();
    cameraTween_.Kill();
    StopRoutine(flyBack_);
}
