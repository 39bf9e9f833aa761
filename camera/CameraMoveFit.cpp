// CameraMove: fitting the picture into the part of the screen the controls leave free — at the
// opening, on the reset view and whenever the view is zoomed out to the whole picture.
#include <algorithm>
#include <cmath>
#include <limits>

#include "camera/CameraGame.h"
#include "camera/CameraMove.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// The share of the free area the fitted picture fills, so it never touches a control.
constexpr float kFill = 0.92f;
// Half a cell: a box's position is its cell's centre.
constexpr float kHalfCell = 0.5f;
// Rotations closer to identity than this count as the flat colouring view.
constexpr float kFlat = 1e-4f;

bool Flat(const engine::Node* camNode) {
    const engine::Quat q = camNode->rotation();
    return 1 - std::abs(q.w) < kFlat;
}

} // namespace

void CameraMove::SetFreeArea(ViewRect area) {
    area.x0 = std::clamp(area.x0, 0.0f, 1.0f);
    area.y0 = std::clamp(area.y0, 0.0f, 1.0f);
    area.x1 = std::clamp(area.x1, area.x0, 1.0f);
    area.y1 = std::clamp(area.y1, area.y0, 1.0f);
    // Controls that leave next to nothing free (a window squeezed flat) keep the whole view.
    if (area.x1 - area.x0 < 0.1f || area.y1 - area.y0 < 0.1f) area = ViewRect{};
    if (area == freeArea_) return;
    freeArea_ = area;
    if (fitted_ && CanMove && pro != 1) Fit();
}

bool CameraMove::FaceBox(Vec2& min, Vec2& max) const {
    const CameraGame* gm = CameraGame::Current();
    if (!gm || !gm->PanNode()) return false;
    const Vec3 pan = gm->PanNode()->position();
    constexpr float inf = std::numeric_limits<float>::infinity();
    min = {inf, inf};
    max = {-inf, -inf};
    bool any = false;
    gm->ForEachCell([&](Vec3 cell) {
        const Vec3 p = cell - pan;
        min = {std::min(min.x, p.x - kHalfCell), std::min(min.y, p.y - kHalfCell)};
        max = {std::max(max.x, p.x + kHalfCell), std::max(max.y, p.y + kHalfCell)};
        any = true;
    });
    return any;
}

float CameraMove::FitSize() const {
    Vec2 min, max;
    if (!MainCamera || !FaceBox(min, max)) return objs.Size;
    const float aspect = MainCamera->aspect();
    const float w = freeArea_.x1 - freeArea_.x0, h = freeArea_.y1 - freeArea_.y0;
    if (aspect <= 0 || w <= 0 || h <= 0) return objs.Size;
    const Vec2 extent = max - min;
    return std::max(extent.y / (2 * h), extent.x / (2 * aspect * w)) / kFill;
}

Vec3 CameraMove::FitPosition(float s) const {
    Vec2 min, max;
    if (!MainCamera || !FaceBox(min, max)) {
        const CameraGame* gm = CameraGame::Current();
        const Vec3 a = gm && gm->AnchorNode() ? gm->AnchorNode()->position() : Vec3{};
        return {a.x, a.y, CameraMove::kFaceDistance};
    }
    const Vec2 centre = (min + max) * 0.5f;
    const float aspect = MainCamera->aspect();
    // The free area's centre, as a world offset from the view's centre at size s.
    const float dx = ((freeArea_.x0 + freeArea_.x1) * 0.5f - 0.5f) * 2 * s * aspect;
    const float dy = ((freeArea_.y0 + freeArea_.y1) * 0.5f - 0.5f) * 2 * s;
    return {centre.x - dx, centre.y - dy, CameraMove::kFaceDistance};
}

void CameraMove::Fit() {
    engine::Camera* cam = Cam();
    CameraGame* gm = CameraGame::Current();
    if (!cam || !gm) return;
    if (engine::Node* boxs = gm->PanNode()) boxs->SetPosition(Vec3::Zero());
    const float s = FitSize();
    cam->node()->SetRotation(engine::Quat::Identity());
    cam->node()->SetPosition(FitPosition(s));
    cam->orthographicSize = s;
    // The start is the fitted view: tap-to-zoom starts from it and a zoom-out stops there, unless
    // the model's own limit lets the view go further out.
    size = s;
    MaxSize = std::max(objs.MaxSize, s);
    fitted_ = true;
    RefreshFade();
}

void CameraMove::Recentre(float rate) {
    engine::Camera* cam = Cam();
    CameraGame* gm = CameraGame::Current();
    if (!cam || !gm || pro == 1 || !Flat(cam->node()) || cameraTween_.IsActive()) return;
    const float s = cam->orthographicSize;
    if (s < size * 0.999f) return;
    engine::Node* camNode = cam->node();
    camNode->SetPosition(Vec3::Lerp(camNode->position(), FitPosition(s), rate));
    if (engine::Node* boxs = gm->PanNode())
        boxs->SetPosition(Vec3::Lerp(boxs->position(), Vec3::Zero(), rate));
}

bool CameraMove::FaceScreenBox(ViewRect& pixels) const {
    Vec2 min, max;
    const CameraGame* gm = CameraGame::Current();
    if (!MainCamera || !gm || !gm->PanNode() || !FaceBox(min, max)) return false;
    const Vec3 pan = gm->PanNode()->position();
    const Vec3 a = MainCamera->WorldToScreenPoint(Vec3{min.x, min.y, 0} + pan);
    const Vec3 b = MainCamera->WorldToScreenPoint(Vec3{max.x, max.y, 0} + pan);
    pixels = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    return true;
}
