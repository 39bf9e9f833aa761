// Camera: a view into the scene, orthographic or perspective, and the conversions between screen
// pixels, viewport coordinates and world points.
//
// Space is left-handed with y up; a camera looks along its node's local +z. Screen points are
// pixels with the origin at the bottom-left of the window (the host flips window events); their z
// is a distance in world units in front of the camera. Viewport points are 0..1 over the camera's
// rect. Screen size comes from the run's Screen. The camera ignores its node's scale.
// Camera::main() is the first enabled camera on an active node tagged "MainCamera".
// Passive: no per-frame calls; renderers read the fields each frame.
// Not here: render textures, culling masks, oblique or physical projections, stereo.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

struct Screen;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

// A normalized rectangle (0..1) of the screen, origin bottom-left.
struct ViewportRect {
    float x = 0, y = 0, width = 1, height = 1;
    bool operator==(const ViewportRect&) const = default;
};

// A pixel rectangle of the screen, origin bottom-left.
struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
};

class Camera : public Component {
public:
    Camera() : Component(false) {}

    bool orthographic = false;
    float orthographicSize = 5; // half of the view's height in world units
    float fieldOfView = 60;     // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    float depth = 0; // cameras draw in increasing depth
    ViewportRect rect;

    static Camera* main();
    // Enabled cameras on active nodes, in increasing depth (ties: the order they were enabled).
    static std::vector<Camera*> AllCameras();

    // Uses the current run's screen; the overloads taking a Screen serve renderers and tests.
    PixelRect pixelRect() const;
    PixelRect pixelRect(const Screen& screen) const;
    float aspect() const;
    float aspect(const Screen& screen) const;

    Mat4 worldToCameraMatrix() const; // view: world to the camera's space (+z forward)
    Mat4 projectionMatrix() const;    // camera space to GL clip space
    Mat4 projectionMatrix(const Screen& screen) const;

    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 ScreenToViewportPoint(Vec3 screen) const;
    Vec3 ViewportToScreenPoint(Vec3 viewport) const;
    // From the near plane through the screen point, unit direction.
    Ray ScreenPointToRay(Vec2 screen) const;
    Ray ViewportPointToRay(Vec2 viewport) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    Vec3 ViewportToCamera(Vec3 viewport, float aspectRatio) const;
};

// Tweens the camera's orthographic size; killed with the camera's node.
TweenRef DOOrthoSize(Camera* camera, float endSize, float duration);

} // namespace engine
