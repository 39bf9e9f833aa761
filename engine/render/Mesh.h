// Mesh: vertex and index data of one drawable, in model space.
//
// Positions, 32-bit triangle indices, colours (four floats), two UV channels, normals, tangents
// and bounds. Owners edit the arrays in place and call Submit() once per batch of edits: the
// version then moves on and a renderer uploads the mesh again (and only then). A mesh marked
// frequently updated is kept in a buffer meant for re-uploads. Meshes are plain data: the null
// backend never looks at them, the GL backend mirrors them in buffers.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Mesh {
public:
    std::vector<Vec3> vertices;
    std::vector<uint32_t> triangles;
    std::vector<Color> colors;
    std::vector<Vec2> uv;
    std::vector<Vec2> uv2;
    std::vector<Vec3> normals;
    std::vector<Vec4> tangents;
    Bounds bounds;

    // Flat normals would split vertices; these are area-weighted per vertex, which for voxel
    // faces (four unshared vertices each) is the face normal.
    void RecalculateNormals();
    void RecalculateBounds();
    void RecalculateTangents();
    void Clear();

    // Edits become visible to the renderer when submitted.
    void Submit() { ++version_; }
    uint64_t version() const { return version_; }
    void MarkFrequentlyUpdated() { frequentlyUpdated_ = true; }
    bool frequentlyUpdated() const { return frequentlyUpdated_; }
    size_t MemoryBytes() const;

private:
    uint64_t version_ = 1;
    bool frequentlyUpdated_ = false;
};

} // namespace engine
