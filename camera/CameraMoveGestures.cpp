// CameraMove: the frame step — tap-to-zoom, the wheel, pinch zoom, one-finger pan, and the orbit
// drag with its coasting in the finished view.
#include <algorithm>

#include "camera/CameraGame.h"
#include "camera/CameraMove.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "hub/GameRespons.h"

namespace {

using engine::TouchPhase;
using engine::Vec2;
using engine::Vec3;

// The frame time a wheel notch's zoom is reckoned in at the longest.
constexpr float kWheelFrame = 1.0f / 60;

bool Ended(const engine::Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
}

// The step of an interpolation, kept to one whole step so that a long frame cannot overshoot.
float Step(float rate) {
    return std::clamp(rate, 0.0f, 1.0f);
}

const engine::Time& FrameTime() {
    return engine::Engine::Current().time();
}

} // namespace

void CameraMove::Update() {
    // Without the controller there is no model to look at (and the rig does not create one).
    CameraGame* gm = CameraGame::Current();
    if (!gm) return;
    if (gm->OpenScene() == GameScene::CreatScene) {
        GameRespons::Update_Creat.Raise();
        return;
    }
    Cam();
    engine::Input& input = engine::Input::Of(engine::Engine::Current());
    const float dt = FrameTime().deltaTime;

    if (gm->PanNode() && gm->GuideOver() && gm->Flashed() && pro != 1) TapToZoom(input);

    // A wheel turned over a window scrolls the window, not the picture.
    // A notch zooms as one 60 Hz frame's worth: the first frame after a still screen's wait can
    // be three times as long, and the notch would zoom three times as far.
    const float wheel = input.IsPointerOverUi() ? 0 : input.mouseScrollDelta().y;
    const float notch = 40 * std::min(dt, kWheelFrame);
    if (wheel < 0)
        Enlarge(input.mousePosition(), -notch);
    else if (wheel > 0)
        Enlarge(input.mousePosition(), notch);

    if (input.GetMouseButtonDown(0) && gm->PanNode()) offect = OffsetAt(input.mousePosition());

    if (CanMove && gm->ToolsIdle() && isMoveing_Magnifier && !gm->TouchedUI() && gm->Flashed()) {
        PhoneMove(input);
    } else if (isWaitiforendig) {
        // The finished view is still locked: neither drag nor coast.
    } else if (input.GetMouseButton(0) && Canplay) {
        CamerarotatebyUser_Ph(input);
        return;
    } else if (Canplay && ax.Length() >= 0.1f) {
        CamerarotatebyUser_();
    }

    if (input.GetMouseButtonUp(0)) {
        isDown = false;
        if (firstClick) {
            CenterZoomMoving = true;
            firstClick = false;
        }
    }
}

Vec3 CameraMove::OffsetAt(Vec2 screen) const {
    const CameraGame* gm = CameraGame::Current();
    const engine::Node* boxs = gm ? gm->PanNode() : nullptr;
    if (!MainCamera || !boxs) return offect;
    const float depth = MainCamera->WorldToScreenPoint(boxs->position()).z;
    return MainCamera->ScreenToWorldPoint({screen.x, screen.y, depth}) - boxs->position();
}

// ---------------------------------------------------------------------------------------------
// Zoom

void CameraMove::Enlarge(Vec2 point, float deltaSize) {
    engine::Camera* cam = Cam();
    if (!cam) return;
    fitted_ = false;
    const Vec3 world = cam->ScreenToWorldPoint({point.x, point.y, 0});
    const float c = cam->orthographicSize;
    if (c - deltaSize < 1) {
        cam->orthographicSize = 1;
        return;
    }
    // Moving the camera by this share of its offset keeps the world point under `point` in place.
    engine::Node* camNode = cam->node();
    camNode->SetPosition(camNode->position() - (camNode->position() - world) * (deltaSize / c));
    cam->orthographicSize = c - deltaSize;
    RefreshFade();
}

void CameraMove::TapToZoom(engine::Input& input) {
    if (input.touchCount() != 1) {
        down = false;
        return;
    }
    const engine::Touch t = input.GetTouch(0);
    if (t.phase == TouchPhase::Began) {
        down = true;
        pressOverUi_ = input.IsPointerOverUi(t.fingerId);
    }
    if (t.phase == TouchPhase::Canceled || t.deltaPosition.Length() > 0.1f) down = false;
    if (t.phase != TouchPhase::Ended || !down || !m_isSinleFinger) return;
    down = false;
    // A tap on a button is the button's; and a view already zoomed in past its start stays put.
    if (!Cam() || MainCamera->orthographicSize < size || pressOverUi_) return;
    CenterZoomMoving = false;
    firstClick = true;
    StopRoutine(zoomRoutine_);
    zoomRoutine_ = StartRoutine(Move_Zoom_size(t.position));
}

engine::Routine CameraMove::Move_Zoom_size(Vec2 point) {
    engine::Engine& run = engine::Engine::Current();
    // On the picture the zoom closes in on the tapped cell, elsewhere on the screen's centre.
    CameraGame* game = CameraGame::Current();
    const bool onBox = MainCamera && game && game->CellAlong(MainCamera->ScreenPointToRay(point));
    const engine::Screen& screen = engine::Screen::Of(run);
    const Vec2 center = onBox ? point : Vec2{screen.width * 0.5f, screen.height * 0.5f};
    float elapsed = 0;
    while (elapsed <= 0.5f) {
        if (!MainCamera) co_return;
        const float dt = run.time().deltaTime;
        const float s = MainCamera->orthographicSize;
        elapsed += dt;
        Enlarge(center, (s - 7) * 12 * dt);
        RefreshFade();
        co_await engine::NextFrame{};
    }
}

void CameraMove::Scaleoriginal() {
    if (!Cam()) return;
    const float rate = Step(7 * FrameTime().deltaTime);
    if (MainCamera->orthographicSize > MaxSize)
        MainCamera->orthographicSize = engine::Lerp(MainCamera->orthographicSize, MaxSize, rate);
    if (MainCamera->orthographicSize < MinSize)
        MainCamera->orthographicSize = engine::Lerp(MainCamera->orthographicSize, MinSize, rate);
    Recentre(rate);
}

void CameraMove::ScaleZoomPhnoe(const engine::Touch& t0, const engine::Touch& t1) {
    const Vec2 p1 = t0.position, p2 = t1.position;
    if (m_isSinleFinger) {
        canPan = false;
        oldPos1 = p1;
        oldPos2 = p2;
        poscame = (p1 + p2) * 0.5f;
    }
    const float spread = Vec2::Distance(p1, p2) - Vec2::Distance(oldPos1, oldPos2);
    Enlarge(poscame, spread * FrameTime().smoothDeltaTime * 1.5f);
    oldPos1 = p1;
    oldPos2 = p2;
    m_isSinleFinger = false;
}

// ---------------------------------------------------------------------------------------------
// Pan

void CameraMove::PhoneMove(engine::Input& input) {
    CameraGame* gm = CameraGame::Current();
    if (!canScale || !gm) return;
    const int touches = input.touchCount();
    if (touches == 0) Scaleoriginal();
    if (touches == 2) {
        const engine::Touch t0 = input.GetTouch(0), t1 = input.GetTouch(1);
        if (Ended(t0) || Ended(t1)) {
            // The finger that stays takes over the pan from where it is, so the model does not jump.
            if (gm->PanNode()) {
                if (Ended(t0)) offect = OffsetAt(t1.position);
                if (Ended(t1)) offect = OffsetAt(t0.position);
            }
            m_isSinleFinger = true;
            canPan = true;
        }
        if (t0.phase == TouchPhase::Moved && t1.phase == TouchPhase::Moved) ScaleZoomPhnoe(t0, t1);
    }
    if (touches == 1 && !gm->Painting() && m_isSinleFinger) {
        const engine::Touch t = input.GetTouch(0);
        if (Ended(t) || gm->TouchedUI()) return;
        if (!canPan || !gm->PanNode() || !Cam()) return;
        engine::Node* boxs = gm->PanNode();
        fitted_ = false;
        const float depth = MainCamera->WorldToScreenPoint(boxs->position()).z;
        end = MainCamera->ScreenToWorldPoint({t.position.x, t.position.y, depth}) - offect;
        boxs->SetPosition(Vec3::Lerp(boxs->position(), end, Step(40 * FrameTime().deltaTime)));
    }
}

// ---------------------------------------------------------------------------------------------
// Orbit

bool CameraMove::Turn(float tiltLow, float tiltHigh) {
    if (!Cam()) return true;
    const float k = FrameTime().deltaTime * float(_RotationSpeed);
    engine::Node* rig = node();
    engine::Node* camNode = MainCamera->node();
    camNode->RotateAround(rig->position(), Vec3::Up(), -ax.x * k);
    const float tilt = ax.y * k;
    const Vec3 axis = camNode->right();
    mX += tilt;
    rig->RotateAround(rig->position(), axis, tilt);
    if (mX >= tiltLow && mX <= tiltHigh) return true;
    rig->RotateAround(rig->position(), axis, -tilt);
    mX -= tilt;
    return false;
}

void CameraMove::CamerarotatebyUser_Ph(engine::Input& input) {
    const CameraGame* gm = CameraGame::Current();
    if (!gm || !gm->AnchorNode()) return;
    if (input.touchCount() > 1) {
        isDown = false;
        return;
    }
    if (input.touchCount() != 1) return;
    const Vec2 p = input.mousePosition();
    const Vec3 pointer{p.x, p.y, 0};
    ax = startPont - pointer;
    if (input.GetTouch(0).phase == TouchPhase::Began) {
        ax = ax.Normalized();
        isDown = true;
    } else if (!isDown) {
        return;
    }
    startPont = pointer;
    if (ax.x != 0 || ax.y != 0) Turn(-30, 60);
}

void CameraMove::CamerarotatebyUser_() {
    const CameraGame* gm = CameraGame::Current();
    if (!gm || !gm->AnchorNode()) return;
    // The coasting band is narrower at the bottom than the drag's: a drag that ends tilted below
    // the horizon stops at once.
    if ((ax.x != 0 || ax.y != 0) && !Turn(0, 90)) ax = Vec3::Zero();
    ax = Vec3::Lerp(ax, Vec3::Zero(), Damper);
}
