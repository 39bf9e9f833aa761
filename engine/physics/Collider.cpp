#include "engine/physics/Collider.h"

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

namespace engine {

namespace {
// Colliders do not keep a pointer to the run's physics: a painting cell is small.
Physics* CurrentPhysics() {
    return Physics::Current();
}
} // namespace

Collider::~Collider() {
    if (group_ == kNoGroup) return;
    if (Physics* p = CurrentPhysics()) p->Unregister(this);
}

void Collider::Awake() {
    if (Engine* run = Engine::TryCurrent()) Physics::Of(*run).Register(this);
}

void Collider::OnDestroy() {
    if (group_ == kNoGroup) return;
    if (Physics* p = CurrentPhysics()) p->Unregister(this);
}

void Collider::MarkChanged() {
    if (group_ == kNoGroup) return;
    if (Physics* p = CurrentPhysics()) p->MarkDirty(this);
}

} // namespace engine
