// The painting face of VoxelController: the painting grid, its meshes and the per-cell edits.
#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "voxel/VoxelController.h"

using engine::Color;
using engine::Node;
using engine::Vec2;
using engine::Vec3;

void VoxelController::ParsePaintingFace(FaceType face) {
    // Other faces leave the present painting grid untouched, while a missing model below drops it.
    if (face != FaceType::Front) return;
    if (!allBlocks) {
        paintingBlocks.reset();
        return;
    }
    // The painting cell of column (x, y) is the very record of the column's frontmost block.
    paintingBlocks = VoxelGrid::FrontLayer(allBlocks);
}

void VoxelController::GeneratePaintingFaceVoxel() {
    // An empty load ends here, since ParsePaintingFace has then reset the painting grid.
    if (!runTimeVoxel || !paintingBlocks) {
        engine::Log::Error("runTimeVoxel没有创建");
        return;
    }
    runTimePaintingFaceVoxel = engine::Engine::Current().scene().CreateNode("RunTimePaintingFaceVoxel");
    runTimePaintingFaceVoxel->AddComponent<VoxelRootWatch>();
    VoxelHelper::setDebugInfo(DebugAO, CalculateAO, AO_COLOR, AOStrength);
    // Besides filling the lists, this writes each cell's sub-mesh index and first vertex into its
    // block record. The per-cell edits below find their array entries through those two numbers.
    VoxelHelper::BuildPaintingChunk(paintingBlocks, custom_palette, positions_, indices_, colors_, uvs_);
    for (size_t i = 0; i < positions_.size(); ++i) {
        Node* sub = createVoxelMesh(int(i), runtimePaintedVoxelMat, runTimePaintingFaceVoxel);
        auto mesh = std::make_shared<engine::Mesh>();
        mesh->vertices = std::move(positions_[i]);
        mesh->triangles = std::move(indices_[i]);
        // Colours and UVs are copied here because the chunk keeps its own arrays for editing. The
        // second UV set starts as all zeros, which is the same value ShowMultiBlocks writes for a
        // hidden cell.
        mesh->colors = colors_[i];
        mesh->uv = uvs_[i];
        mesh->uv2 = uvs_[i];
        mesh->RecalculateNormals();
        mesh->RecalculateTangents();
        mesh->RecalculateBounds();
        mesh->MarkFrequentlyUpdated();
        sub->GetComponent<engine::MeshRenderer>()->sharedMesh = mesh;
        // The copy is taken before the call, since the order in which arguments are evaluated is
        // not fixed and the move of uvs_[i] could otherwise empty it first.
        std::vector<Vec2> uv2 = uvs_[i];
        // The key is the sub-mesh number, the same one stored in block->subMeshIndex, so
        // GetPaintedChunk can look it up directly.
        paintingChunkDict[int(i)] = PaintedChunk::Create(sub, std::move(mesh), std::move(colors_[i]),
                                                         std::move(uvs_[i]), std::move(uv2));
    }
    // Here the root is shifted and the sub-nodes stay at zero, the reverse of the 3D model.
    // AdjustPos replaces this offset.
    runTimePaintingFaceVoxel->SetLocalPosition(runTimePaintingFaceVoxel->localPosition() -
                                               Vec3(sizeX / 2.0f, sizeY / 2.0f, sizeZ / 2.0f));
}

PaintedChunk* VoxelController::GetPaintedChunk(int subMesh) const {
    auto it = paintingChunkDict.find(subMesh);
    return it == paintingChunkDict.end() ? nullptr : it->second.get();
}

VoxelBlock* VoxelController::GetPaintedBlock(VoxelPos p) const {
    // The painting grid is one cell deep, so a block is found only with z equal to 0, whatever
    // depth it has in the model.
    return paintingBlocks ? paintingBlocks->Get(p.x, p.y, p.z) : nullptr;
}

void VoxelController::ChangePaintedNumberAlpha(float alpha) {
    // The painting sub-meshes share this material, so the change needs no submit.
    if (runtimePaintedVoxelMat) runtimePaintedVoxelMat->SetFloat("_NumberAlpha", alpha);
}

namespace {

// The chunk array entries of a cell's four vertices, or none for an empty cell or a missing chunk.
template <class T>
T* CellEntries(const VoxelController& c, VoxelPos p, std::optional<std::vector<T>> PaintedChunk::*array) {
    // The member pointer selects colours or uv2, so both kinds of edit share these checks. The
    // third cell of a chunk has vertBeginIndex 8 and uses entries 8 to 11, which needs at least 12
    // entries. A negative index is refused before the cast to size_t would turn it into a huge
    // number.
    VoxelBlock* block = c.GetPaintedBlock(p);
    if (!block) return nullptr;
    PaintedChunk* chunk = c.GetPaintedChunk(block->subMeshIndex);
    if (!chunk || !(chunk->*array)) return nullptr;
    std::vector<T>& entries = *(chunk->*array);
    if (block->vertBeginIndex < 0 || size_t(block->vertBeginIndex) + 4 > entries.size()) return nullptr;
    return entries.data() + block->vertBeginIndex;
}

} // namespace

void VoxelController::ChangeBlockColor(VoxelPos p, Color color) {
    // Each vertex keeps its own alpha; PaintedMultiBlocks, by contrast, sets it to 0.
    if (Color* v = CellEntries(*this, p, &PaintedChunk::colors))
        for (int i = 0; i < 4; ++i)
            v[i] = Color(color.r, color.g, color.b, v[i].a);
}

void VoxelController::PaintedNumberByBlock(int number, VoxelBlock* block, std::vector<Vec2>& uvs) {
    if (!block || !paintingBlocks) return;
    // Builds leave the shared corner order in whatever state they ended, so it is set for the
    // front face first. `uvs` must be the list of the block's own sub-mesh, as vertBeginIndex
    // counts from that sub-mesh's start.
    VoxelHelper::Change_AO_CONNER(FaceType::Front);
    VoxelHelper::CalculateFaceUVByNumber(number, block->vertBeginIndex, uvs);
}

void VoxelController::ShowBlock(VoxelPos p, bool shown) {
    // paintedListPos serves as a reusable list of one, which saves an allocation per call; its
    // earlier contents are lost.
    paintedListPos.clear();
    paintedListPos.push_back(p);
    ShowMultiBlocks(paintedListPos, shown);
}

void VoxelController::ShowMultiBlocks(const std::vector<VoxelPos>& positions, bool shown) {
    // The flag lives in the x part of uv2. Nothing changes in the mesh until SubmitPaintedChunkUV2
    // is called.
    Vec2 flag = shown ? Vec2{1, 0} : Vec2{0, 0};
    for (const VoxelPos& p : positions)
        if (Vec2* v = CellEntries(*this, p, &PaintedChunk::uv2))
            for (int i = 0; i < 4; ++i)
                v[i] = flag;
}

void VoxelController::PaintedBlock(VoxelPos p) {
    paintedListPos.clear();
    paintedListPos.push_back(p);
    PaintedMultiBlocks(paintedListPos);
}

void VoxelController::PaintedMultiBlocks(const std::vector<VoxelPos>& positions) {
    for (const VoxelPos& p : positions) {
        Color* v = CellEntries(*this, p, &PaintedChunk::colors);
        if (!v) continue;
        // The block cannot be null here, because CellEntries has already found it. The cell takes
        // its true palette colour with alpha 0, and SubmitPaintedChunkColors then passes it on.
        Color c = (*custom_palette)[GetPaintedBlock(p)->colorIndex];
        for (int i = 0; i < 4; ++i)
            v[i] = Color(c.r, c.g, c.b, 0);
    }
}

void VoxelController::SubmitPaintedChunkColors() {
    // Submitting is separate from editing, so many cells can change for one pass over the chunks.
    for (auto& [index, chunk] : paintingChunkDict)
        chunk->SubmitCol();
}

void VoxelController::SubmitPaintedChunkUV2() {
    for (auto& [index, chunk] : paintingChunkDict)
        chunk->SubmitUV2();
}

void VoxelController::ClearPaintingMesh() {
    // Chunks release what they hold before the map drops them. Later edits then find no chunk and
    // do nothing.
    for (auto& [index, chunk] : paintingChunkDict)
        chunk->Destroy();
    paintingChunkDict.clear();
}
