// The painting face's chunks hand their meshes only what the cell edits touched: the stream (colours
// for painting and recolouring, uv2 for showing) and the span of vertices, in the chunk of the cell.
#include <gtest/gtest.h>

#include "tests/voxel/VoxelModelFixture.h"

using engine::Color;
using engine::MeshRange;
using engine::MeshStream;
using engine::Vec2;

namespace {

// A 60 x 50 front: chunks 0 and 1 of 1500 cells each, and an empty chunk 2.
class PaintedChunkTest : public VoxelRunTest {
protected:
    void SetUp() override { c = Load(ModelFile(60, 50, 2, FilledFront(60, 50, 12))); }
    size_t First(VoxelPos p) { return size_t(c->GetPaintedBlock(p)->vertBeginIndex); }
    std::vector<uint64_t> Versions() {
        std::vector<uint64_t> v;
        for (auto& [i, chunk] : c->paintingChunkDict)
            v.push_back(chunk->mesh->version());
        return v;
    }
    // The streams of chunk `i` changed since `version`, other than `stream`, must be none.
    void ExpectOnly(int i, uint64_t version, MeshStream stream) {
        for (int s = 0; s < engine::kMeshStreamCount; ++s) {
            if (MeshStream(s) == stream) continue;
            EXPECT_TRUE(c->GetPaintedChunk(i)->mesh->ChangedSince(version, MeshStream(s)).empty())
                << "chunk " << i << " stream " << s;
        }
    }
    VoxelController* c = nullptr;
};

TEST_F(PaintedChunkTest, PaintingAndRecolouringSubmitOnlyTheirCellsColours) {
    const VoxelPos painted{10, 30, 0}, recoloured{20, 31, 0}; // both in chunk 1
    std::vector<uint64_t> before = Versions();
    c->PaintedBlock(painted);
    c->ChangeBlockColor(recoloured, Color(0.1f, 0.2f, 0.3f, 1));
    c->SubmitPaintedChunkColors();

    std::vector<uint64_t> after = Versions();
    EXPECT_EQ(after[0], before[0]) << "a chunk without edits was submitted";
    EXPECT_EQ(after[2], before[2]);
    PaintedChunk* chunk = c->GetPaintedChunk(1);
    EXPECT_EQ(chunk->mesh->ChangedSince(before[1], MeshStream::Colors),
              (MeshRange{First(painted), First(recoloured) + 4 - First(painted)}));
    ExpectOnly(1, before[1], MeshStream::Colors);
    EXPECT_EQ(chunk->mesh->colors, *chunk->colors);
    EXPECT_EQ(chunk->mesh->colors[First(painted)].a, 0);
    EXPECT_EQ(chunk->mesh->colors[First(recoloured) + 3], Color(0.1f, 0.2f, 0.3f, 1).ToColor32());

    // Nothing edited since: nothing submitted.
    c->SubmitPaintedChunkColors();
    EXPECT_EQ(Versions(), after);
    // The next edit starts a new span.
    c->ChangeBlockColor({0, 0, 0}, Color(1, 0, 0, 1));
    c->SubmitPaintedChunkColors();
    EXPECT_EQ(c->GetPaintedChunk(0)->mesh->ChangedSince(after[0], MeshStream::Colors), (MeshRange{0, 4}));
}

TEST_F(PaintedChunkTest, ShowingCellsSubmitsOnlyTheirVisibilityInEachChunk) {
    const VoxelPos a{5, 2, 0}, b{59, 49, 0}; // chunk 0 and chunk 1
    std::vector<uint64_t> before = Versions();
    c->ShowMultiBlocks({a, b}, true);
    c->ShowBlock({3, 3, 0}, false); // hiding is an edit as well
    c->SubmitPaintedChunkUV2();
    for (auto [i, p] : {std::pair{0, a}, std::pair{1, b}}) {
        PaintedChunk* chunk = c->GetPaintedChunk(i);
        EXPECT_EQ(chunk->mesh->uv2[First(p) + 2], Vec2(1, 0));
        EXPECT_EQ(chunk->mesh->uv2, *chunk->uv2);
        ExpectOnly(i, before[size_t(i)], MeshStream::Uv2);
    }
    EXPECT_EQ(c->GetPaintedChunk(1)->mesh->ChangedSince(before[1], MeshStream::Uv2),
              (MeshRange{First(b), 4}));
    EXPECT_EQ(c->GetPaintedChunk(0)->mesh->ChangedSince(before[0], MeshStream::Uv2),
              (MeshRange{First(a), First({3, 3, 0}) + 4 - First(a)}));
    EXPECT_EQ(Versions()[2], before[2]);
}

TEST_F(PaintedChunkTest, RecolouringTheWholeFaceLeavesMeshesEqualToTheirArrays) {
    c->PaintedBlock({7, 7, 0});
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x)
            c->ChangeBlockColor({x, y, 0}, Color(x / 60.0f, y / 50.0f, 0.5f, 1));
    c->SubmitPaintedChunkColors();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(c->GetPaintedChunk(i)->mesh->colors, *c->GetPaintedChunk(i)->colors) << "chunk " << i;
    EXPECT_EQ(c->GetPaintedChunk(0)->mesh->colors[First({7, 7, 0})],
              Color(7 / 60.0f, 7 / 50.0f, 0.5f, 0).ToColor32())
        << "a painted cell keeps alpha 0 through a recolour";
    EXPECT_EQ(c->GetPaintedChunk(1)->mesh->colors[First({1, 40, 0})].a, 255);
}

TEST_F(PaintedChunkTest, EditsFollowTheChunksThatExistNow) {
    // A chunk taken away behind the controller's back: its cells are skipped, the others still edit.
    c->paintingChunkDict.erase(1);
    c->ChangeBlockColor({20, 31, 0}, Color(1, 0, 0, 1));
    c->ChangeBlockColor({1, 1, 0}, Color(1, 0, 0, 1));
    EXPECT_EQ((*c->GetPaintedChunk(0)->colors)[First({1, 1, 0})], Color(1, 0, 0, 1));

    // Cleared, then another model: cells are looked up in the new face.
    c->ClearRunTimeVoxel();
    c->PaintedBlock({1, 1, 0});
    c->ShowBlock({1, 1, 0}, true);
    EXPECT_TRUE(c->paintingChunkDict.empty());
    c = Load(ModelFile(4, 3, 1, {{3, 2, 0, 9}, {0, 0, 0, 4}}));
    c->ChangeBlockColor({3, 2, 0}, Color(0, 1, 0, 1));
    c->ChangeBlockColor({2, 2, 0}, Color(0, 0, 1, 1));   // an empty cell
    c->ChangeBlockColor({59, 49, 0}, Color(0, 0, 1, 1)); // a cell of the old face only
    c->SubmitPaintedChunkColors();
    PaintedChunk* chunk = c->GetPaintedChunk(0);
    ASSERT_EQ(chunk->mesh->colors.size(), 8u);
    EXPECT_EQ(chunk->mesh->colors[First({3, 2, 0})], Color(0, 1, 0, 1));
    EXPECT_EQ(chunk->mesh->colors[First({0, 0, 0})], (*c->custom_palette)[3]);
}

TEST(PaintedChunkSubmitTest, MarkedSpansAndReplacedArraysReachTheMesh) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->colors.assign(8, engine::Color32{255, 255, 255, 255});
    mesh->uv2.assign(8, Vec2{});
    mesh->uv.assign(8, Vec2{});
    auto chunk = PaintedChunk::Create(nullptr, mesh, mesh->colors, mesh->uv2);

    // The numbers are the mesh's own array, held once: a submit sends it whole.
    ASSERT_EQ(chunk->uv, &mesh->uv);
    (*chunk->uv)[5] = Vec2{0.25f, 0.5f};
    uint64_t numbered = mesh->version();
    chunk->SubmitUV();
    EXPECT_EQ(mesh->uv[5], (Vec2{0.25f, 0.5f}));
    EXPECT_TRUE(mesh->ChangedSince(numbered, MeshStream::Uv).all());

    // An unmarked edit waits; marking it all sends it.
    (*chunk->colors)[6] = engine::Color32{0, 0, 0, 255};
    chunk->SubmitCol();
    EXPECT_EQ(mesh->colors[6], Color(1, 1, 1, 1));
    uint64_t version = mesh->version();
    chunk->MarkAllColors();
    chunk->SubmitCol();
    EXPECT_EQ(mesh->colors[6], Color(0, 0, 0, 1));
    EXPECT_TRUE(mesh->ChangedSince(version, MeshStream::Colors) == (MeshRange{0, 8}));

    // An array of another length replaces the mesh's whole.
    version = mesh->version();
    chunk->uv2 = std::vector<Vec2>(4, Vec2{1, 0});
    chunk->SubmitUV2();
    EXPECT_EQ(mesh->uv2, std::vector<Vec2>(4, Vec2{1, 0}));
    EXPECT_TRUE(mesh->ChangedSince(version, MeshStream::Uv2).all());
    // A mark past the end is cut to the array.
    version = mesh->version();
    chunk->MarkUV2(2, 10);
    chunk->SubmitUV2();
    EXPECT_EQ(mesh->ChangedSince(version, MeshStream::Uv2), (MeshRange{2, 2}));

    chunk->Destroy();
    EXPECT_EQ(chunk->uv, nullptr) << "nothing to write into once the mesh is gone";
}

} // namespace
