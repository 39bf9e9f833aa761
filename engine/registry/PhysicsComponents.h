// Registers the colliders (BoxCollider, MeshCollider) with the template component registry;
// fields: engine/res/README.md. Safe to call more than once.
#pragma once

namespace engine {

void RegisterPhysicsComponents();

} // namespace engine
