/*
 * Converts points between world, camera, viewport and pixel space, and keeps the run's list of
 * enabled cameras up to date. World to screen goes through WorldToViewportPoint() and
 * ViewportToScreenPoint(); the way back undoes these in reverse order, with ViewportToCamera()
 * doing the unprojection. The overloads without a Screen read the current run's on every call, so
 * a changed size or rect counts from the next call on.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/Screen.h"

namespace engine {

namespace {
const Screen& CurrentScreen() {
    // Outside a run a default-constructed Screen stands in, so the conversions still have a size
    // to work with.
    static const Screen kDefault;
    Engine* run = Engine::TryCurrent();
    return run ? Screen::Of(*run) : kDefault;
}

// Keeps a division by a depth or size of zero finite.
float NonZero(float v) {
    return std::fabs(v) < 1e-12f ? (v < 0 ? -1e-12f : 1e-12f) : v;
}
} // namespace

Camera* Camera::main() {
    RenderRegistry* reg = RenderRegistry::Current();
    if (!reg) return nullptr;
    for (Camera* c : reg->cameras)
        if (c->node()->CompareTag("MainCamera")) return c;
    return nullptr;
}

std::vector<Camera*> Camera::AllCameras() {
    RenderRegistry* reg = RenderRegistry::Current();
    if (!reg) return {};
    std::vector<Camera*> out = reg->cameras;
    // Sorts a copy, leaving the registry in enable order, which main() depends on. Equal depths
    // keep that order: enabled as A(1), B(0), C(0) gives B, C, A.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

void Camera::OnEnable() {
    if (RenderRegistry* reg = RenderRegistry::Current()) reg->cameras.push_back(this);
}

void Camera::OnDisable() {
    if (RenderRegistry* reg = RenderRegistry::Current()) std::erase(reg->cameras, this);
}

PixelRect Camera::pixelRect() const {
    return pixelRect(CurrentScreen());
}

PixelRect Camera::pixelRect(const Screen& screen) const {
    float w = float(screen.width), h = float(screen.height);
    return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

float Camera::aspect() const {
    return aspect(CurrentScreen());
}

float Camera::aspect(const Screen& screen) const {
    PixelRect r = pixelRect(screen);
    // An empty rect or a zero-sized screen gives 1 instead of dividing by zero.
    return r.height > 0 && r.width > 0 ? r.width / r.height : 1.0f;
}

Mat4 Camera::worldToCameraMatrix() const {
    return Mat4::Rotate(node()->rotation().Inverse()) * Mat4::Translate(-node()->position());
}

Mat4 Camera::projectionMatrix() const {
    return projectionMatrix(CurrentScreen());
}

Mat4 Camera::projectionMatrix(const Screen& screen) const {
    float a = aspect(screen);
    return orthographic ? Mat4::Orthographic(orthographicSize, a, nearClipPlane, farClipPlane)
                        : Mat4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

Vec3 Camera::ViewportToCamera(Vec3 v, float a) const {
    float nx = v.x * 2 - 1, ny = v.y * 2 - 1;
    if (orthographic) return {nx * orthographicSize * a, ny * orthographicSize, v.z};
    float t = std::tan(fieldOfView * kDeg2Rad * 0.5f);
    // The visible half-height grows with depth: at 90 degrees t is 1, so with aspect 2 the
    // viewport point (1, 0.5, 10) becomes (20, 0, 10).
    return {nx * t * a * v.z, ny * t * v.z, v.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
    return node()->position() + node()->rotation() * ViewportToCamera(viewport, aspect());
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    Vec3 c = node()->rotation().Inverse() * (world - node()->position());
    float a = aspect();
    // Behind a perspective camera c.z is negative, which mirrors x and y; the returned z keeps its
    // sign, so callers can tell.
    float halfH = orthographic ? orthographicSize : std::tan(fieldOfView * kDeg2Rad * 0.5f) * NonZero(c.z);
    // Also catches an orthographicSize or fieldOfView of zero, which the guard on c.z does not
    // cover.
    halfH = NonZero(halfH);
    return {c.x / (halfH * a) * 0.5f + 0.5f, c.y / halfH * 0.5f + 0.5f, c.z};
}

Vec3 Camera::ScreenToViewportPoint(Vec3 s) const {
    PixelRect r = pixelRect();
    return {(s.x - r.x) / NonZero(r.width), (s.y - r.y) / NonZero(r.height), s.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 v) const {
    PixelRect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(Vec2 viewport) const {
    Vec3 start = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
    // Perspective rays spread from the node's position through start, so nearClipPlane must be
    // above zero here; orthographic rays are all parallel.
    Vec3 dir = orthographic ? node()->forward() : (start - node()->position()).Normalized();
    return {start, dir.Normalized()};
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    Vec3 v = ScreenToViewportPoint({screen.x, screen.y, 0});
    return ViewportPointToRay({v.x, v.y});
}

TweenRef DOOrthoSize(Camera* camera, float endSize, float duration) {
    // Both lambdas keep the raw camera pointer, so the camera must stay alive while the tween
    // runs.
    return DOFloat(
        camera->node(), [camera] { return camera->orthographicSize; },
        [camera](float v) { camera->orthographicSize = v; }, endSize, duration);
}

} // namespace engine
