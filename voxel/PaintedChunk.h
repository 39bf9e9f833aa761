// PaintedChunk: one sub-mesh of the painting face and the working arrays that feed it.
//
// The per-cell operations edit `colors`, `uv` and `uv2` in place; nothing reaches the mesh (and so
// the screen) until SubmitCol, SubmitUV or SubmitUV2 copies an array in and moves the mesh's
// version on. Edits therefore cost four array entries each and uploads happen once per batch.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace engine {
class Node;
}

class PaintedChunk {
public:
    engine::Node* go = nullptr;
    std::shared_ptr<engine::Mesh> mesh;
    std::optional<std::vector<engine::Vec2>> uv;
    std::optional<std::vector<engine::Vec2>> uv2;
    std::optional<std::vector<engine::Color>> colors;

    static std::unique_ptr<PaintedChunk> Create(engine::Node* go, std::shared_ptr<engine::Mesh> mesh,
                                                std::vector<engine::Color> colors,
                                                std::vector<engine::Vec2> uv, std::vector<engine::Vec2> uv2);

    void SubmitCol();
    void SubmitUV();
    void SubmitUV2();
    // Destroys the mesh and the node (with the node's mesh) and drops the colour array.
    void Destroy();
};
