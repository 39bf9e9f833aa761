// The model preview driven headless through the engine's input, on the build's own resources.
#include "app/ModelViewer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/host/Host.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "voxel/VoxelController.h"

using engine::Vec2;
using engine::Vec3;

namespace {

// Gives each test its own headless host with a 540 x 960 view and a viewer opened on one known
// model. Input calls are followed by RunFrames, because the viewer acts on them during a frame.
// The viewer is held by a plain pointer and the fixture never deletes it.
class ModelViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::filesystem::path(TESSERA_RESOURCES_DIR) / "VoxelAsset.json"))
            GTEST_SKIP() << "the build has not generated the resources";
        engine::HostOptions options;
        options.resources = TESSERA_RESOURCES_DIR;
        options.width = 540;
        options.height = 960;
        host_ = std::make_unique<engine::HeadlessHost>(options);
        viewer_ = ModelViewer::Open(host_->run(), "螺旋桨飞机");
        // A fatal failure here keeps the test body from running on a model that did not load.
        ASSERT_TRUE(viewer_->loaded());
        host_->RunFrames(1);
    }
    engine::Input& input() { return engine::Input::Of(host_->run()); }
    engine::Camera& camera() { return *viewer_->camera(); }

    std::unique_ptr<engine::HeadlessHost> host_;
    ModelViewer* viewer_ = nullptr;
};

TEST_F(ModelViewerTest, FaceFillsTheViewCentredOnTheModel) {
    EXPECT_TRUE(camera().orthographic);
    // The middle of a 540 x 960 screen is (270, 480).
    Vec3 centre = camera().WorldToScreenPoint(viewer_->centre());
    EXPECT_NEAR(centre.x, 270, 1);
    EXPECT_NEAR(centre.y, 480, 1);
    // The plane is 52 cells wide: the whole width shows, with a margin.
    float cellPixels = 960.0f / (2 * camera().orthographicSize);
    // The orthographic size is half the view's height in world units and a cell is one unit wide,
    // so the quotient above is pixels per cell. The 52 cells must cover between 378 and 540
    // pixels, which is about 7.3 to 10.4 pixels a cell.
    EXPECT_LT(cellPixels * 52, 540);
    EXPECT_GT(cellPixels * 52, 540 * 0.7f);
}

TEST_F(ModelViewerTest, WheelZoomsAboutThePointerAndADragPans) {
    // Away from the middle on purpose: at (270, 480) a zoom that ignored the pointer would pass as
    // well.
    Vec2 pointer{100, 700};
    input().OnPointerMove(pointer);
    host_->RunFrames(1);
    // The third value is the distance from the camera. In an orthographic view it does not affect
    // the x and y compared below.
    Vec3 under = camera().ScreenToWorldPoint({pointer.x, pointer.y, 10});
    float size = camera().orthographicSize;
    input().OnWheel({0, 2});
    host_->RunFrames(1);
    EXPECT_LT(camera().orthographicSize, size * 0.8f) << "wheel up zooms in";
    Vec3 still = camera().ScreenToWorldPoint({pointer.x, pointer.y, 10});
    EXPECT_NEAR(still.x, under.x, 1e-3);
    EXPECT_NEAR(still.y, under.y, 1e-3) << "the point under the pointer must stay put";

    input().OnTouch(0, engine::TouchEvent::Down, {200, 200});
    // The press gets a frame of its own, so the move that follows is seen as a drag from a known
    // point.
    host_->RunFrames(1);
    Vec3 grabbed = camera().ScreenToWorldPoint({200, 200, 10});
    input().OnTouch(0, engine::TouchEvent::Move, {260, 150});
    host_->RunFrames(1);
    Vec3 now = camera().ScreenToWorldPoint({260, 150, 10});
    EXPECT_NEAR(now.x, grabbed.x, 1e-3);
    EXPECT_NEAR(now.y, grabbed.y, 1e-3) << "the face must follow the finger";
}

TEST_F(ModelViewerTest, SpreadingTwoFingersZoomsInOnBothViews) {
    // Puts two fingers at equal distances left and right of (270, 480) and moves them from one
    // distance to the other. The last frames let both releases take effect, so a second pinch
    // starts with no finger down.
    auto pinch = [&](float from, float to) {
        input().OnTouch(0, engine::TouchEvent::Down, {270 - from, 480});
        input().OnTouch(1, engine::TouchEvent::Down, {270 + from, 480});
        host_->RunFrames(1);
        input().OnTouch(0, engine::TouchEvent::Move, {270 - to, 480});
        input().OnTouch(1, engine::TouchEvent::Move, {270 + to, 480});
        host_->RunFrames(1);
        input().OnTouch(0, engine::TouchEvent::Up, {270 - to, 480});
        input().OnTouch(1, engine::TouchEvent::Up, {270 + to, 480});
        host_->RunFrames(2);
    };
    float size = camera().orthographicSize;
    Vec3 centre = camera().ScreenToWorldPoint({270, 480, 10});
    pinch(50, 100);
    // The gap between the fingers grows from 100 to 200 pixels, so half as much of the world must
    // show.
    EXPECT_NEAR(camera().orthographicSize, size / 2, size * 0.01f) << "fingers twice as far: twice the zoom";
    Vec3 still = camera().ScreenToWorldPoint({270, 480, 10});
    EXPECT_NEAR(still.x, centre.x, 1e-3) << "the point between the fingers stays put";

    viewer_->Show3D(true);
    // The 3D view has a perspective camera, where zooming in means moving closer, so the distance
    // is measured in place of the orthographic size.
    float distance = Vec3::Distance(camera().node()->position(), viewer_->centre());
    pinch(50, 100);
    EXPECT_LT(Vec3::Distance(camera().node()->position(), viewer_->centre()), distance * 0.9f);
}

TEST_F(ModelViewerTest, TabShowsTheOrbitingModelAndBack) {
    VoxelController* voxel = VoxelController::Instance();
    voxel->FinishModelMesh(); // its meshes may still be on a worker
    ASSERT_TRUE(voxel && voxel->runTimePaintingFaceVoxel && !voxel->runTimeTransParent.empty());
    // Looks the state up at each call, so the same check serves before and after the switch.
    auto modelShown = [&] { return voxel->runTimeTransParent[0]->activeInHierarchy(); };
    EXPECT_FALSE(modelShown());
    input().OnKey(engine::KeyCode::Tab, true);
    host_->RunFrames(1);
    EXPECT_TRUE(viewer_->showing3D());
    EXPECT_TRUE(modelShown());
    EXPECT_FALSE(voxel->runTimePaintingFaceVoxel->activeInHierarchy());
    EXPECT_FALSE(camera().orthographic);
    Vec3 target = viewer_->centre();
    float distance = Vec3::Distance(camera().node()->position(), target);
    Vec3 toTarget = (target - camera().node()->position()).Normalized();
    // Both vectors have length one, so the dot product is the cosine of the angle between them;
    // 0.999 allows about 2.6 degrees.
    EXPECT_GT(Vec3::Dot(camera().node()->forward(), toTarget), 0.999f) << "the camera looks at the model";

    // A drag orbits: same distance, another side.
    Vec3 before = camera().node()->position();
    input().OnTouch(0, engine::TouchEvent::Down, {100, 100});
    host_->RunFrames(1);
    input().OnTouch(0, engine::TouchEvent::Move, {300, 100});
    host_->RunFrames(1);
    // Moving by more than a unit rules out a drag that did nothing, which the check of an
    // unchanged distance alone would accept.
    EXPECT_GT(Vec3::Distance(camera().node()->position(), before), 1.0f);
    EXPECT_NEAR(Vec3::Distance(camera().node()->position(), target), distance, 1e-2);

    // Tab is released first, so Space is the only new key press and has to switch the view back by
    // itself.
    input().OnKey(engine::KeyCode::Tab, false);
    host_->RunFrames(1);
    input().OnKey(engine::KeyCode::Space, true);
    host_->RunFrames(1);
    EXPECT_FALSE(viewer_->showing3D());
    EXPECT_TRUE(voxel->runTimePaintingFaceVoxel->activeInHierarchy());
    EXPECT_TRUE(camera().orthographic);
}

TEST_F(ModelViewerTest, LooksChangeTheCellsAndEscapeQuits) {
    VoxelController* voxel = VoxelController::Instance();
    PaintedChunk* chunk = voxel->GetPaintedChunk(0);
    ASSERT_TRUE(chunk && chunk->mesh && !chunk->mesh->colors.empty());
    // Reads the mesh again at each call, because a change of look rewrites its colours. The first
    // vertex stands for the rest.
    auto first = [&] { return chunk->mesh->colors[0]; };
    EXPECT_EQ(first().a, 255) << "numbered cells are not painted";
    input().OnKey(engine::KeyCode::G, true);
    host_->RunFrames(1);
    EXPECT_EQ(first().r, first().g);
    EXPECT_EQ(first().g, first().b) << "grey look";
    input().OnKey(engine::KeyCode::G, false);
    input().OnKey(engine::KeyCode::P, true);
    host_->RunFrames(1);
    EXPECT_EQ(first().a, 0) << "painted look hides the numbers";
    // Checked before the key press too, so that Escape is shown to be what asks to quit.
    EXPECT_FALSE(host_->run().quitRequested());
    input().OnKey(engine::KeyCode::Escape, true);
    host_->RunFrames(1);
    EXPECT_TRUE(host_->run().quitRequested());
}

// The eight corners of the model's box on screen lie inside a window of the given size.
::testing::AssertionResult WholeModelShows(ModelViewer& viewer, engine::Camera& camera, int width,
                                           int height) {
    engine::Vec3 size = viewer.centre() * 2; // centre is half the box in every axis (x, y from -0.5)
    engine::Node* box = camera.node()->scene()->Find("ViewerBox");
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of the corner number choose the far or near side of each axis: corner 5
        // is binary 101, so far x, near y, far z. With centre.x at 25.5, size.x is 51 and the x
        // sides lie at -0.5 and 51.5, which is 52 cells apart.
        Vec3 local{corner & 1 ? size.x + 0.5f : -0.5f, corner & 2 ? size.y + 0.5f : -0.5f,
                   corner & 4 ? size.z : 0.0f};
        // The corners are in the local space of the ViewerBox node, so its position and rotation
        // must be applied before projecting. Without that node they are taken as world points.
        Vec3 p = camera.WorldToScreenPoint(box ? box->TransformPoint(local) : local);
        if (p.x < 0 || p.x > width || p.y < 0 || p.y > height)
            return ::testing::AssertionFailure() << "corner " << corner << " at " << p.x << ", " << p.y
                                                 << " is outside " << width << " x " << height;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(ModelViewerTest, BothViewsFitTheModelInWindowsOfEveryShape) {
    engine::Screen& screen = engine::Screen::Of(host_->run());
    for (auto [w, h] : {std::pair{540, 960}, {300, 1200}, {1200, 300}, {960, 540}}) {
        screen.width = w;
        screen.height = h;
        // The previous round ended in the 3D view, so the face has to be chosen again before it is
        // measured.
        viewer_->Show3D(false);
        host_->RunFrames(1);
        float cellPixels = float(h) / (2 * camera().orthographicSize);
        EXPECT_LE(cellPixels * 52, float(w)) << "the face's 52 cells fit the width of " << w << " x " << h;
        EXPECT_LE(cellPixels * 30, float(h)) << "and its 30 rows the height";
        // Only one side can bind. At 1200 x 300 the 30 rows allow at most 10 pixels a cell, so 52
        // cells cover no more than 520 of 1200 pixels; hence the larger of the two shares is
        // tested.
        EXPECT_GT(std::max(cellPixels * 52 / float(w), cellPixels * 30 / float(h)), 0.7f) << "and fill it";
        viewer_->Show3D(true);
        host_->RunFrames(1);
        EXPECT_TRUE(WholeModelShows(*viewer_, camera(), w, h)) << "3D model in " << w << " x " << h;
    }
}

TEST_F(ModelViewerTest, AResizeRefitsUnlessThePlayerZoomed) {
    engine::Screen& screen = engine::Screen::Of(host_->run());
    screen.width = 1200;
    screen.height = 300;
    host_->RunFrames(1);
    float wideSize = camera().orthographicSize;
    screen.width = 300;
    screen.height = 1200;
    host_->RunFrames(1);
    // At 1200 x 300 the rows bind and a size of little more than 15 is enough. At 300 x 1200 a
    // cell gets at most 300 / 52 = 5.77 pixels, so the size must be at least 104.
    EXPECT_GT(camera().orthographicSize, wideSize * 2) << "the tall window shows the whole width again";

    viewer_->Show3D(true);
    host_->RunFrames(1);
    screen.width = 1200;
    screen.height = 300;
    host_->RunFrames(1);
    EXPECT_TRUE(WholeModelShows(*viewer_, camera(), 1200, 300));
    // Without a zoom by the player the orbit distance must equal the fit for the new window, not
    // the one worked out for the tall window.
    EXPECT_NEAR(viewer_->orbitDistance(), viewer_->FitDistance(), 1e-3);

    input().OnWheel({0, 2});
    host_->RunFrames(1);
    float zoomed = viewer_->orbitDistance();
    viewer_->Show3D(false);
    // This wheel turn comes after the switch, so it zooms the face, while the one before zoomed
    // the 3D model. Each view has to remember its own zoom.
    input().OnWheel({0, 2});
    host_->RunFrames(1);
    float faceZoomed = camera().orthographicSize;
    screen.width = 540;
    screen.height = 960;
    host_->RunFrames(1);
    EXPECT_FLOAT_EQ(camera().orthographicSize, faceZoomed) << "the player's zoom of the face stays";
    // The resize happened while the face was showing, so this covers the zoom of the view that was
    // hidden at the time.
    viewer_->Show3D(true);
    host_->RunFrames(1);
    EXPECT_FLOAT_EQ(viewer_->orbitDistance(), zoomed) << "and so does the zoom of the 3D model";
}

// Does without the fixture, whose SetUp insists on a loaded model.
TEST(ModelViewer, UnknownModelIsOneErrorAndAnEmptyView) {
    engine::HostOptions options;
    options.resources = TESSERA_RESOURCES_DIR;
    engine::HeadlessHost host(options);
    // Must exist before Open, or the error logged there would be missed.
    engine::LogCapture log;
    ModelViewer* viewer = ModelViewer::Open(host.run(), "no such model");
    // Running frames before counting shows that the error is not repeated in each frame.
    host.RunFrames(2);
    EXPECT_FALSE(viewer->loaded());
    EXPECT_EQ(log.Texts(engine::LogLevel::Error).size(), 1u);
    EXPECT_NE(viewer->camera(), nullptr);
}

} // namespace
