// The 3D model's meshes made on a worker: the same meshes a main-thread build gives, ready whenever
// they are first wanted, safe to drop while still being built, and their memory reused.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <random>

#include "engine/platform/Threads.h"
#include "engine/platform/WorkerPool.h"
#include "engine/render/MeshRenderer.h"
#include "tests/voxel/VoxelModelFixture.h"

using engine::Color;
using engine::Color32;
using engine::Node;

namespace {

std::vector<uint8_t> ShippedModel(const std::string& name) {
    std::ifstream in(std::filesystem::path(TESSERA_RESOURCES_DIR) / "Voxels" / (name + ".vox"),
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Random blocks of one colour byte in a 24 x 20 x 16 box: every vertex of its 3D model is that
// colour, or that colour darkened where a corner touches a neighbour.
std::vector<uint8_t> RandomModel(uint32_t seed, uint8_t colorByte) {
    std::mt19937 random(seed);
    std::vector<GameBlock> blocks;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 24; ++x)
            for (int z = 0; z < 16; ++z)
                if (random() % 3 == 0) blocks.push_back({x, y, z, colorByte});
    return ModelFile(24, 20, 16, blocks);
}

// Separate blocks on every other cell of a side^3 box: six faces each.
std::vector<uint8_t> Lattice(int side) {
    std::vector<GameBlock> blocks;
    for (int y = 0; y < side; y += 2)
        for (int x = 0; x < side; x += 2)
            for (int z = 0; z < side; z += 2)
                blocks.push_back({x, y, z, 3});
    return ModelFile(side, side, side, blocks);
}

engine::Mesh& MeshOf(Node* n) {
    return *n->GetComponent<engine::MeshRenderer>()->sharedMesh;
}

size_t ModelVertices(const VoxelController& c) {
    size_t n = 0;
    for (Node* sub : c.runTimeTransParent)
        n += MeshOf(sub).vertices.size();
    return n;
}

// A run with a worker pool of `workers` threads (none: the browser build's pool, which runs its
// tasks on the main thread a slice a frame).
struct WorkerRun {
    explicit WorkerRun(int workers) { engine::InstallThreads(run, workers); }
    VoxelController* Load(const std::vector<uint8_t>& bytes) {
        VoxelController* c = VoxelController::Instance();
        c->CalculateAO = true;
        c->AOStrength = 0.3f;
        std::string error;
        EXPECT_TRUE(c->ParseExternal(&bytes, &error)) << error;
        return c;
    }
    // Lets the pool finish and the next frame take its results.
    void Settle() {
        run.Get<engine::WorkerPool>().WaitIdle();
        run.Frame(0.016f);
    }
    engine::Engine run;
};

TEST(ModelMeshWorker, MeshesEqualAMainThreadBuildWithColoursWithinOneStepOfTheFloatOnes) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {{"a shipped model", ShippedModel("小房子")},
                          {"a generated model", RandomModel(7, 40)}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_FALSE(k.bytes.empty());
        WorkerRun w(2);
        VoxelController* c = w.Load(k.bytes);
        w.Settle();
        ASSERT_TRUE(c->ModelMeshPending()) << "an open model holds no 3D mesh until the finish is near";
        ASSERT_TRUE(c->runTimeTransParent.empty());
        c->PrepareModelMesh();
        w.Settle(); // no one asked for the model: the worker's finish brings the nodes by itself
        ASSERT_FALSE(c->ModelMeshPending());
        ASSERT_FALSE(c->runTimeTransParent.empty());

        VoxelPositionLists positions;
        VoxelIndexLists indices;
        VoxelColorLists colors;
        VoxelUVLists uvs;
        VoxelNormalLists normals;
        VoxelHelper::setDebugInfo(false, true, c->AO_COLOR, 0.3f);
        VoxelHelper::BuildChunkUnlimit(c->allBlocks, c->custom_palette, positions, indices, colors, uvs,
                                       &normals);
        ASSERT_EQ(c->runTimeTransParent.size(), positions.size());
        for (size_t i = 0; i < positions.size(); ++i) {
            const engine::Mesh& m = MeshOf(c->runTimeTransParent[i]);
            EXPECT_EQ(m.vertices, positions[i]) << "sub-mesh " << i;
            EXPECT_EQ(m.triangles, indices[i]) << "sub-mesh " << i;
            EXPECT_EQ(m.colors, colors[i]) << "sub-mesh " << i;
            EXPECT_EQ(m.normals, normals[i]) << "sub-mesh " << i;
            EXPECT_TRUE(m.uv.empty() && m.uv2.empty() && m.tangents.empty()) << "streams no shader reads";
            engine::Mesh copy = m;
            copy.RecalculateBounds();
            EXPECT_EQ(m.bounds.Min(), copy.bounds.Min());
            EXPECT_EQ(m.bounds.Max(), copy.bounds.Max());
        }
        // The painting face is unlit: no normals there either.
        for (auto& [index, chunk] : c->paintingChunkDict)
            EXPECT_TRUE(chunk->mesh->normals.empty()) << "painting chunk " << index;
    }

    // Against the colours a float build stored: the palette colour, or it darkened to 70 %.
    WorkerRun w(2);
    VoxelController* c = w.Load(RandomModel(11, 40));
    c->FinishModelMesh();
    const Color base = (*c->custom_palette)[39], dark = VoxelHelper::Darken(base, 0.3f);
    auto near = [](Color32 got, Color want) {
        const Color g(got);
        return std::fabs(g.r - want.r) <= 1 / 255.0f && std::fabs(g.g - want.g) <= 1 / 255.0f &&
               std::fabs(g.b - want.b) <= 1 / 255.0f && g.a == want.a;
    };
    size_t plain = 0, darkened = 0;
    for (Node* sub : c->runTimeTransParent)
        for (Color32 v : MeshOf(sub).colors) {
            if (near(v, base))
                ++plain;
            else if (near(v, dark))
                ++darkened;
            else
                ADD_FAILURE() << "a colour neither the palette's nor its darkened one: " << int(v.r) << ","
                              << int(v.g) << "," << int(v.b) << "," << int(v.a);
        }
    EXPECT_GT(plain, 0u);
    EXPECT_GT(darkened, 0u);
}

TEST(ModelMeshWorker, AModelWantedAtOnceIsThereWithAndWithoutWorkerThreads) {
    const std::vector<uint8_t> bytes = ShippedModel("小房子");
    for (int workers : {2, 0}) {
        SCOPED_TRACE(workers);
        WorkerRun w(workers);
        VoxelController* c = w.Load(bytes);
        const uint64_t faces = VoxelHelper::CountVisibleFaces(c->allBlocks);
        ASSERT_GT(faces, 0u);
        // The finish shows the model straight after the open.
        c->ShowTransparentVoxel(true);
        EXPECT_FALSE(c->ModelMeshPending());
        ASSERT_FALSE(c->runTimeTransParent.empty());
        EXPECT_EQ(ModelVertices(*c), faces * 4);
        for (Node* sub : c->runTimeTransParent) {
            EXPECT_TRUE(sub->activeSelf());
            EXPECT_EQ(sub->parent(), c->runTimeVoxel);
        }
        w.Settle();
        EXPECT_EQ(ModelVertices(*c), faces * 4) << "the worker's finish must not add the model twice";
    }
}

// A model opened finished is shown straight after its load: its worker begins at the load.
TEST(ModelMeshWorker, AModelWantedAtItsLoadIsBuiltWithoutBeingAskedAgain) {
    const std::vector<uint8_t> bytes = ShippedModel("小房子");
    for (bool wanted : {false, true}) {
        SCOPED_TRACE(wanted);
        WorkerRun w(1);
        VoxelController* c = VoxelController::Instance();
        std::string error;
        ASSERT_TRUE(c->ParseExternal(&bytes, &error, wanted)) << error;
        w.Settle();
        EXPECT_EQ(c->ModelMeshPending(), !wanted);
        EXPECT_EQ(c->runTimeTransParent.empty(), !wanted);
    }
}

TEST(ModelMeshWorker, AModelHiddenBeforeItsMeshesCameStaysHiddenUntilShown) {
    WorkerRun w(1);
    VoxelController* c = w.Load(ShippedModel("小房子"));
    c->ShowTransparentVoxel(false); // as an open of an unfinished model does
    c->PrepareModelMesh();
    w.Settle();
    ASSERT_FALSE(c->runTimeTransParent.empty());
    for (Node* sub : c->runTimeTransParent)
        EXPECT_FALSE(sub->activeSelf());
    c->ShowTransparentVoxel(true);
    for (Node* sub : c->runTimeTransParent)
        EXPECT_TRUE(sub->activeSelf());
}

// The ways a model goes while its meshes are still being built; none may leave a node behind,
// touch freed memory (the sanitizer build runs this too) or stop the next model.
TEST(ModelMeshWorker, AModelGoneWhileItsMeshesAreBuiltLeavesNothingAndTheNextLoadWorks) {
    const std::vector<uint8_t> big = Lattice(60), next = ShippedModel("小房子");
    enum class Way {
        ClearedBeforeHandedOver,
        ClearedWhileQueued,
        ClearedWhileBuilding,
        BoxNodeDestroyed,
        RunEnds
    };
    for (Way way : {Way::ClearedBeforeHandedOver, Way::ClearedWhileQueued, Way::ClearedWhileBuilding,
                    Way::BoxNodeDestroyed, Way::RunEnds}) {
        SCOPED_TRACE(int(way));
        auto w = std::make_unique<WorkerRun>(1);
        std::promise<void> release;
        if (way == Way::ClearedWhileQueued) // the only worker is busy, so the build waits in the queue
            w->run.Get<engine::WorkerPool>().Submit([gate = release.get_future().share()] { gate.wait(); });
        VoxelController* c = w->Load(big);
        if (way != Way::ClearedBeforeHandedOver) c->PrepareModelMesh();
        ASSERT_TRUE(c->ModelMeshPending());
        switch (way) {
        case Way::ClearedBeforeHandedOver:
        case Way::ClearedWhileQueued:
        case Way::ClearedWhileBuilding:
            c->ClearRunTimeVoxel();
            break;
        case Way::BoxNodeDestroyed: {
            Node* box = w->run.scene().CreateNode("boxs");
            c->AdjustPos({}, nullptr, box);
            w->run.scene().Destroy(box);
            w->run.Frame(0.016f);
            break;
        }
        case Way::RunEnds:
            w.reset(); // the controller, the pool and the queue go with a build running or queued
            continue;
        }
        release.set_value();
        w->Settle();
        EXPECT_FALSE(c->ModelMeshPending());
        EXPECT_TRUE(c->runTimeTransParent.empty());
        EXPECT_EQ(c->runTimeVoxel, nullptr);
        EXPECT_EQ(w->run.scene().Find("RunTimeVoxel"), nullptr);

        c = w->Load(next);
        c->ShowTransparentVoxel(true);
        EXPECT_EQ(ModelVertices(*c), VoxelHelper::CountVisibleFaces(c->allBlocks) * 4);
    }
}

TEST(ModelMeshWorker, AReopenedModelReusesTheMeshMemoryAndALargeOneLetsItGo) {
    WorkerRun w(1);
    const std::vector<uint8_t> small = ShippedModel("小房子");
    VoxelController* c = w.Load(small);
    c->FinishModelMesh();
    const void* modelVertices = MeshOf(c->runTimeTransParent[0]).vertices.data();
    const void* faceVertices = c->GetPaintedChunk(0)->mesh->vertices.data();
    const void* faceColours = c->GetPaintedChunk(0)->colors->data();
    c->ClearRunTimeVoxel();
    EXPECT_GT(c->KeptMeshBytes(), 0u);

    c = w.Load(small);
    c->FinishModelMesh();
    EXPECT_EQ(MeshOf(c->runTimeTransParent[0]).vertices.data(), modelVertices);
    EXPECT_EQ(c->GetPaintedChunk(0)->mesh->vertices.data(), faceVertices);
    EXPECT_EQ(c->GetPaintedChunk(0)->colors->data(), faceColours);
    EXPECT_EQ(c->KeptMeshBytes(), 0u) << "all of it went into the new meshes";
    c->ClearRunTimeVoxel();

    // 162,000 faces: over 20 MiB of 3D mesh, which a closed model does not keep.
    c = w.Load(Lattice(60));
    c->FinishModelMesh();
    c->ClearRunTimeVoxel();
    EXPECT_LT(c->KeptMeshBytes(), size_t(1) << 20);
}

} // namespace
