#include "engine/physics/Collider.h"

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

namespace engine {

Collider::~Collider() {
    if (physics_) physics_->Unregister(this);
}

void Collider::Awake() {
    if (Engine* run = Engine::TryCurrent()) Physics::Of(*run).Register(this);
}

void Collider::OnDestroy() {
    if (physics_) physics_->Unregister(this);
}

void Collider::MarkChanged() {
    if (physics_) physics_->MarkDirty(this);
}

} // namespace engine
