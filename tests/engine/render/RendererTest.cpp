/*
 * Checks how a renderer is installed in a run, what the null renderer reports and returns, and how
 * MeshRenderer handles materials, property blocks and visibility. The null renderer counts frames
 * and fills pixels with the camera's background, so the tests can watch drawing through those
 * results. The mesh renderer tests work on components directly and run no frames.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace {

TEST(RendererTest, InstalledRendererDrawsOncePerFrameAndReinstallReplacesIt) {
    Engine run;
    // The cast holds because the object handed over is a NullRenderer. This reference is not used
    // after the second install, which replaces the renderer.
    auto& first = static_cast<NullRenderer&>(InstallRenderer(run, std::make_unique<NullRenderer>()));
    run.Frame(0.016f);
    run.Frame(0.016f);
    EXPECT_EQ(first.framesRendered(), 2);
    auto& second = static_cast<NullRenderer&>(InstallRenderer(run, std::make_unique<NullRenderer>()));
    run.Frame(0.016f);
    EXPECT_EQ(second.framesRendered(), 1); // once, not once per install
    EXPECT_EQ(run.Find<Renderer>(), &second);
}

TEST(RendererTest, NullReadPixelsFillsTheBackgroundAndRefusesBadSizes) {
    Engine run;
    Camera* cam = run.scene().CreateNode("cam")->AddComponent<Camera>();
    cam->backgroundColor = Color32{10, 20, 30, 255};
    NullRenderer r;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(r.ReadPixels(*cam, 3, 2, rgba));
    // 3 * 2 pixels of 4 bytes each are 24 bytes. The last pixel is then compared, to show that the
    // fill reaches the end.
    ASSERT_EQ(rgba.size(), 24u);
    EXPECT_EQ((std::vector<uint8_t>(rgba.end() - 4, rgba.end())), (std::vector<uint8_t>{10, 20, 30, 255}));
    // Starts capturing after the good read, so an error found here comes from the zero width.
    LogCapture log;
    EXPECT_FALSE(r.ReadPixels(*cam, 0, 2, rgba));
    EXPECT_TRUE(log.HasErrors());
}

TEST(MeshRendererTest, MaterialCopiesOnceAndSharedMaterialNever) {
    Engine run;
    auto shared = std::make_shared<Material>("Voxel");
    shared->SetFloat("_Alpha", 1);
    auto* a = run.scene().CreateNode("a")->AddComponent<MeshRenderer>();
    auto* b = run.scene().CreateNode("b")->AddComponent<MeshRenderer>();
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);

    // Asking for material() gives this renderer its own copy, so the change below must not reach
    // the shared one or the other renderer.
    MaterialPtr own = a->material();
    own->SetFloat("_Alpha", 0.5f);
    EXPECT_EQ(a->material(), own); // the same copy on later calls
    EXPECT_FLOAT_EQ(shared->GetFloat("_Alpha"), 1);
    EXPECT_EQ(b->sharedMaterial(), shared);

    a->SetSharedMaterial(shared); // assigning a shared material again makes the next material() copy
    EXPECT_NE(a->material(), shared);
}

TEST(MeshRendererTest, PropertyBlockIsCopiedInAndVisibilityNeedsMeshEnabledAndActive) {
    Engine run;
    auto* r = run.scene().CreateNode("r")->AddComponent<MeshRenderer>();
    EXPECT_FALSE(r->HasPropertyBlock());
    MaterialPropertyBlock block;
    block.SetFloat("_Number", 3);
    r->SetPropertyBlock(block);
    // Changing the caller's block after it was set must not show in the renderer, which still
    // reads 3.
    block.SetFloat("_Number", 4);
    float v = 0;
    ASSERT_TRUE(r->propertyBlock().TryGetFloat("_Number", &v));
    EXPECT_FLOAT_EQ(v, 3);

    // Enabled and active, but without a mesh. The lines below supply the mesh and then break one
    // condition at a time.
    EXPECT_FALSE(r->IsVisible());
    r->sharedMesh = std::make_shared<Mesh>();
    EXPECT_TRUE(r->IsVisible());
    r->SetEnabled(false);
    EXPECT_FALSE(r->IsVisible());
    r->SetEnabled(true);
    r->node()->SetActive(false);
    EXPECT_FALSE(r->IsVisible());
}

} // namespace
