/*
 * Reaches the scene and its routine scheduler through the component's node; without a node or
 * scheduler, the routine calls start or stop nothing.
 */
#include "engine/core/Component.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/routine/Routine.h"
#include "engine/routine/Scheduler.h"

namespace engine {

Scene* Component::scene() const {
    return node_ ? node_->scene() : nullptr;
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && node_ && node_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Only the flag changes while the node is inactive; the scene is told nothing.
    if (!node_ || !node_->activeInHierarchy() || destroyed_) return;
    if (enabled)
        node_->scene()->Activate(this);
    else
        node_->scene()->Deactivate(this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    Scheduler* s = scene() ? scene()->scheduler() : nullptr;
    // enabled_ is not tested, so a disabled component on an active node can still start routines.
    // A scheduler implies a node, which makes the dereference valid.
    if (!s || !node_->activeInHierarchy() || destroyed_) {
        Log::Warning("routine not started: its component is inactive or destroyed");
        return {};
    }
    return s->Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (Scheduler* s = scene() ? scene()->scheduler() : nullptr) s->Stop(handle);
}

void Component::StopAllRoutines() {
    if (Scheduler* s = scene() ? scene()->scheduler() : nullptr) s->StopAll(this);
}

} // namespace engine
