// The shipped terrains: one hidden node per model of the scenery's row, standing on the ground,
// colliders for the pick ray, the fixed camera framing each whole terrain, and a missing terrain.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "camera/AssetsCreatScene.h"
#include "engine/core/Node.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "tests/scenery/content/SceneryRun.h"

namespace scenery_testing {
namespace {

using engine::Node;
using engine::Vec3;

// Fixture for the shipped terrains. The tests share one pattern: take a row of the scenery table,
// instantiate its terrain by name, check the nodes, then destroy it before the next row.
class Terrain : public SceneryRun {
protected:
    // Returns a reference into the configuration held by ExcelDataMgr, so nothing is copied. The
    // tests loop over it, which means a new row is checked without touching the loops.
    const std::vector<table::sceneinfoDefine>& Rows() { return ExcelDataMgr::Instance()->Config().sceneinfo; }
};

TEST_F(Terrain, EveryTerrainHoldsExactlyOneHiddenNodePerModelOfItsRow) {
    // The exact count comes first because a loop over an empty table would pass without checking
    // anything. Adding or removing a scenery row means changing this number.
    ASSERT_EQ(Rows().size(), 3u);
    for (const table::sceneinfoDefine& row : Rows()) {
        SCOPED_TRACE(row.SceneName);
        // SceneName does double duty: it completes the resource path here and must also be the
        // name of the root node.
        Node* terrain = resources->Instantiate("ScenePrefab/" + row.SceneName);
        ASSERT_NE(terrain, nullptr);
        EXPECT_EQ(terrain->name(), row.SceneName);
        ASSERT_GT(terrain->ChildCount(), 0u);
        Node* models = terrain->GetChild(0);
        EXPECT_EQ(models->name(), "Models") << "the first child holds the models";

        // The row keeps its models in one text, which Split cuts into names. The list must not be
        // empty, or a terrain without models would match it.
        std::vector<std::string> expected = Split(row.ModelName);
        ASSERT_FALSE(expected.empty());
        std::vector<std::string> found;
        for (size_t i = 0; i < models->ChildCount(); ++i) {
            Node* m = models->GetChild(i);
            found.push_back(m->name());
            EXPECT_FALSE(m->activeSelf()) << m->name() << " starts hidden";
            auto* voxels = m->GetComponent<SceneryVoxels>();
            ASSERT_NE(voxels, nullptr) << m->name();
            EXPECT_EQ(voxels->file, "Voxels/" + m->name());
            EXPECT_TRUE(resources->Exists(voxels->file)) << m->name();
            EXPECT_FALSE(voxels->built()) << "a hidden model costs nothing at opening";
            EXPECT_NE(m->GetComponent<engine::BoxCollider>(), nullptr) << m->name();
        }
        // Both lists are sorted because the order of the nodes is free, while the number of each
        // name is not: a row of a and b does not match nodes a, a and b.
        std::sort(expected.begin(), expected.end());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected);
        run->scene().DestroyImmediate(terrain);
    }
}

TEST_F(Terrain, ModelsStandOnTheGroundAtTheirRealSizeAndThePickRayFindsTheGround) {
    for (const table::sceneinfoDefine& row : Rows()) {
        SCOPED_TRACE(row.SceneName);
        Node* terrain = resources->Instantiate("ScenePrefab/" + row.SceneName);
        ASSERT_NE(terrain, nullptr);
        Node* ground = terrain->Find("Ground");
        ASSERT_NE(ground, nullptr);
        // The ground is the counterpart of the hidden models: its voxels must already be built
        // right after Instantiate, with no SetActive call.
        auto* groundVoxels = ground->GetComponent<SceneryVoxels>();
        ASSERT_NE(groundVoxels, nullptr);
        EXPECT_TRUE(groundVoxels->built()) << "the ground is meshed when the terrain opens";
        EXPECT_GT(groundVoxels->triangleCount(), 0u);

        Node* models = terrain->GetChild(0);
        for (size_t i = 0; i < models->ChildCount(); ++i) {
            Node* m = models->GetChild(i);
            SCOPED_TRACE(m->name());
            // From straight above the model's spot, a ray meets the ground at or just under its base.
            engine::RaycastHit hit;
            const Vec3 spot = m->position();
            // The ray starts 50 units above the model's position and points straight down. It is
            // cast while the model is still hidden, since a revealed model would put its own
            // colliders between the start and the ground.
            ASSERT_TRUE(engine::Physics::Of(*run).Raycast({spot + Vec3(0, 50, 0), {0, -1, 0}}, &hit));
            EXPECT_EQ(hit.node, ground);
            EXPECT_EQ(hit.tag, "Ground");
            // The small tolerance absorbs rounding. With a base at y 0.5, a hit at 0.50005 passes
            // and one at 0.6 fails, because the model would be sunk into the ground.
            EXPECT_LE(hit.point.y, spot.y + 1e-4f);
            // The base may lie between half a unit below zero and one and a half above, which
            // leaves room for ground that is not flat.
            EXPECT_GE(spot.y, -0.5f);
            EXPECT_LE(spot.y, 1.5f);
            // Revealing builds the mesh, which reaches from the ground up, 1 to 4 units tall.
            m->SetActive(true);
            auto* voxels = m->GetComponent<SceneryVoxels>();
            ASSERT_TRUE(voxels->built());
            EXPECT_GT(voxels->triangleCount(), 0u);
            // The size is read from the box on the child named Body, not from the BoxCollider that
            // sits on the model node itself. It is read after the reveal, once the mesh is known
            // to be built.
            const Vec3 size = m->Find("Body")->GetComponent<engine::BoxCollider>()->size();
            EXPECT_GE(size.y, 1.0f);
            EXPECT_LE(size.y, 4.0f);
            // The larger of width and depth is limited, so a footprint of 3 by 4 passes and one of
            // 2 by 4.5 fails.
            EXPECT_LE(std::max(size.x, size.z), 4.0f);
        }
        // The terrain goes before the next one is opened, otherwise the colliders of both would
        // answer the same rays.
        run->scene().DestroyImmediate(terrain);
    }
}

TEST_F(Terrain, EachSceneryCameraFramesItsWholeTerrain) {
    auto asset = AssetsCreatScene::Load(*resources);
    ASSERT_TRUE(asset);
    EXPECT_FALSE(log.HasErrors());
    Node* camNode = run->scene().CreateNode("Main Camera");
    auto* cam = camNode->AddComponent<engine::Camera>();
    // The framing below holds for this angle only. The pick test sets the same value, so the two
    // should change together.
    cam->fieldOfView = 63;
    for (const table::sceneinfoDefine& row : Rows()) {
        SCOPED_TRACE(row.SceneName);
        // SceneIndex turns the scene name into the index that GetCreataScene expects, so the
        // camera entry and the terrain are matched by name and not by loop position.
        const CreatScnenConfig entry =
            asset->GetCreataScene(ExcelDataMgr::Instance()->SceneIndex.at(row.SceneName));
        ASSERT_TRUE(entry.material);
        EXPECT_EQ(entry.material->shader(), "Skybox/Gradient");
        EXPECT_EQ(entry.Flag, engine::CameraClearFlags::Skybox);
        camNode->SetLocalPosition(entry.Pos);
        camNode->SetEulerAngles(entry.Rota);

        Node* terrain = resources->Instantiate("ScenePrefab/" + row.SceneName);
        ASSERT_NE(terrain, nullptr);
        auto* box = terrain->Find("Ground")->GetComponent<engine::BoxCollider>();
        ASSERT_NE(box, nullptr);
        // The corners of the ground's top face, in a portrait screen.
        const Vec3 half = box->size() * 0.5f;
        // The signs give the four corners around the origin. A ground box 30 wide and 20 deep
        // would be tested at x -15 and 15 with z -10 and 10, all at height 0.
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                // Viewport x and y run from 0 to 1 across the screen and z is the distance ahead.
                // The z check is needed because a point behind the camera can still project into
                // that range.
                const Vec3 v = cam->WorldToViewportPoint({sx * half.x, 0, sz * half.z});
                EXPECT_GT(v.z, 0) << "in front of the camera";
                EXPECT_GE(v.x, 0) << sx << "," << sz;
                EXPECT_LE(v.x, 1) << sx << "," << sz;
                EXPECT_GE(v.y, 0) << sx << "," << sz;
                EXPECT_LE(v.y, 1) << sx << "," << sz;
            }
        // The view's centre looks at the terrain: a ray through it hits the ground.
        engine::RaycastHit hit;
        EXPECT_TRUE(engine::Physics::Of(*run).Raycast(cam->ViewportPointToRay({0.5f, 0.5f}), &hit));
        run->scene().DestroyImmediate(terrain);
    }
}

// The scenery camera's pick: a ray from the pointer, then a second from just inside what it hit;
// the node found is the model's own box when the pointer is on a revealed model, and never a
// hidden one.
TEST_F(Terrain, APickOnARevealedModelFindsThatModelAndNeverAHiddenOne) {
    auto asset = AssetsCreatScene::Load(*resources);
    ASSERT_TRUE(asset);
    Node* camNode = run->scene().CreateNode("Main Camera");
    auto* cam = camNode->AddComponent<engine::Camera>();
    cam->fieldOfView = 63;
    engine::Physics& physics = engine::Physics::Of(*run);
    // Goes from a world point to the screen and back into a ray, as a pointer would. It uses the
    // camera as it stands at the call, so position and angles must be set first.
    auto pick = [&](Vec3 at) -> Node* {
        const Vec3 screen = cam->WorldToScreenPoint(at);
        const engine::Ray ray = cam->ScreenPointToRay({screen.x, screen.y});
        engine::RaycastHit hit;
        if (!physics.Raycast(ray, &hit)) return nullptr;
        Node* found = hit.node;
        engine::RaycastHit behind;
        // The second ray starts 0.001 units past the first hit. What it meets replaces the first
        // result; if it meets nothing, the first hit stands.
        if (physics.Raycast({hit.point + ray.direction * 1e-3f, ray.direction}, &behind)) found = behind.node;
        return found;
    };
    for (const table::sceneinfoDefine& row : Rows()) {
        SCOPED_TRACE(row.SceneName);
        const CreatScnenConfig entry =
            asset->GetCreataScene(ExcelDataMgr::Instance()->SceneIndex.at(row.SceneName));
        camNode->SetLocalPosition(entry.Pos);
        camNode->SetEulerAngles(entry.Rota);
        Node* terrain = resources->Instantiate("ScenePrefab/" + row.SceneName);
        ASSERT_NE(terrain, nullptr);
        Node* models = terrain->GetChild(0);
        for (size_t i = 0; i < models->ChildCount(); ++i) {
            Node* m = models->GetChild(i);
            // Aims at half the height of the body: a model based at y 0.5 with a box 3 high is
            // picked at y 2.
            const Vec3 middle =
                m->position() +
                Vec3(0, m->Find("Body")->GetComponent<engine::BoxCollider>()->size().y / 2, 0);
            Node* before = pick(middle);
            // Hitting nothing or something else, such as the ground, is fine here. The null test
            // comes first because the other two conditions need a node.
            EXPECT_TRUE(!before || (before != m && before->parent() != m))
                << m->name() << " hidden: not picked";
            m->SetActive(true);
            Node* found = pick(middle);
            ASSERT_NE(found, nullptr) << m->name();
            // The expected node is a child of the model, so a pick that stopped at the model
            // node's own collider would fail.
            EXPECT_EQ(found->parent(), m) << m->name() << ": the model's own box";
            // Hidden again, so that this model cannot stand in front of the next one when that is
            // picked.
            m->SetActive(false);
        }
        run->scene().DestroyImmediate(terrain);
    }
}

TEST_F(Terrain, TheMenuPictureOfEverySceneryExists) {
    for (const table::sceneinfoDefine& row : Rows()) {
        engine::TexturePtr picture = resources->LoadTexture("SceneMap/" + row.SceneName);
        ASSERT_NE(picture, nullptr) << row.SceneName;
        EXPECT_GT(picture->width(), 256) << row.SceneName;
    }
}

TEST_F(Terrain, AMissingTerrainIsAnErrorLineAndNoNode) {
    // The name matches no terrain. The result must be null, and the logged error must carry the
    // full path so that the missing resource can be identified.
    EXPECT_EQ(resources->Instantiate("ScenePrefab/Dream Nowhere"), nullptr);
    EXPECT_TRUE(ErrorWith("ScenePrefab/Dream Nowhere"));
}

} // namespace
} // namespace scenery_testing
