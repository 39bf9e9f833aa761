// The templates the colouring game builds its scene from, read straight from assets/resources:
// the hit box of a cell is found by a ray from the camera, the ground plane draws, and the voxel
// controller's template builds without a warning now that every engine type is registered.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/registry/EngineComponents.h"
#include "engine/render/BuiltinMesh.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/Screen.h"
#include "engine/res/Resources.h"
#include "voxel/VoxelController.h"

namespace {

using namespace engine;

class BoxTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterEngineComponents();
        Screen::Of(run) = {800, 600, 1};
        Node* eye = run.scene().CreateNode("Main Camera");
        eye->SetTag("MainCamera");
        eye->SetPosition({0, 0, -10});
        camera = eye->AddComponent<Camera>();
    }
    std::vector<std::string> Warnings() const { return log.Texts(LogLevel::Warning); }

    // What a tap on the screen point of `world` hits.
    RaycastHit Tap(Vec3 world) {
        Vec3 screen = camera->WorldToScreenPoint(world);
        RaycastHit hit;
        Physics::Of(run).Raycast(camera->ScreenPointToRay({screen.x, screen.y}), &hit);
        return hit;
    }

    Engine run;
    Resources& res = InstallResources(run, std::filesystem::path(TESSERA_SOURCE_DIR) / "assets/resources");
    Camera* camera = nullptr;
    LogCapture log;
};

TEST_F(BoxTemplatesTest, ATapFindsTheCellsBoxTaggedBox) {
    Node* boxs = run.scene().CreateNode("boxs");
    Node* left = res.Instantiate("box/Quad", boxs);
    Node* right = res.Instantiate("box/Quad", boxs);
    ASSERT_TRUE(left && right);
    EXPECT_TRUE(Warnings().empty()) << Warnings().front();
    left->SetPosition({0, 0, 0});
    right->SetPosition({1, 0, 0});

    EXPECT_EQ(left->tag(), "box");
    EXPECT_NE(left->Find("Text"), nullptr);
    auto* renderer = left->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->sharedMesh, BuiltinMesh("cube"));
    EXPECT_FALSE(renderer->IsVisible()); // invisible, and out of the draw list from the start
    const auto& drawn = RenderRegistry::Current()->renderers;
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), renderer), 0);

    RaycastHit hit = Tap({1.2f, 0.3f, 0});
    EXPECT_EQ(hit.node, right);
    EXPECT_EQ(hit.tag, "box");
    EXPECT_NEAR(hit.point.z, -0.5f, 1e-3f); // on the front face of the unit cube
    EXPECT_EQ(Tap({-0.4f, -0.4f, 0}).node, left);
    EXPECT_EQ(Tap({0, 2, 0}).node, nullptr);

    // A painted cell's collider is switched off: the tap goes through it.
    right->GetComponent<MeshCollider>()->SetEnabled(false);
    EXPECT_EQ(Tap({1.2f, 0.3f, 0}).node, nullptr);
}

TEST_F(BoxTemplatesTest, TheGroundPlaneDrawsAndStopsNoTap) {
    Node* plan = res.Instantiate("box/Plane");
    ASSERT_NE(plan, nullptr);
    EXPECT_TRUE(Warnings().empty()) << Warnings().front();
    auto* renderer = plan->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(renderer->IsVisible());
    EXPECT_EQ(renderer->sharedMesh, BuiltinMesh("plane"));
    ASSERT_NE(renderer->sharedMaterial(), nullptr);
    EXPECT_EQ(renderer->sharedMaterial()->name, "box/Ground");
    EXPECT_EQ(plan->GetComponent<Collider>(), nullptr);
}

TEST_F(BoxTemplatesTest, TheVoxelControllerTemplateBuildsWithoutWarnings) {
    RegisterVoxelComponents();
    Node* node = res.Instantiate("CoustomVoxel");
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(Warnings().empty()) << Warnings().front();
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();
    auto* controller = node->GetComponent<VoxelController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_NE(controller->voxelMat, nullptr);
}

} // namespace
