/*
 * Checks the camera's conversions between world, screen and viewport space, its rays, the choice
 * of main camera and the tween of its orthographic size. A parameterised suite sends the same
 * points out and back through several camera poses, then confirms the ray with a physics raycast.
 * The plain tests pin down exact numbers on a portrait screen. Both fixtures set the run's Screen
 * before a camera is used, because pixel positions and aspect depend on it.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

using namespace engine;

namespace {

// Compares each axis separately, so a failure shows which one is off.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

struct CameraCase {
    const char* name;
    bool orthographic;
    Vec3 position;
    Vec3 euler;
    ViewportRect rect;
};

// Places one camera as the case describes, on an 800 by 600 screen. The size and field of view are
// both set for every case, whichever projection it uses.
class CameraRoundTrip : public ::testing::TestWithParam<CameraCase> {
protected:
    void SetUp() override {
        Screen::Of(run) = {800, 600, 1};
        const CameraCase& c = GetParam();
        Node* n = run.scene().CreateNode("Main Camera");
        n->SetTag("MainCamera");
        n->SetPosition(c.position);
        n->SetEulerAngles(c.euler);
        camera = n->AddComponent<Camera>();
        camera->orthographic = c.orthographic;
        camera->orthographicSize = 4;
        camera->fieldOfView = 50;
        camera->rect = c.rect;
    }
    Engine run;
    Camera* camera = nullptr;
};

TEST_P(CameraRoundTrip, WorldToScreenAndBackAndTheRayHitsThePoint) {
    // Points spread in front of the camera, within its view.
    Node* cam = camera->node();
    const Vec3 points[] = {cam->position() + cam->forward() * 10,
                           cam->position() + cam->forward() * 7 + cam->right() * 1.5f + cam->up() * -2,
                           cam->position() + cam->forward() * 20 + cam->right() * -3 + cam->up() * 1};
    for (Vec3 p : points) {
        Vec3 s = camera->WorldToScreenPoint(p);
        ExpectNear(camera->ScreenToWorldPoint(s), p);
        Vec3 v = camera->WorldToViewportPoint(p);
        ExpectNear(camera->ViewportToWorldPoint(v), p);
        ExpectNear(camera->ScreenToViewportPoint(s), v);

        Ray ray = camera->ScreenPointToRay({s.x, s.y});
        EXPECT_NEAR(ray.direction.Length(), 1.0f, 1e-4f);
        // Projects the point onto the ray to find how far along it lies. Going by the ray's own
        // origin keeps the check valid wherever the camera starts its rays.
        Vec3 toPoint = p - ray.origin;
        float along = Vec3::Dot(toPoint, ray.direction);
        EXPECT_GT(along, 0);
        ExpectNear(ray.GetPoint(along), p);

        // A small box at the point is what the ray through its screen point hits.
        Node* box = run.scene().CreateNode("box");
        box->SetPosition(p);
        box->SetLocalScale({0.1f, 0.1f, 0.1f});
        box->AddComponent<BoxCollider>();
        RaycastHit hit;
        ASSERT_TRUE(Physics::Of(run).Raycast(ray, &hit));
        EXPECT_EQ(hit.node, box);
        // Removed at once, so that a box from an earlier point cannot stand in the way of a later
        // ray.
        run.scene().DestroyImmediate(box);
    }
}

// The last case draws into part of the screen: its rect covers x from 400 to 800 and y from 150 to
// 450 of the 800 by 600 pixels, so a conversion that ignores the offset fails.
INSTANTIATE_TEST_SUITE_P(
    Cameras, CameraRoundTrip,
    ::testing::Values(CameraCase{"OrthoFront", true, {0, 0, -10}, {0, 0, 0}, {}},
                      CameraCase{"OrthoTilted", true, {3, 5, -8}, {30, -20, 10}, {}},
                      CameraCase{"PerspectiveFront", false, {0, 1, -10}, {0, 0, 0}, {}},
                      CameraCase{"PerspectiveOrbit", false, {-6, 4, 2}, {25, 70, 0}, {}},
                      CameraCase{
                          "PerspectiveInRect", false, {0, 0, 0}, {0, 180, 0}, {0.5f, 0.25f, 0.5f, 0.5f}}),
    [](const auto& param) { return std::string(param.param.name); });

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { Screen::Of(run) = {1080, 1920, 2}; }
    Camera* MakeCamera(const char* tag = "Untagged") {
        Node* n = run.scene().CreateNode("cam");
        n->SetTag(tag);
        return n->AddComponent<Camera>();
    }
    Engine run;
};

TEST_F(CameraTest, OrthographicSizeIsHalfTheViewHeightAndScreenOriginIsBottomLeft) {
    Camera* c = MakeCamera();
    c->orthographic = true;
    c->orthographicSize = 8;
    c->node()->SetPosition({0, 0, -10});
    ExpectNear(c->ScreenToWorldPoint({540, 1920, 10}), {0, 8, 0});
    // Half the height is 8 and the aspect is 1080 / 1920 = 0.5625, so the left edge is at -8 *
    // 0.5625 = -4.5. A depth of 10 from z = -10 gives z = 0.
    ExpectNear(c->ScreenToWorldPoint({0, 0, 10}), {-8 * 1080.0f / 1920.0f, -8, 0});
    ExpectNear(c->WorldToScreenPoint({0, 0, 0}), {540, 960, 10});
    ExpectNear(c->ScreenPointToRay({0, 0}).direction, {0, 0, 1});
    EXPECT_NEAR(c->aspect(), 1080.0f / 1920.0f, 1e-6f);
}

TEST_F(CameraTest, PerspectiveFieldOfViewIsVerticalAndDepthIsDistanceAlongForward) {
    Camera* c = MakeCamera();
    c->fieldOfView = 90; // at distance d the view is 2d high
    // Half of 90 degrees has a tangent of 1, so at depth 5 the top edge is 5 above the axis.
    ExpectNear(c->ScreenToWorldPoint({540, 1920, 5}), {0, 5, 5});
    Vec3 behind = c->WorldToViewportPoint({0, 0, -3});
    EXPECT_LT(behind.z, 0);
    // Projection puts a point at the near plane at clip depth -1 and at the far plane at +1.
    Mat4 vp = c->projectionMatrix() * c->worldToCameraMatrix();
    EXPECT_NEAR(vp.MultiplyPoint({0, 0, c->nearClipPlane}).z, -1, 1e-4f);
    EXPECT_NEAR(vp.MultiplyPoint({0, 0, c->farClipPlane}).z, 1, 1e-3f);
}

TEST_F(CameraTest, MainIsTheEnabledCameraOnAnActiveMainCameraNode) {
    EXPECT_EQ(Camera::main(), nullptr);
    // Enabled but untagged throughout, so the null results below also show that main() does not
    // fall back to another camera.
    Camera* other = MakeCamera();
    Camera* main = MakeCamera("MainCamera");
    EXPECT_EQ(Camera::main(), main);
    main->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    main->SetEnabled(true);
    main->node()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    main->node()->SetActive(true);
    EXPECT_EQ(Camera::main(), main);
    run.scene().DestroyImmediate(main->node());
    EXPECT_EQ(Camera::main(), nullptr);

    other->depth = 5;
    Camera* under = MakeCamera();
    under->depth = -1;
    // Lower depth comes first, -1 before 5, whatever the order of creation. The destroyed main
    // camera must be gone from the list.
    EXPECT_EQ(Camera::AllCameras(), (std::vector<Camera*>{under, other}));
}

TEST_F(CameraTest, OrthoSizeTweenReachesItsEndAndDiesWithTheCamera) {
    Camera* c = MakeCamera();
    c->orthographicSize = 10;
    DOOrthoSize(c, 4, 0.5f).SetEase(Ease::Linear);
    // 15 frames of 1/60 second are 0.25 seconds, half of the tween, so a linear ease is halfway
    // from 10 to 4, at 7. One frame moves the size by 0.2, so the tolerance of 0.05 catches a
    // tween that is a frame early or late.
    for (int i = 0; i < 15; ++i)
        run.Frame(1.0f / 60);
    EXPECT_NEAR(c->orthographicSize, 7, 0.05f);
    // Runs past the end: 45 frames are 0.75 seconds for a tween of 0.5, and the value must stop
    // exactly at 4.
    for (int i = 0; i < 30; ++i)
        run.Frame(1.0f / 60);
    EXPECT_FLOAT_EQ(c->orthographicSize, 4);

    TweenRef t = DOOrthoSize(c, 1, 1);
    run.scene().Destroy(c->node());
    // Lets a frame pass after Destroy, then asks the tween handle, which is still usable although
    // its camera is gone.
    run.Frame(1.0f / 60);
    EXPECT_FALSE(t.IsActive());
}

} // namespace
