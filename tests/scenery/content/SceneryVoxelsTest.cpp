// SceneryVoxels (meshing on first activation, a missing file) and the scenery configuration asset.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "camera/AssetsCreatScene.h"
#include "engine/core/Node.h"
#include "engine/render/MeshRenderer.h"
#include "tests/scenery/content/SceneryRun.h"

namespace scenery_testing {
namespace {

namespace fs = std::filesystem;
using engine::Node;
using engine::Vec3;

// Makes single nodes that carry the component, from the same kind of JSON that a terrain template
// holds, without needing a whole terrain.
class Voxels : public SceneryRun {
protected:
    // A node with the component as a template gives it, hidden or shown.
    Node* Make(const std::string& file, bool active) {
        nlohmann::json t = {{"name", "model"},
                            {"active", active},
                            {"components", {{{"type", "SceneryVoxels"}, {"file", file}, {"scale", 0.05}}}}};
        return resources->InstantiateJson(t);
    }
    // Counts direct children only, as the component puts its mesh parts right under its own node.
    static size_t Renderers(Node* n) {
        size_t count = 0;
        for (size_t i = 0; i < n->ChildCount(); ++i)
            count += n->GetChild(i)->GetComponent<engine::MeshRenderer>() != nullptr;
        return count;
    }
};

TEST_F(Voxels, TheMeshIsBuiltOnlyWhenTheNodeFirstBecomesActive) {
    Node* n = Make("Voxels/小房子", false);
    ASSERT_NE(n, nullptr);
    auto* v = n->GetComponent<SceneryVoxels>();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->scale, 0.05f);
    // A hidden node has neither mesh nor children. This matters for a terrain, which holds all its
    // models from the start but shows only the placed ones.
    EXPECT_FALSE(v->built());
    EXPECT_EQ(n->ChildCount(), 0u);

    n->SetActive(true);
    // No frame runs in between, so the mesh has to be complete when SetActive returns.
    ASSERT_TRUE(v->built());
    // Stops here when nothing was made, since the first child is used below.
    ASSERT_GT(Renderers(n), 0u);
    EXPECT_GT(v->triangleCount(), 0u);
    auto* r = n->GetChild(0)->GetComponent<engine::MeshRenderer>();
    ASSERT_TRUE(r->sharedMaterial());
    EXPECT_EQ(r->sharedMaterial()->shader(), "Game/CustomVoxel") << "the voxel model material";
    // Centred on the base: the house's mesh reaches from y = 0 up, around x = z = 0, at 0.05 a voxel.
    engine::Node* sub = n->GetChild(0);
    const engine::Bounds b = r->sharedMesh->bounds;
    // Takes the mesh bounds into the space of the model's node: scaled first, then moved by the
    // child's offset. One factor is enough as long as the child is scaled evenly.
    const Vec3 lo = sub->localPosition() + b.Min() * sub->localScale().x;
    const Vec3 hi = sub->localPosition() + b.Max() * sub->localScale().x;
    EXPECT_NEAR(lo.y, 0, 1e-4f);
    // The two ends cancel out when the mesh is centred. A sum of 0.11 is a centre 0.055 off, so
    // about one voxel of 0.05 is allowed for odd widths.
    EXPECT_NEAR(lo.x + hi.x, 0, 0.11f);
    EXPECT_NEAR(lo.z + hi.z, 0, 0.11f);
    // 40 voxels of 0.05 make 2.0; the tolerance is just over one voxel.
    EXPECT_NEAR(hi.y - lo.y, 40 * 0.05f, 0.06f) << "40 voxels tall";

    // Hiding and showing again keeps the one mesh.
    const size_t children = n->ChildCount();
    n->SetActive(false);
    n->SetActive(true);
    // A second build on showing again would add children, so an equal count shows that the first
    // mesh was reused.
    EXPECT_EQ(n->ChildCount(), children);
    EXPECT_FALSE(log.HasErrors());
}

TEST_F(Voxels, AMissingOrBrokenFileIsOneClearErrorAndShowsNothing) {
    struct Case {
        const char* file;
        const char* message;
    };
    // The three cases are a name with no file, an empty name, and a file that exists but holds
    // JSON instead of voxels.
    for (Case c :
         {Case{"Voxels/no such model", "SceneryVoxels: no voxel file \"Voxels/no such model\" for the node "
                                       "\"model\"; it shows nothing"},
          Case{"", "SceneryVoxels: no voxel file \"\" for the node \"model\""},
          Case{"CreateScene/AssetsCreatScene", "does not read"}}) {
        SCOPED_TRACE(c.file);
        // Clears the message of the previous case, so that it cannot satisfy the check of this
        // one.
        log.Clear();
        Node* n = Make(c.file, true);
        ASSERT_NE(n, nullptr);
        // A failed attempt counts as built too. That keeps the next showing from trying, and
        // logging, again.
        EXPECT_TRUE(n->GetComponent<SceneryVoxels>()->built());
        EXPECT_EQ(n->ChildCount(), 0u);
        EXPECT_TRUE(ErrorWith(c.message));
        n->SetActive(false);
        log.Clear();
        n->SetActive(true);
        EXPECT_FALSE(log.HasErrors()) << "said once, not at every showing";
    }
}

class Asset : public SceneryRun {};

TEST_F(Asset, GetCreataSceneGivesTheEntriesOfAnIndexAndEntryZeroOutsideTheLists) {
    auto asset = AssetsCreatScene::Load(*resources);
    ASSERT_TRUE(asset);
    ASSERT_EQ(asset->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const CreatScnenConfig c = asset->GetCreataScene(i);
        // An entry is put together from four parallel lists by one index, so each field is
        // compared with its own list at that index.
        EXPECT_EQ(c.material, asset->SkyBox[size_t(i)]);
        EXPECT_EQ(c.Pos, asset->Postion[size_t(i)]);
        EXPECT_EQ(c.Rota, asset->Rotation[size_t(i)]);
        EXPECT_EQ(c.Flag, asset->ClearModes[size_t(i)]);
    }
    EXPECT_NE(asset->SkyBox[0], asset->SkyBox[1]) << "a sky per scenery";
    EXPECT_FALSE(log.HasErrors());
    // The nearest values outside 0 to 2 on either side. Both fall back to entry 0 and name the bad
    // index in the log.
    for (int bad : {-1, 3}) {
        log.Clear();
        const CreatScnenConfig c = asset->GetCreataScene(bad);
        EXPECT_EQ(c.Pos, asset->Postion[0]);
        EXPECT_TRUE(ErrorWith("AssetsCreatScene: no scenery entry " + std::to_string(bad)));
    }
}

TEST_F(Asset, ABadAssetIsLoggedAndItsMissingEntriesTakeDefaults) {
    const fs::path root = fs::path(testing::TempDir()) / ("scenery-asset-" + std::to_string(::getpid()));
    fs::create_directories(root);
    std::ofstream(root / "short.json")
        << R"({"SkyBox": [null], "Postion": [[1, 2, 3], [4, 5]], "Rotation": [[10, 0, 0]], "ClearModes": ["Fog"]})";
    std::ofstream(root / "array.json") << "[1, 2]";
    // A second Resources on the temporary folder lets the broken files be loaded by name while the
    // built resources stay as they are.
    engine::Resources local(*run, root);

    auto asset = AssetsCreatScene::Load(local, "short");
    ASSERT_TRUE(asset);
    EXPECT_TRUE(ErrorWith("entry 1 of \"Postion\" is not valid"));
    EXPECT_TRUE(ErrorWith("entry 0 of \"ClearModes\" is not valid"));
    // The lengths are those of the lists as written: the second "Postion" entry is not valid but
    // still counts, which gives 2.
    EXPECT_TRUE(ErrorWith("differ in length (1, 2, 1, 1)"));
    const CreatScnenConfig second = asset->GetCreataScene(1);
    // Index 1 counts as inside the lists because the longest has two entries. Outside them, entry
    // 0 would come back with a rotation of (10, 0, 0) instead of zero.
    EXPECT_EQ(second.Rota, Vec3::Zero());
    EXPECT_EQ(second.material, nullptr);
    EXPECT_EQ(asset->GetCreataScene(0).Pos, Vec3(1, 2, 3));

    log.Clear();
    // Bad entries still give an asset with defaults, but a file whose top level is not an object
    // gives none at all.
    EXPECT_EQ(AssetsCreatScene::Load(local, "array"), nullptr);
    EXPECT_TRUE(ErrorWith("is not an object"));
    EXPECT_EQ(AssetsCreatScene::Load(local, "missing"), nullptr);
    EXPECT_TRUE(log.HasErrors());
    fs::remove_all(root);
}

} // namespace
} // namespace scenery_testing
