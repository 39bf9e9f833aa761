/*
 * Takes the box from the collider's own mesh or, failing that, from the node's renderer, which is
 * looked up again on each query rather than remembered.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/core/Node.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

void MeshCollider::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    MarkChanged();
}

bool MeshCollider::LocalBounds(Bounds* out) const {
    const Mesh* mesh = mesh_.get();
    if (!mesh && node()) {
        const MeshRenderer* r = node()->GetComponent<MeshRenderer>();
        mesh = r ? r->sharedMesh.get() : nullptr;
    }
    if (!mesh) return false;
    *out = mesh->bounds;
    return true;
}

} // namespace engine
