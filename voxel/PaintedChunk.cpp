/*
 * Holds working arrays beside a shared mesh and copies one array at a time into it. Each submit
 * does nothing once its array or the mesh is gone, so late calls after Destroy are harmless.
 */
#include "voxel/PaintedChunk.h"

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"

std::unique_ptr<PaintedChunk> PaintedChunk::Create(engine::Node* go, std::shared_ptr<engine::Mesh> mesh,
                                                   std::vector<engine::Color> colors,
                                                   std::vector<engine::Vec2> uv,
                                                   std::vector<engine::Vec2> uv2) {
    auto chunk = std::make_unique<PaintedChunk>();
    chunk->go = go;
    chunk->mesh = std::move(mesh);
    chunk->colors = std::move(colors);
    chunk->uv = std::move(uv);
    chunk->uv2 = std::move(uv2);
    return chunk;
}

void PaintedChunk::SubmitCol() {
    if (!colors || !mesh) return;
    mesh->colors = *colors;
    mesh->Submit();
}

void PaintedChunk::SubmitUV() {
    if (!uv || !mesh) return;
    mesh->uv = *uv;
    mesh->Submit();
}

void PaintedChunk::SubmitUV2() {
    if (!uv2 || !mesh) return;
    mesh->uv2 = *uv2;
    mesh->Submit();
}

// Clears the mesh before letting go of it, so other holders of the shared pointer see it emptied
// as well. Nulling go makes a second call skip the node.
void PaintedChunk::Destroy() {
    if (mesh) mesh->Clear();
    mesh.reset();
    if (go) {
        if (auto* renderer = go->GetComponent<engine::MeshRenderer>()) renderer->sharedMesh.reset();
        if (go->scene()) go->scene()->Destroy(go);
        go = nullptr;
    }
    colors.reset();
}
