// The painting face of VoxelController: the painting grid, its meshes and the per-cell edits.
#include <algorithm>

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
    if (face != FaceType::Front) return;
    if (!allBlocks) {
        paintingBlocks.reset();
        paintingCells_.Clear();
        return;
    }
    // The painting cell of column (x, y) is the very record of the column's frontmost block.
    paintingBlocks = VoxelGrid::FrontLayer(allBlocks);
    paintingCells_.Clear();
}

void VoxelController::GeneratePaintingFaceVoxel() {
    if (!runTimeVoxel || !paintingBlocks) {
        engine::Log::Error("runTimeVoxel没有创建");
        return;
    }
    runTimePaintingFaceVoxel = engine::Engine::Current().scene().CreateNode("RunTimePaintingFaceVoxel");
    runTimePaintingFaceVoxel->AddComponent<VoxelRootWatch>();
    VoxelHelper::setDebugInfo(DebugAO, CalculateAO, AO_COLOR, AOStrength);
    // No normals: the painting face's shader is unlit.
    VoxelHelper::BuildPaintingChunk(paintingBlocks, custom_palette, positions_, indices_, colors_, uvs_);
    for (size_t i = 0; i < positions_.size(); ++i) {
        Node* sub = createVoxelMesh(int(i), runtimePaintedVoxelMat, runTimePaintingFaceVoxel);
        auto mesh = std::make_shared<engine::Mesh>();
        mesh->vertices = std::move(positions_[i]);
        mesh->triangles = std::move(indices_[i]);
        mesh->colors = colors_[i];
        mesh->uv2 = uvs_[i];
        std::vector<Vec2> uv2 = uvs_[i];
        mesh->uv = std::move(uvs_[i]);
        mesh->RecalculateBounds();
        mesh->MarkFrequentlyUpdated();
        sub->GetComponent<engine::MeshRenderer>()->sharedMesh = mesh;
        paintingChunkDict[int(i)] =
            PaintedChunk::Create(sub, std::move(mesh), std::move(colors_[i]), std::move(uv2));
    }
    paintingCells_.Build(*paintingBlocks, paintingChunkDict);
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

// A cell's four vertices in one of its chunk's arrays: the chunk and the first vertex (and the
// block when the slow way found it); no chunk for an empty cell, a missing chunk or array, or
// vertices past the array's end.
struct CellVertices {
    PaintedChunk* chunk = nullptr;
    VoxelBlock* block = nullptr;
    size_t first = 0;
};

// The way through the block records, for when the index is not built or stale.
[[gnu::noinline]] CellVertices FindCellByBlock(const VoxelController& c, VoxelPos p) {
    VoxelBlock* block = c.GetPaintedBlock(p);
    if (!block || block->vertBeginIndex < 0) return {};
    return {c.GetPaintedChunk(block->subMeshIndex), block, size_t(block->vertBeginIndex)};
}

// Inlined into each edit: a recolour runs it for every cell of the face.
template <class T>
inline CellVertices FindCell(const VoxelController& c, const PaintingCellIndex& index, VoxelPos p,
                             std::optional<std::vector<T>> PaintedChunk::*array) {
    CellVertices cell;
    if (index.Fresh(c.paintingChunkDict)) [[likely]] {
        PaintingCellIndex::Cell found = index.Find(p);
        cell.chunk = found.chunk;
        cell.first = found.first;
    } else {
        cell = FindCellByBlock(c, p);
    }
    if (!cell.chunk || !(cell.chunk->*array) || cell.first + 4 > (cell.chunk->*array)->size()) return {};
    return cell;
}

} // namespace

void VoxelController::ChangeBlockColor(VoxelPos p, Color color) {
    CellVertices cell = FindCell(*this, paintingCells_, p, &PaintedChunk::colors);
    if (!cell.chunk) return;
    // A recolour sets every cell of the face, mostly to the colour of the cell before.
    if (!(color == recolourIn_)) {
        recolourIn_ = color;
        recolourOut_ = color.ToColor32();
    }
    const engine::Color32 rgb = recolourOut_;
    engine::Color32* v = cell.chunk->colors->data() + cell.first;
    for (int i = 0; i < 4; ++i)
        v[i] = {rgb.r, rgb.g, rgb.b, v[i].a};
    cell.chunk->MarkColors(cell.first, 4);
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
    Vec2 flag = shown ? Vec2{1, 0} : Vec2{0, 0};
    for (const VoxelPos& p : positions) {
        CellVertices cell = FindCell(*this, paintingCells_, p, &PaintedChunk::uv2);
        if (!cell.chunk) continue;
        Vec2* v = cell.chunk->uv2->data() + cell.first;
        for (int i = 0; i < 4; ++i)
            v[i] = flag;
        cell.chunk->MarkUV2(cell.first, 4);
    }
}

void VoxelController::PaintedBlock(VoxelPos p) {
    paintedListPos.clear();
    paintedListPos.push_back(p);
    PaintedMultiBlocks(paintedListPos);
}

void VoxelController::PaintedMultiBlocks(const std::vector<VoxelPos>& positions) {
    for (const VoxelPos& p : positions) {
        CellVertices cell = FindCell(*this, paintingCells_, p, &PaintedChunk::colors);
        if (!cell.chunk) continue;
        VoxelBlock* block = cell.block ? cell.block : GetPaintedBlock(p);
        engine::Color32 c = (*custom_palette)[block->colorIndex].ToColor32();
        c.a = 0;
        engine::Color32* v = cell.chunk->colors->data() + cell.first;
        for (int i = 0; i < 4; ++i)
            v[i] = c;
        cell.chunk->MarkColors(cell.first, 4);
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
    for (auto& [index, chunk] : paintingChunkDict) {
        if (index >= 0) RecyclePaintingChunk(size_t(index), *chunk);
        chunk->Destroy();
    }
    paintingChunkDict.clear();
    paintingCells_.Clear();
    if (PaintingListBytes() > kKeptMeshBytes) positions_ = {}, indices_ = {}, colors_ = {}, uvs_ = {};
}

namespace {

template <class T>
void KeepArray(std::vector<std::vector<T>>& lists, size_t i, std::vector<T>& array) {
    if (lists.size() <= i) lists.resize(i + 1);
    lists[i] = std::move(array);
    lists[i].clear();
}

} // namespace

void VoxelController::RecyclePaintingChunk(size_t i, PaintedChunk& chunk) {
    // The chunk's mesh goes with it, so its arrays and the chunk's working ones may be taken.
    if (chunk.mesh) {
        KeepArray(positions_, i, chunk.mesh->vertices);
        KeepArray(indices_, i, chunk.mesh->triangles);
    }
    if (chunk.colors) KeepArray(colors_, i, *chunk.colors);
    if (chunk.uv) KeepArray(uvs_, i, *chunk.uv);
    // The four lists stay of one length, as the builder expects.
    size_t n = std::max({positions_.size(), indices_.size(), colors_.size(), uvs_.size()});
    positions_.resize(n), indices_.resize(n), colors_.resize(n), uvs_.resize(n);
}

size_t VoxelController::KeptMeshBytes() const {
    return modelStorage_.Bytes() + PaintingListBytes();
}

size_t VoxelController::PaintingListBytes() const {
    size_t bytes = 0;
    for (size_t i = 0; i < positions_.size(); ++i)
        bytes += positions_[i].capacity() * sizeof(Vec3) + indices_[i].capacity() * sizeof(uint32_t) +
                 colors_[i].capacity() * sizeof(engine::Color32) + uvs_[i].capacity() * sizeof(Vec2);
    return bytes;
}
