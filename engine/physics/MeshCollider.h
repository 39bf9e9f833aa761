// MeshCollider: a collider whose box is the bounds of a mesh.
//
// The mesh is the one set with SetSharedMesh, or else the node's MeshRenderer's mesh. Its bounds
// are read when the index is built, so edits to the mesh are seen after the next change in the
// collider's subtree, or at once after Refit(). Rays hit the bounds, not the triangles: the
// game's meshes are boxes and flat faces, where the two agree.
#pragma once

#include <memory>

#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshCollider : public Collider {
public:
    const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);
    // Reads the mesh's bounds again (after the mesh was rebuilt).
    void Refit() { MarkChanged(); }

    bool LocalBounds(Bounds* out) const override;

private:
    std::shared_ptr<Mesh> mesh_;
};

} // namespace engine
