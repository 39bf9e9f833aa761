// The templates the colouring game builds its scene from, read straight from assets/resources:
// the ground plane draws and lets a tap's ray through, and the voxel controller's template builds
// without a warning now that every engine type is registered.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "engine/registry/EngineComponents.h"
#include "engine/render/BuiltinMesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/res/Resources.h"
#include "voxel/VoxelController.h"

namespace {

using namespace engine;

class BoxTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterEngineComponents(); }
    std::vector<std::string> Warnings() const { return log.Texts(LogLevel::Warning); }

    Engine run;
    Resources& res = InstallResources(run, std::filesystem::path(TESSERA_SOURCE_DIR) / "assets/resources");
    LogCapture log;
};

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
