/*
 * Moves edited colours and second-UV values from a chunk's working arrays into its mesh, and
 * builds the table that finds a cell's vertices. A submit takes the span marked since the last
 * one, copies it into the mesh's array, then empties the span. The cell table reads block records,
 * so their sub-mesh and first vertex must be set before Build runs.
 */
#include "voxel/PaintedChunk.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "voxel/VoxelGrid.h"

namespace {

// Copies the edited span of a working array into the mesh's array and submits just that span.
// An array of another length than the mesh's (replaced as a whole) goes over whole.
template <class T>
void SubmitSpan(const std::vector<T>& working, std::vector<T>& target, engine::MeshRange edited,
                engine::Mesh& mesh, engine::MeshStream stream) {
    if (working.size() != target.size()) {
        target = working;
        mesh.Submit(stream);
    } else if (engine::MeshRange r = edited.Clamp(working.size()); !r.empty()) {
        // Marking everything adds a count far beyond the array, so the range is clamped before it
        // serves as iterator offsets.
        std::copy(working.begin() + std::ptrdiff_t(r.first), working.begin() + std::ptrdiff_t(r.end()),
                  target.begin() + std::ptrdiff_t(r.first));
        mesh.Submit(stream, r.first, r.count);
    }
}

} // namespace

std::unique_ptr<PaintedChunk> PaintedChunk::Create(engine::Node* go, std::shared_ptr<engine::Mesh> mesh,
                                                   std::vector<engine::Color32> colors,
                                                   std::vector<engine::Vec2> uv2) {
    auto chunk = std::make_unique<PaintedChunk>();
    chunk->go = go;
    chunk->mesh = std::move(mesh);
    chunk->colors = std::move(colors);
    // This points into the mesh object itself, so it must not outlive the mesh; Destroy nulls it.
    chunk->uv = chunk->mesh ? &chunk->mesh->uv : nullptr;
    chunk->uv2 = std::move(uv2);
    return chunk;
}

void PaintedChunk::SubmitCol() {
    // Returning here keeps the marked span for a later submit.
    if (!colors || !mesh) return;
    SubmitSpan(*colors, mesh->colors, colorsEdited_.Range(), *mesh, engine::MeshStream::Colors);
    colorsEdited_ = {};
}

void PaintedChunk::SubmitUV() {
    if (!uv || !mesh) return;
    mesh->Submit(engine::MeshStream::Uv);
}

void PaintedChunk::SubmitUV2() {
    if (!uv2 || !mesh) return;
    SubmitSpan(*uv2, mesh->uv2, uv2Edited_.Range(), *mesh, engine::MeshStream::Uv2);
    uv2Edited_ = {};
}

void PaintedChunk::Destroy() {
    // The mesh is shared, so it is emptied first: dropping this reference alone would not free its
    // arrays while another holder remains.
    if (mesh) mesh->Clear();
    mesh.reset();
    uv = nullptr;
    if (go) {
        if (auto* renderer = go->GetComponent<engine::MeshRenderer>()) renderer->sharedMesh.reset();
        if (go->scene()) go->scene()->Destroy(go);
        go = nullptr;
    }
    colors.reset();
    colorsEdited_ = uv2Edited_ = {};
}

void PaintingCellIndex::Build(const VoxelGrid& grid,
                              const std::map<int, std::unique_ptr<PaintedChunk>>& chunks) {
    Clear();
    // A face the slots cannot describe (more chunks or vertices than 16 bits hold) stays unindexed.
    if (chunks.size() >= kNoChunk) return;
    std::map<int, uint16_t> slotOf;
    for (const auto& [subMesh, chunk] : chunks) {
        // Slots follow the map's key order: sub-meshes 0, 2 and 5 get slots 0, 1 and 2.
        slotOf[subMesh] = uint16_t(chunks_.size());
        chunks_.push_back(chunk.get());
    }
    sizeX_ = grid.sizeX();
    sizeY_ = grid.sizeY();
    slots_.assign(size_t(sizeX_) * size_t(sizeY_), Slot{});
    for (int y = 0; y < sizeY_; ++y)
        for (int x = 0; x < sizeX_; ++x) {
            VoxelBlock* block = grid.Get(x, y, 0);
            if (!block) continue;
            auto it = slotOf.find(block->subMeshIndex);
            if (it == slotOf.end() || block->vertBeginIndex < 0) continue;
            // One vertex start above 65,535 drops the whole index, not just this cell, so callers
            // never see a half-filled table.
            if (block->vertBeginIndex > 0xFFFF) {
                Clear();
                return;
            }
            // Row by row, as Find computes it: at width 256, cell (3, 2) is entry 2 * 256 + 3 =
            // 515.
            slots_[size_t(y) * size_t(sizeX_) + size_t(x)] = {it->second, uint16_t(block->vertBeginIndex)};
        }
    chunkCount_ = chunks.size();
    // Set last, so Fresh stays false after each early return.
    built_ = true;
}

void PaintingCellIndex::Clear() {
    slots_.clear();
    chunks_.clear();
    // Zero sizes make Find reject every position before it touches the emptied slots.
    sizeX_ = sizeY_ = 0;
    chunkCount_ = 0;
    built_ = false;
}
