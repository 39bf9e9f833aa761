// GlMeshCache: GPU copies of meshes, uploaded only when a mesh's version moved on, and then only
// what changed.
//
// Entries are keyed by the mesh's shared ownership (a weak reference), so a mesh freed and a new
// one allocated at the same address can never be mistaken for each other. Entries whose mesh is
// gone are dropped by Collect(), once a frame. Attributes are kept in one buffer, one block per
// attribute (position, colour, uv, uv2, normal); an attribute the mesh lacks is left out and the
// shader sees its constant default (white colour, zero uv, normal towards the viewer).
// A mesh whose sizes and attributes are as last uploaded gets only the streams and ranges its
// submits named (Mesh::ChangedSince), each as one glBufferSubData into its block; anything else
// (the first upload, a new vertex or index count, an attribute gained or lost) re-makes both
// buffers and sends everything. PlanMeshUpload works the writes out without touching GL, so that
// tests and benchmarks can check and count them without a context.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <map>
#include <memory>

#include "engine/render/Mesh.h"

namespace engine::gl {

// The attribute blocks of a vertex buffer, in the order of their shader locations 0..4.
inline constexpr int kMeshAttributeCount = 5;

// Where each attribute sits in a mesh's vertex buffer; zero bytes: the mesh lacks it.
struct GlMeshLayout {
    std::array<size_t, kMeshAttributeCount> offset{}, bytes{};
    size_t vertexCount = 0, vertexBytes = 0, indexBytes = 0;
    bool operator==(const GlMeshLayout&) const = default;
};

struct GlMesh {
    GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
    uint64_t version = 0; // 0: never uploaded
    GLsizei indexCount = 0;
    GlMeshLayout layout; // as last uploaded; empty after a mesh that could not be drawn
};

// One glBufferSubData: into the index buffer or the vertex buffer, at a byte offset.
struct GlBufferWrite {
    bool indices = false;
    size_t offset = 0, bytes = 0;
    const void* data = nullptr;
};

struct GlMeshUpload {
    bool drawable = true;  // false: an index past the vertices; nothing is sent, nothing drawn
    bool allocate = false; // both buffers are (re)made at the layout's sizes before the writes
    GlMeshLayout layout;
    std::array<GlBufferWrite, kMeshAttributeCount + 1> writes{};
    int writeCount = 0;
    size_t bytes() const;
};

// What bringing `current` up to `mesh` sends. `current` is the entry as last uploaded.
GlMeshUpload PlanMeshUpload(const Mesh& mesh, const GlMesh& current);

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
    // Uploads that sent anything, and the bytes they handed to the driver, since the cache was made.
    int64_t uploads() const { return uploads_; }
    int64_t uploadedBytes() const { return uploadedBytes_; }

private:
    void Upload(const Mesh& mesh, GlMesh& gl);
    std::map<std::weak_ptr<Mesh>, GlMesh, std::owner_less<std::weak_ptr<Mesh>>> meshes_;
    int64_t uploads_ = 0;
    int64_t uploadedBytes_ = 0;
};

} // namespace engine::gl
