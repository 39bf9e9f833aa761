// Collider: the base of the shapes a ray cast can hit: a box in its node's local space.
//
// Passive: no per-frame calls. A collider joins the run's Physics when it wakes (its node first
// active) and leaves it when destroyed; in between, switching it off (SetEnabled(false)) or
// deactivating its node only hides it from ray casts, at no cost, because painting switches
// thousands of them on and off. Subclasses say what their box is; call MarkChanged() when that
// box changes so the index notices. Not here: layers, triggers, contacts, rigid bodies.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Collider : public Component {
public:
    ~Collider() override;

    // The box in the node's local space; false when there is nothing to hit (a mesh not set yet).
    virtual bool LocalBounds(Bounds* out) const = 0;

    void Awake() override;
    void OnDestroy() override;

protected:
    Collider() : Component(false) {}
    void MarkChanged();

private:
    friend class Physics;
    static constexpr uint32_t kNoGroup = ~0u;
    uint32_t group_ = kNoGroup;
    uint32_t member_ = 0;     // index in the group's member list
    bool axisAligned_ = true; // the box is axis-aligned in its group's space: the index box is exact
};

} // namespace engine
