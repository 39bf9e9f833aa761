/*
 * Runs VoxelController through a model's whole life: copying materials, parsing model bytes,
 * building nodes and meshes, editing cells, clearing and loading again. A successful ParseExternal
 * fills allBlocks, hangs sub-mesh nodes under runTimeVoxel and builds the painting face, whose
 * chunks sit in paintingChunkDict. Cell edits change a chunk's arrays, and the mesh sees them only
 * after the matching Submit call. A refused load must leave the earlier model standing, while a
 * clear drops nodes and chunks but keeps the grid. Tests that destroy nodes run one frame before
 * they look at the scene.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "tests/voxel/VoxelModelFixture.h"

using engine::Color;
using engine::Node;
using engine::Vec2;
using engine::Vec3;

namespace {

// Dereferences the renderer without a check, so the node must carry a MeshRenderer with a mesh.
// The reference does not keep the mesh alive; use it only while something else holds the mesh.
engine::Mesh& MeshOf(Node* n) {
    return *n->GetComponent<engine::MeshRenderer>()->sharedMesh;
}

// The node is switched off before the component is added, so Awake waits until both base materials
// are in place. Adding the component to an active node would run Init without them.
TEST_F(VoxelRunTest, InitCopiesTheMaterialsAndSetsClipY) {
    Node* n = run.scene().CreateNode("holder");
    n->SetActive(false);
    auto* c = n->AddComponent<VoxelController>();
    c->voxelMat = std::make_shared<engine::Material>("Paint");
    c->voxelTransparentMat = std::make_shared<engine::Material>("Model");
    n->SetActive(true); // Awake adopts it and runs Init
    ASSERT_EQ(VoxelController::InstanceNotAutoCreate(), c);
    ASSERT_TRUE(c->runtimePaintedVoxelMat && c->runtimeTransparentVoxelMat);
    EXPECT_NE(c->runtimePaintedVoxelMat, c->voxelMat);
    EXPECT_EQ(c->runtimePaintedVoxelMat->shader(), "Paint");
    // The -1 is the value given back when the property is absent, so a copy that was never set
    // cannot pass as 256 or, on the next line, as 0.
    EXPECT_EQ(c->runtimePaintedVoxelMat->GetFloat("_ClipY", -1), 256.0f);
    EXPECT_EQ(c->runtimeTransparentVoxelMat->GetFloat("_ClipY", -1), 0.0f);
    // The clip height belongs to the copies alone. Writing it to the base would leak into whatever
    // else draws with that shared material.
    EXPECT_FALSE(c->voxelMat->HasFloat("_ClipY"));
    EXPECT_FALSE(c->voxelTransparentMat->HasFloat("_ClipY"));
}

// Without base materials the copies are plain materials of the shader name, and the painting face
// (which such a material draws without numbers or hidden cells) says so with an error line.
TEST(VoxelControllerMaterials, MissingBaseMaterialsFallBackToPlainOnesOfTheShaderName) {
    // Errors and warnings are exact line counts: a missing voxelMat costs one error, a missing
    // voxelTransparentMat one warning. So {false, true, 1, 0} lacks only the painting material and
    // expects one error and no warning.
    struct Case {
        bool paintingMat, modelMat;
        size_t errors, warnings;
    };
    for (Case k : {Case{false, false, 1, 1}, Case{false, true, 1, 0}, Case{true, false, 0, 1}}) {
        engine::Engine run; // a fresh run each, as the controller is a singleton of its run
        engine::LogCapture log;
        Node* n = run.scene().CreateNode("holder");
        n->SetActive(false);
        auto* c = n->AddComponent<VoxelController>();
        if (k.paintingMat) c->voxelMat = std::make_shared<engine::Material>("Paint");
        if (k.modelMat) c->voxelTransparentMat = std::make_shared<engine::Material>("Model");
        n->SetActive(true);
        ASSERT_TRUE(c->runtimePaintedVoxelMat && c->runtimeTransparentVoxelMat);
        // Both fallbacks use the same shader name but must stay two objects, because one holds
        // _ClipY 256 and the other 0; a shared one would keep only the last value written.
        EXPECT_NE(c->runtimePaintedVoxelMat, c->runtimeTransparentVoxelMat);
        EXPECT_EQ(c->runtimePaintedVoxelMat->shader(), k.paintingMat ? "Paint" : "Game/CustomVoxel");
        EXPECT_EQ(c->runtimeTransparentVoxelMat->shader(), k.modelMat ? "Model" : "Game/CustomVoxel");
        EXPECT_EQ(c->runtimePaintedVoxelMat->GetFloat("_ClipY", -1), 256.0f);
        EXPECT_EQ(c->runtimeTransparentVoxelMat->GetFloat("_ClipY", -1), 0.0f);
        auto errors = log.Texts(engine::LogLevel::Error);
        auto warnings = log.Texts(engine::LogLevel::Warning);
        ASSERT_EQ(errors.size(), k.errors);
        ASSERT_EQ(warnings.size(), k.warnings);
        // The first line is read only where one is expected; with a count of 0 the list is empty
        // and errors[0] would be out of range.
        if (k.errors) {
            EXPECT_NE(errors[0].find("no base material for the painting face (voxelMat)"), std::string::npos);
        }
        if (k.warnings) {
            EXPECT_NE(warnings[0].find("(voxelTransparentMat)"), std::string::npos);
        }
        // The fallback copies are what the meshes draw with.
        auto bytes = ModelFile(2, 2, 1, FilledFront(2, 2));
        ASSERT_TRUE(c->ParseExternal(&bytes));
        EXPECT_EQ(c->GetPaintedChunk(0)->go->GetComponent<engine::MeshRenderer>()->sharedMaterial(),
                  c->runtimePaintedVoxelMat);
        EXPECT_EQ(c->runTimeTransParent[0]->GetComponent<engine::MeshRenderer>()->sharedMaterial(),
                  c->runtimeTransparentVoxelMat);
    }
}

// A model made to show as many faces as it can is refused before any mesh memory is asked for; a
// model just past the budget stands in for it here, as building it would still succeed.
TEST_F(VoxelRunTest, ModelPastTheFaceBudgetIsRefusedAndTheLastModelStays) {
    VoxelController* c = Load(ModelFile(2, 2, 2, {{0, 0, 0, 1}}));
    // The root and grid are kept as pointers, so a rebuild of an identical first model would fail
    // the test too; the refusal has to come before anything is replaced.
    Node* firstRoot = c->runTimeVoxel;
    VoxelGridPtr firstGrid = c->allBlocks;
    std::vector<GameBlock> lattice; // 56^3 separate blocks: 1,053,696 faces
    // Steps of 2 leave a gap around each block, so all six faces show. 56 per side is the smallest
    // such cube past the budget: 55 * 55 * 55 * 6 is 998,250 faces, still under 1,000,000.
    for (int y = 0; y < 112; y += 2)
        for (int x = 0; x < 112; x += 2)
            for (int z = 0; z < 112; z += 2)
                lattice.push_back({x, y, z, 3});
    auto bytes = ModelFile(112, 112, 112, lattice);
    std::string error;
    EXPECT_FALSE(c->ParseExternal(&bytes, &error));
    EXPECT_EQ(error, "the model shows 1053696 faces, more than the 1000000 the game builds");
    EXPECT_EQ(c->runTimeVoxel, firstRoot);
    EXPECT_EQ(c->allBlocks, firstGrid);
    EXPECT_EQ(run.scene().roots().size(), 3u) << "the controller's node and the first model's two roots";
}

TEST_F(VoxelRunTest, ModelAndPaintingFaceArePlacedOnWholeCellCentres) {
    VoxelController* c = Load(ModelFile(10, 6, 4, {{0, 0, 0, 1}, {9, 5, 3, 2}}));
    EXPECT_EQ(c->boxCenterPos, Vec3(5, 3, 2));
    ASSERT_TRUE(c->runTimeVoxel && c->runTimePaintingFaceVoxel);
    EXPECT_EQ(c->runTimeVoxel->name(), "RunTimeVoxel");
    EXPECT_EQ(c->runTimePaintingFaceVoxel->name(), "RunTimePaintingFaceVoxel");
    Node* box = run.scene().CreateNode("boxs");
    // The box is moved far from the origin so that a position set in world space instead of the
    // box's frame would show up as an error of 100 on x.
    box->SetLocalPosition(Vec3(100, 0, 0));
    c->AdjustPos(Vec3(1, 2, 3), nullptr, box);
    EXPECT_EQ(c->runTimeVoxel->parent(), box);
    EXPECT_EQ(c->runTimeVoxel->localPosition(), Vec3(4.5f, 2.5f, 2));
    EXPECT_EQ(c->runTimePaintingFaceVoxel->parent(), box);
    EXPECT_EQ(c->runTimePaintingFaceVoxel->localPosition(), Vec3(-0.5f, -0.5f, 0));
    ASSERT_EQ(c->runTimeTransParent.size(), 1u);
    EXPECT_EQ(c->runTimeTransParent[0]->localPosition(), Vec3(-5, -3, -2));
    // The block at grid (9, 5, 3) spans 8.5..9.5 on x in the box node's frame.
    Node* sub = c->runTimeTransParent[0];
    // The lowest corner of the mesh belongs to the block at grid (0, 0, 0). Taking it through
    // world space and back into the box checks the root and sub-mesh offsets together.
    Vec3 lo = MeshOf(sub).bounds.Min();
    Vec3 inBox = box->InverseTransformPoint(sub->TransformPoint(lo));
    EXPECT_EQ(inBox, Vec3(-0.5f, -0.5f, 0));
}

// 15 * 15 * 15 = 3375 blocks of 24 vertices make 81,000 vertices. The first sub-mesh takes 65,016
// of them, which is 2709 whole blocks, and the other 15,984 go to the second.
TEST_F(VoxelRunTest, LargeModelSplitsIntoNamedSubMeshNodesWithTheModelMaterial) {
    std::vector<GameBlock> blocks; // separated blocks: six faces each
    for (int y = 0; y < 30; y += 2)
        for (int x = 0; x < 30; x += 2)
            for (int z = 0; z < 30; z += 2)
                blocks.push_back({x, y, z, 3});
    VoxelController* c = Load(ModelFile(30, 30, 30, blocks));
    ASSERT_EQ(c->runTimeTransParent.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        Node* n = c->runTimeTransParent[i];
        EXPECT_EQ(n->name(), std::to_string(i));
        EXPECT_EQ(n->parent(), c->runTimeVoxel);
        auto* r = n->GetComponent<engine::MeshRenderer>();
        EXPECT_EQ(r->sharedMaterial(), c->runtimeTransparentVoxelMat);
        EXPECT_EQ(r->sharedMesh->normals.size(), r->sharedMesh->vertices.size());
    }
    EXPECT_EQ(MeshOf(c->runTimeTransParent[0]).vertices.size(), 65016u);
    // The second node is the one checked, as a switch that reached only the first sub-mesh would
    // otherwise go unnoticed.
    c->ShowTransparentVoxel(false);
    EXPECT_FALSE(c->runTimeTransParent[1]->activeSelf());
    c->ShowTransparentVoxel(true);
    EXPECT_TRUE(c->runTimeTransParent[1]->activeSelf());
}

// Column (1, 1) holds blocks at z 7 and z 3; the smaller z wins, though it comes second in the
// file. The painting grid is one layer deep and points at the same records as allBlocks, so the
// pointers are compared, not the contents. File colour 10 is stored as colorIndex 9.
TEST_F(VoxelRunTest, PaintingCellIsTheFrontmostBlockRecordOfItsColumn) {
    VoxelController* c = Load(ModelFile(3, 2, 9, {{1, 1, 7, 20}, {1, 1, 3, 10}, {0, 0, 8, 4}}));
    ASSERT_TRUE(c->paintingBlocks);
    EXPECT_EQ(c->paintingBlocks->sizeZ(), 1);
    EXPECT_EQ(c->GetPaintedBlock({1, 1, 0}), c->allBlocks->Get(1, 1, 3));
    EXPECT_EQ(c->GetPaintedBlock({1, 1, 0})->colorIndex, 9);
    EXPECT_EQ(c->GetPaintedBlock({0, 0, 0}), c->allBlocks->Get(0, 0, 8));
    EXPECT_EQ(c->GetPaintedBlock({2, 1, 0}), nullptr);
    // Three blocks but two occupied columns, so two cells.
    EXPECT_EQ(c->paintingBlocks->Count(), 2u);
}

// 60 * 50 = 3000 cells fill two chunks exactly, 1500 cells of 4 vertices each, and a third, empty
// chunk is still made. Code that walks the chunks has to accept one without vertices.
TEST_F(VoxelRunTest, PaintingFaceSplitsEveryFifteenHundredCells) {
    VoxelController* c = Load(ModelFile(60, 50, 2, FilledFront(60, 50)));
    ASSERT_EQ(c->paintingChunkDict.size(), 3u);
    EXPECT_EQ(c->GetPaintedChunk(0)->mesh->vertices.size(), 6000u);
    EXPECT_EQ(c->GetPaintedChunk(1)->mesh->vertices.size(), 6000u);
    EXPECT_TRUE(c->GetPaintedChunk(2)->mesh->vertices.empty());
    EXPECT_EQ(c->GetPaintedChunk(3), nullptr);
    // Cell 1500 in grid order (y outer) opens the second sub-mesh.
    VoxelBlock* b = c->GetPaintedBlock({0, 25, 0});
    EXPECT_EQ(b->subMeshIndex, 1);
    EXPECT_EQ(b->vertBeginIndex, 0);
    VoxelBlock* last = c->GetPaintedBlock({59, 24, 0});
    EXPECT_EQ(last->subMeshIndex, 0);
    // Cell (59, 24) is number 24 * 60 + 59 = 1499, the last of its chunk, so its vertices begin at
    // 1499 * 4 = 5996. Indices start again from 0 in the next chunk.
    EXPECT_EQ(last->vertBeginIndex, 5996);
    EXPECT_EQ(c->GetPaintedChunk(1)->mesh->vertices[0], Vec3(0, 25, 0));
    EXPECT_TRUE(c->GetPaintedChunk(0)->mesh->frequentlyUpdated());
    EXPECT_EQ(c->GetPaintedChunk(0)->go->GetComponent<engine::MeshRenderer>()->sharedMaterial(),
              c->runtimePaintedVoxelMat);
}

// uv2 (0, 0) marks a hidden cell, and the mesh must hold it from the start, before any submit.
// Each cell owns four vertices in a row, so the second cell's colour begins at index 4; its file
// colour 9 reads palette entry 8.
TEST_F(VoxelRunTest, PaintingCellsStartHiddenUnnumberedInTheirPaletteColour) {
    VoxelController* c = Load(ModelFile(2, 1, 1, {{0, 0, 0, 5}, {1, 0, 0, 9}}));
    PaintedChunk* chunk = c->GetPaintedChunk(0);
    ASSERT_TRUE(chunk && chunk->colors && chunk->uv && chunk->uv2);
    EXPECT_EQ(chunk->mesh->vertices,
              (std::vector<Vec3>{
                  {0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 0, 0}}));
    EXPECT_EQ(*chunk->uv2, std::vector<Vec2>(8, Vec2{0, 0}));
    EXPECT_EQ(chunk->mesh->uv2, std::vector<Vec2>(8, Vec2{0, 0}));
    Color second = (*c->custom_palette)[8];
    EXPECT_EQ((*chunk->colors)[4], second);
    EXPECT_EQ(second, Color(8 / 255.0f, 247 / 255.0f, 7 / 255.0f, 1));
}

// Cell (1, 2) is number 2 * 3 + 1 = 7, so its four vertices begin at 28. The mesh version tells
// whether a submit took place, and each submit sends one stream: the uv2 submit must not carry
// colours.
TEST_F(VoxelRunTest, CellEditsStayInTheArraysUntilSubmitted) {
    VoxelController* c = Load(ModelFile(3, 3, 1, FilledFront(3, 3, 12)));
    PaintedChunk* chunk = c->GetPaintedChunk(0);
    VoxelBlock* b = c->GetPaintedBlock({1, 2, 0});
    uint64_t version = chunk->mesh->version();

    c->ShowBlock({1, 2, 0}, true);
    EXPECT_EQ((*chunk->uv2)[b->vertBeginIndex + 3], Vec2(1, 0));
    EXPECT_EQ(chunk->mesh->uv2[b->vertBeginIndex], Vec2(0, 0));
    EXPECT_EQ(chunk->mesh->version(), version);
    c->SubmitPaintedChunkUV2();
    EXPECT_EQ(chunk->mesh->uv2[b->vertBeginIndex], Vec2(1, 0));
    EXPECT_EQ(chunk->mesh->uv2[0], Vec2(0, 0));
    EXPECT_GT(chunk->mesh->version(), version);

    engine::Color32 palette = (*c->custom_palette)[11].ToColor32();
    // Painting writes the cell's palette colour with alpha 0, and that alpha is what marks a cell
    // as painted. A recolour replaces only r, g and b, so the mark survives even when the given
    // colour has alpha 1; painting again brings the palette colour back.
    c->PaintedBlock({1, 2, 0});
    EXPECT_EQ((*chunk->colors)[b->vertBeginIndex], (engine::Color32{palette.r, palette.g, palette.b, 0}));
    c->ChangeBlockColor({1, 2, 0}, Color(0.1f, 0.2f, 0.3f, 1));
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ((*chunk->colors)[b->vertBeginIndex + v], Color(0.1f, 0.2f, 0.3f, 0).ToColor32());
    c->PaintedBlock({1, 2, 0});
    EXPECT_EQ((*chunk->colors)[b->vertBeginIndex + 2], (engine::Color32{palette.r, palette.g, palette.b, 0}));
    // An unpainted cell keeps its palette alpha through a recolour.
    c->ChangeBlockColor({0, 0, 0}, Color(0.5f, 0.5f, 0.5f, 0.25f));
    EXPECT_EQ((*chunk->colors)[0], Color(0.5f, 0.5f, 0.5f, 1).ToColor32());
    // The chunk's array has had alpha 0 since the first painting, yet the mesh still shows 255,
    // because no colour submit has run.
    EXPECT_EQ(chunk->mesh->colors[b->vertBeginIndex].a, 255);
    c->SubmitPaintedChunkColors();
    EXPECT_EQ(chunk->mesh->colors[b->vertBeginIndex].a, 0);
}

// The atlas has 8 by 8 numbers, each 0.125 wide: u is number % 8 and v is number / 8, in those
// steps. 0, 9 and 63 lie on the diagonal, so only 64 tells the axes apart: column 0, row 8 gives
// (0, 1). It logs an error, but its corners are written all the same.
TEST_F(VoxelRunTest, NumberCornersInTheAtlas) {
    engine::LogCapture log;
    // The corner order is kept between calls, as CalculateFaceUVByNumber takes no face. Set it
    // before working out numbers, or the order of the last face used applies.
    VoxelHelper::Change_AO_CONNER(FaceType::Front);
    struct Case {
        int number;
        Vec2 v0, v1, v2, v3;
        bool error;
    };
    const Case cases[] = {
        {0, {0, 0}, {0, 0.125f}, {0.125f, 0.125f}, {0.125f, 0}, false},
        {9, {0.125f, 0.125f}, {0.125f, 0.25f}, {0.25f, 0.25f}, {0.25f, 0.125f}, false},
        {63, {0.875f, 0.875f}, {0.875f, 1}, {1, 1}, {1, 0.875f}, false},
        {64, {0, 1}, {0, 1.125f}, {0.125f, 1.125f}, {0.125f, 1}, true},
    };
    for (const Case& k : cases) {
        log.Clear();
        std::vector<Vec2> uvs(8);
        // Writing starts at index 4 of 8, so the check on uvs[0] catches a write outside the
        // cell's own four vertices.
        VoxelHelper::CalculateFaceUVByNumber(k.number, 4, uvs);
        EXPECT_EQ(uvs[4], k.v0) << k.number;
        EXPECT_EQ(uvs[5], k.v1) << k.number;
        EXPECT_EQ(uvs[6], k.v2) << k.number;
        EXPECT_EQ(uvs[7], k.v3) << k.number;
        EXPECT_EQ(uvs[0], Vec2(0, 0));
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, "CalculateFaceUVByNumber is out of size"), k.error);
    }
    // The reversed order of Left, Bottom and Back puts (u, v) on vertex 3.
    VoxelHelper::Change_AO_CONNER(FaceType::Back);
    std::vector<Vec2> uvs(4);
    VoxelHelper::CalculateFaceUVByNumber(9, 0, uvs);
    EXPECT_EQ(uvs[3], Vec2(0.125f, 0.125f));
    EXPECT_EQ(uvs[1], Vec2(0.25f, 0.25f));
}

// The two models hold different blocks, (0, 0, 0) and (1, 1, 1), so finding a block at (0, 0, 0)
// afterwards proves the grid is still that of the first model and not a half-read second one.
TEST_F(VoxelRunTest, FailedParseBuildsNothing) {
    VoxelController* c = Load(ModelFile(2, 2, 2, {{0, 0, 0, 1}}));
    Node* firstRoot = c->runTimeVoxel;
    auto broken = ModelFile(2, 2, 2, {{1, 1, 1, 1}});
    broken.resize(broken.size() - 100);
    std::string error;
    EXPECT_FALSE(c->ParseExternal(&broken, &error));
    EXPECT_NE(error.find("end of data"), std::string::npos);
    EXPECT_EQ(c->runTimeVoxel, firstRoot);
    EXPECT_NE(c->allBlocks->Get(0, 0, 0), nullptr);
}

// The clear leaves the block grid in place, and a null byte pointer means building from it again.
// The single block gives 6 faces * 4 = 24 vertices, and the painting face comes back as well.
TEST_F(VoxelRunTest, LoadWithoutBytesRebuildsThePreviousModel) {
    VoxelController* c = Load(ModelFile(2, 2, 2, {{0, 1, 0, 1}}));
    c->ClearRunTimeVoxel();
    EXPECT_TRUE(c->ParseExternal(nullptr));
    ASSERT_TRUE(c->runTimeVoxel);
    EXPECT_EQ(MeshOf(c->runTimeTransParent[0]).vertices.size(), 24u);
    EXPECT_EQ(c->paintingChunkDict.size(), 1u);
}

TEST_F(VoxelRunTest, ClearingRemovesTheModelAndIsHarmlessTwice) {
    VoxelController* c = Load(ModelFile(2, 2, 2, {{0, 0, 0, 1}}));
    // This pointer is read again after the clear and a frame, so the test relies on the painting
    // root outliving the clear; only its children go.
    Node* paintingRoot = c->runTimePaintingFaceVoxel;
    c->ClearRunTimeVoxel();
    c->ClearRunTimeVoxel();
    run.Frame(0.016f);
    EXPECT_EQ(c->runTimeVoxel, nullptr);
    EXPECT_TRUE(c->runTimeTransParent.empty());
    EXPECT_TRUE(c->paintingChunkDict.empty());
    EXPECT_EQ(run.scene().Find("RunTimeVoxel"), nullptr);
    EXPECT_EQ(paintingRoot->ChildCount(), 0u);
    c->ShowTransparentVoxel(true);
    EXPECT_TRUE(c->runTimeTransParent.empty());
    EXPECT_EQ(run.scene().Find("RunTimeVoxel"), nullptr) << "showing no model makes none";
}

#if !defined(__SANITIZE_ADDRESS__)
// A machine short of memory turns a load into a failure with a reason, never an escaping bad_alloc.
// The child process gets an address-space limit a little above what it uses, too small for the mesh
// of a model under the face budget. (AddressSanitizer reserves its shadow memory up front, so the
// limit cannot be set there.)
TEST_F(VoxelRunTest, RunningOutOfMemoryWhileBuildingIsALoadFailure) {
    std::vector<GameBlock> lattice; // 54^3 separate blocks: 944,784 faces, about 160 MB of mesh lists
    for (int y = 0; y < 108; y += 2)
        for (int x = 0; x < 108; x += 2)
            for (int z = 0; z < 108; z += 2)
                lattice.push_back({x, y, z, 3});
    auto bytes = ModelFile(108, 108, 108, lattice);
    // Bytes and controller are made before the death test, so the load itself has to run short: it
    // gets 64 MB on top of current use and needs about 160 MB. The limit and the exit happen in
    // the child process and do not touch the other tests. Exit code 0 stands for a failed load
    // with the expected message and no half-built nodes left.
    VoxelController* c = Controller();
    EXPECT_EXIT(
        {
            long pages = 0;
            std::ifstream("/proc/self/statm") >> pages;
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(64) << 20);
            setrlimit(RLIMIT_AS, &limit);
            std::string error;
            bool loaded = c->ParseExternal(&bytes, &error);
            bool sound = !loaded && error == "out of memory while building the model" && !c->runTimeVoxel &&
                         c->runTimeTransParent.empty();
            std::_Exit(sound ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif

// After a clear the grid stays but its chunks are gone: cell edits must not reach the old meshes.
TEST_F(VoxelRunTest, CellEditsAfterAClearReachNoMesh) {
    VoxelController* c = Load(ModelFile(2, 2, 1, FilledFront(2, 2)));
    // Holding the mesh keeps it alive past the clear, so a late write into it can be seen.
    std::shared_ptr<engine::Mesh> old = c->GetPaintedChunk(0)->mesh;
    c->ClearRunTimeVoxel();
    // The state is recorded after the clear, so whatever the clear does to the mesh is not counted
    // as an edit.
    uint64_t version = old->version();
    std::vector<Vec2> uv2 = old->uv2;
    std::vector<engine::Color32> colors = old->colors;
    // The cell is still found, so the edits below get past the lookup and have to stop at the
    // missing chunk.
    ASSERT_NE(c->GetPaintedBlock({0, 0, 0}), nullptr);
    c->ShowBlock({0, 0, 0}, true);
    c->PaintedBlock({1, 1, 0});
    c->ChangeBlockColor({1, 0, 0}, Color(1, 0, 0, 1));
    c->SubmitPaintedChunkUV2();
    c->SubmitPaintedChunkColors();
    EXPECT_EQ(old->version(), version);
    EXPECT_EQ(old->uv2, uv2);
    EXPECT_EQ(old->colors, colors);
    EXPECT_TRUE(c->paintingChunkDict.empty());
}

TEST_F(VoxelRunTest, GeneratingWithoutAModelLogsAndBuildsNothing) {
    engine::LogCapture log;
    VoxelController* c = Controller();
    c->GeneratePaintingFaceVoxel();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "runTimeVoxel没有创建"));
    EXPECT_TRUE(c->paintingChunkDict.empty());
    EXPECT_EQ(c->GetPaintedBlock({0, 0, 0}), nullptr);
    // Cell edits without a model find no cell: nothing is made and nothing more is logged.
    size_t roots = run.scene().roots().size(), lines = log.Lines().size();
    c->PaintedBlock({0, 0, 0});
    c->ChangeBlockColor({0, 0, 0}, Color());
    c->ShowBlock({0, 0, 0}, true);
    EXPECT_EQ(log.Lines().size(), lines);
    EXPECT_TRUE(c->paintingChunkDict.empty());
    EXPECT_EQ(c->paintingBlocks, nullptr);
    EXPECT_EQ(run.scene().roots().size(), roots);
}

} // namespace

namespace {

// The colouring game may destroy its box node, and with it the model hung under it, without
// asking the controller first; the controller must not touch those nodes afterwards.
TEST_F(VoxelRunTest, RootsDestroyedByOthersAreForgotten) {
    VoxelController* c = Load(ModelFile(3, 3, 3, FilledFront(3, 3)));
    Node* box = run.scene().CreateNode("boxs");
    // AdjustPos hangs both roots under the box, so destroying the box takes the model and the
    // painting face with it. After the frame the controller must report null for them, and showing
    // or clearing must cope with that.
    c->AdjustPos(Vec3(), nullptr, box);
    run.scene().Destroy(box);
    run.Frame(0.016f);
    EXPECT_EQ(c->runTimeVoxel, nullptr);
    EXPECT_EQ(c->runTimePaintingFaceVoxel, nullptr);
    EXPECT_TRUE(c->runTimeTransParent.empty());
    c->ShowTransparentVoxel(true);
    c->ClearRunTimeVoxel();
    run.Frame(0.016f);
    EXPECT_TRUE(c->paintingChunkDict.empty());
    // The next load builds afresh.
    auto bytes = ModelFile(2, 2, 2, {{0, 0, 0, 1}});
    EXPECT_TRUE(c->ParseExternal(&bytes));
    EXPECT_NE(c->runTimeVoxel, nullptr);
}

} // namespace
