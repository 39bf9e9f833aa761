// GlMeshCache: GPU copies of meshes, uploaded only when a mesh's version moved on.
//
// Entries are keyed by the mesh's shared ownership (a weak reference), so a mesh freed and a new
// one allocated at the same address can never be mistaken for each other. Entries whose mesh is
// gone are dropped by Collect(), once a frame. Attributes are kept in one buffer, one block per
// attribute (position, colour, uv, uv2, normal); an attribute the mesh lacks is left out and the
// shader sees its constant default (white colour, zero uv, normal towards the viewer).
#pragma once

#include <epoxy/gl.h>

#include <map>
#include <memory>

#include "engine/render/Mesh.h"

namespace engine::gl {

struct GlMesh {
    GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
    uint64_t version = 0;
    GLsizei indexCount = 0;
    size_t vertexBytes = 0, indexBytes = 0;
};

class GlMeshCache {
public:
    GlMeshCache() = default;
    ~GlMeshCache();
    GlMeshCache(const GlMeshCache&) = delete;
    GlMeshCache& operator=(const GlMeshCache&) = delete;

    // The GPU copy, uploaded first when the mesh changed; null for a mesh with nothing to draw.
    const GlMesh* Get(const std::shared_ptr<Mesh>& mesh);
    void Collect();
    size_t size() const { return meshes_.size(); }
    int64_t uploads() const { return uploads_; }

private:
    void Upload(const Mesh& mesh, GlMesh& gl);
    std::map<std::weak_ptr<Mesh>, GlMesh, std::owner_less<std::weak_ptr<Mesh>>> meshes_;
    int64_t uploads_ = 0;
};

} // namespace engine::gl
