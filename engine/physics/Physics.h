// Physics: ray casts against the run's colliders, nearest hit first.
//
// Colliders are indexed per parent node, in that parent's local space (a bounding volume
// hierarchy each). A cast moves the ray into each parent's space instead of moving boxes into
// world space, so panning a parent of 65,536 cells costs nothing per cell. An index is rebuilt
// lazily, at the next cast, when something below its parent changed (the parent's subtree stamp
// moved: a child moved, was added or removed) or a collider joined, left or changed its box.
// Switching colliders off or deactivating nodes needs no rebuild: such colliders are skipped.
// A ray that starts inside a box does not hit that box. Not here: layers, shape casts, overlaps,
// hits against triangles.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/ColliderTree.h"

namespace engine {

class Collider;
class Engine;
class Node;

struct RaycastHit {
    Node* node = nullptr;
    std::string tag; // the node's tag
    Vec3 point;
    Vec3 normal; // of the face the ray entered, unit length in world space
    float distance = 0;
    Collider* collider = nullptr;
};

class Physics {
public:
    static Physics& Of(Engine& run);
    // The current run's physics, or null when there is no run or it has none.
    static Physics* Current();
    Physics() = default;
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    // Nearest enabled collider on an active node along the ray within maxDistance.
    bool Raycast(const Ray& ray, RaycastHit* hit, float maxDistance = std::numeric_limits<float>::infinity());

    size_t ColliderCount() const { return colliderCount_; }
    size_t IndexMemoryBytes() const;

private:
    friend class Collider;
    struct Group {
        Node* root = nullptr; // the colliders' parent; null for colliders on scene roots
        std::vector<Collider*> members;
        ColliderTree tree;
        uint64_t builtStamp = 0;
        bool dirty = true;
        bool live = false;
        // World placement of the root, kept while no transform from the root up changed.
        bool placed = false;
        bool flat = false; // squashed to no volume: nothing to hit
        uint64_t placedStamp = 0;
        Mat4 toLocal;
        Vec3 worldLo, worldHi; // the index's bounds in world space, to pass groups by cheaply
    };
    void Register(Collider* c);
    void Unregister(Collider* c);
    void MarkDirty(Collider* c);
    void Refresh();
    void Rebuild(uint32_t groupIndex, uint64_t stamp);
    uint64_t StampOf(const Group& g) const;
    void Place(Group& g);
    bool CastGroup(Group& g, const Ray& ray, float& best, RaycastHit* hit);

    std::vector<Group> groups_;
    std::vector<uint32_t> freeGroups_;
    std::unordered_map<const Node*, uint32_t> groupOfParent_;
    std::vector<Collider*> rehome_;
    size_t colliderCount_ = 0;
};

} // namespace engine
