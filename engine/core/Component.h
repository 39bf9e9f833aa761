// Component: behaviour attached to a Node. The node owns it; the scene drives it.
//
// Lifecycle, all dispatched by Scene (see Scene.h for the frame order):
//   Awake      once, when the component is added to an active node (or when its node first activates)
//   OnEnable   whenever it becomes active and enabled
//   Start      once, before its first Update
//   Update / LateUpdate   every frame while active and enabled
//   OnDisable  whenever it stops being active and enabled
//   OnDestroy  once, when it or its node is destroyed
//   OnApplicationPause(bool) / OnApplicationQuit()   reach every component
// Routines started by a component belong to it: they stop when it is destroyed or its node is
// deactivated, and never outlive it. Passive components (colliders, renderers) get lifecycle calls
// but no per-frame calls, so that tens of thousands of them cost nothing per frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

class Node;
class Scene;
class Routine;

struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

class Component {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Node* node() const { return node_; }
    Scene* scene() const;
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool IsDestroyed() const { return destroyed_; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Runs the routine at once up to its first wait; returns an empty handle when the component is
    // not active (the routine does not run then).
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

protected:
    explicit Component(bool receivesFrameCalls = true) : frameCalls_(receivesFrameCalls) {}

private:
    friend class Node;
    friend class Scene;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool frameCalls_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;   // OnEnable delivered and OnDisable not yet
    bool destroyed_ = false;       // Destroy asked for: the component counts as gone
    bool destroyNotified_ = false; // OnDestroy delivered (once, whichever way it goes)
    size_t slot_ = 0;              // index in the scene's component list
    size_t frameSlot_ = 0;         // index in the scene's list of components with frame calls
};

} // namespace engine
