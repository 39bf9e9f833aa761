/*
 * Answers a ray cast by testing one box tree per parent node and keeping the nearest hit.
 * Registering, removing or changing a collider does no tree work, it only flags the group; Raycast
 * calls Refresh first, which regroups re-parented colliders and rebuilds stale trees, and then
 * runs CastGroup on each live group. A single shrinking best distance passes through the groups,
 * so a near hit prunes later ones. A collider's group_ and member_ must match its slot in groups_;
 * Register and Unregister keep them in step.
 */
#include "engine/physics/Physics.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/physics/Collider.h"

namespace engine {

namespace {
// Determinant of the upper 3x3 part, the factor by which the matrix scales volume. Callers treat a
// size under 1e-18 as flat and skip the inverse; a uniform scale of 0.001 gives 1e-9 and still
// counts as solid.
float Det3(const Mat4& m) {
    return m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[2][1] * m.m[1][2]) -
           m.m[1][0] * (m.m[0][1] * m.m[2][2] - m.m[2][1] * m.m[0][2]) +
           m.m[2][0] * (m.m[0][1] * m.m[1][2] - m.m[1][1] * m.m[0][2]);
}

// Normals go through the transpose of the inverse transform; `inverse` is that inverse.
Vec3 TransformNormal(const Mat4& inverse, Vec3 n) {
    return {inverse.m[0][0] * n.x + inverse.m[0][1] * n.y + inverse.m[0][2] * n.z,
            inverse.m[1][0] * n.x + inverse.m[1][1] * n.y + inverse.m[1][2] * n.z,
            inverse.m[2][0] * n.x + inverse.m[2][1] * n.y + inverse.m[2][2] * n.z};
}

// The entered face looks back against the ray: with dir.x = 2 the ray enters through the low x
// face, so the normal is -1 on x.
Vec3 AxisNormal(int axis, Vec3 dir) {
    Vec3 n;
    n[axis] = dir[axis] > 0 ? -1.0f : 1.0f;
    return n;
}

// True when each of the matrix's three axes maps onto one coordinate axis (rotations by quarter
// turns, any scale): the transformed box is then exactly its bounding box.
bool MapsAxesToAxes(const Mat4& m) {
    for (int c = 0; c < 3; ++c) {
        // The limit is relative to the column's largest entry, so scale does not matter and the
        // rounding left by a quarter turn is ignored. A 45 degree turn gives about 0.707 twice, a
        // count of 2, and fails.
        float big = std::max({std::fabs(m.m[c][0]), std::fabs(m.m[c][1]), std::fabs(m.m[c][2])});
        int count = 0;
        for (int r = 0; r < 3; ++r)
            count += std::fabs(m.m[c][r]) > big * 1e-5f;
        if (count > 1) return false;
    }
    return true;
}
} // namespace

namespace {
// Every collider asks for its run's physics as it comes and goes: the last answer is kept, and
// forgotten when that physics goes (it is the run's own, so it goes before or with the run).
struct LastFound {
    const Engine* run = nullptr;
    Physics* physics = nullptr;
};
LastFound lastFound;
} // namespace

Physics& Physics::Of(Engine& run) {
    if (&run == lastFound.run) return *lastFound.physics;
    Physics* p = run.Find<Physics>();
    if (!p) p = &run.Provide(std::make_unique<Physics>());
    lastFound = {&run, p};
    return *p;
}

Physics* Physics::Current() {
    Engine* run = Engine::TryCurrent();
    if (!run) return nullptr;
    if (run == lastFound.run) return lastFound.physics;
    Physics* p = run->Find<Physics>();
    // A null answer is not kept, so physics provided later in the same run is still found.
    if (p) lastFound = {run, p};
    return p;
}

Physics::~Physics() {
    // Otherwise the next lookup for this run would return a dangling pointer. The loop below marks
    // the members as unregistered, so that a later Unregister does nothing.
    if (lastFound.physics == this) lastFound = {};
    for (Group& g : groups_)
        for (Collider* c : g.members)
            c->group_ = Collider::kNoGroup;
}

void Physics::Register(Collider* c) {
    if (c->group_ != Collider::kNoGroup) return;
    Node* parent = c->node()->parent();
    // The 0 is a placeholder, overwritten below once a new group has its index.
    auto [it, inserted] = groupOfParent_.try_emplace(parent, 0);
    if (inserted) {
        uint32_t index;
        if (!freeGroups_.empty()) {
            index = freeGroups_.back();
            freeGroups_.pop_back();
        } else {
            index = uint32_t(groups_.size());
            groups_.emplace_back();
        }
        Group& g = groups_[index];
        g.root = parent;
        g.live = true;
        g.dirty = true;
        it->second = index;
    }
    Group& g = groups_[it->second];
    c->group_ = it->second;
    c->member_ = uint32_t(g.members.size());
    g.members.push_back(c);
    g.dirty = true;
    ++colliderCount_;
}

void Physics::Unregister(Collider* c) {
    if (c->group_ == Collider::kNoGroup) return;
    Group& g = groups_[c->group_];
    // The last member fills the gap, so removal takes constant time but changes the order: taking
    // A from A, B, C leaves C, B. When c is itself the last, the two assignments change nothing.
    Collider* last = g.members.back();
    g.members[c->member_] = last;
    last->member_ = c->member_;
    g.members.pop_back();
    g.dirty = true;
    if (g.members.empty()) {
        // The root serves only as a key here and is not dereferenced, since that node may already
        // be gone.
        groupOfParent_.erase(g.root);
        freeGroups_.push_back(c->group_);
        g = Group{};
    }
    c->group_ = Collider::kNoGroup;
    --colliderCount_;
}

void Physics::MarkDirty(Collider* c) {
    if (c->group_ != Collider::kNoGroup) groups_[c->group_].dirty = true;
}

uint64_t Physics::StampOf(const Group& g) const {
    if (g.root) return g.root->subtreeStamp();
    // Scene roots have no common parent to ask, so the newest transform stamp among the members
    // stands in for a subtree stamp.
    uint64_t stamp = 0;
    for (const Collider* c : g.members)
        stamp = std::max(stamp, c->node()->transformStamp());
    return stamp;
}

void Physics::Refresh() {
    // A collider may be moved into a group this pass has already gone by, which leaves that group
    // dirty. Passes repeat until one moves nothing.
    bool moved = true;
    while (moved) {
        moved = false;
        for (uint32_t i = 0; i < groups_.size(); ++i) {
            Group& g = groups_[i];
            if (!g.live) continue;
            // Compare the first member's parent before touching the root: a root whose children
            // were all moved elsewhere may be gone.
            if (g.members[0]->node()->parent() != g.root || g.dirty || StampOf(g) != g.builtStamp) {
                // Collected first because Unregister reorders g.members, which would upset a loop
                // over it.
                rehome_.clear();
                for (Collider* c : g.members)
                    if (c->node()->parent() != g.root) rehome_.push_back(c);
                for (Collider* c : rehome_) {
                    Unregister(c);
                    Register(c);
                }
                moved |= !rehome_.empty();
                // Indexed afresh: Register may have grown groups_ and left g dangling, and
                // Unregister may have emptied this slot.
                if (groups_[i].live) Rebuild(i, StampOf(groups_[i]));
            }
        }
    }
}

void Physics::Rebuild(uint32_t groupIndex, uint64_t stamp) {
    Group& g = groups_[groupIndex];
    std::vector<ColliderTree::Item> items;
    items.reserve(g.members.size());
    for (Collider* c : g.members) {
        Bounds b;
        // A collider without bounds stays a member but gets no box, so the tree can be empty while
        // the group is live.
        if (!c->LocalBounds(&b)) continue;
        Mat4 m = c->node()->LocalMatrix();
        Vec3 center = m.MultiplyPoint3x4(b.center);
        Vec3 ext;
        // Absolute values give the half size of the box that encloses the transformed one. Extents
        // (1, 2, 3) turned a quarter about z become (2, 1, 3).
        for (int r = 0; r < 3; ++r)
            ext[r] = std::fabs(m.m[0][r]) * b.extents.x + std::fabs(m.m[1][r]) * b.extents.y +
                     std::fabs(m.m[2][r]) * b.extents.z;
        c->axisAligned_ = MapsAxesToAxes(m);
        items.push_back({center - ext, center + ext, c});
    }
    g.tree.Build(std::move(items));
    g.builtStamp = stamp;
    g.dirty = false;
    // The world bounds come from the tree's bounds, so Place must run again even if no stamp above
    // changed.
    g.placed = false;
}

void Physics::Place(Group& g) {
    // Stamps only grow, so the largest stamp on the way up changes whenever any of them does.
    uint64_t stamp = 0;
    for (const Node* n = g.root; n; n = n->parent())
        stamp = std::max(stamp, n->transformStamp());
    if (g.placed && stamp == g.placedStamp) return;
    g.placed = true;
    g.placedStamp = stamp;
    Mat4 toWorld = g.root ? g.root->LocalToWorld() : Mat4{};
    g.flat = std::fabs(Det3(toWorld)) < 1e-18f;
    if (g.flat) return;
    g.toLocal = toWorld.Inverse();
    Vec3 lo = g.tree.lo(), hi = g.tree.hi();
    g.worldLo = g.worldHi = toWorld.MultiplyPoint3x4(lo);
    // Each bit of corner picks high or low on one axis: 5 is binary 101, so high x, low y, high z.
    // Corner 0 already seeded both bounds.
    for (int corner = 1; corner < 8; ++corner) {
        Vec3 p{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
        Vec3 w = toWorld.MultiplyPoint3x4(p);
        g.worldLo = Vec3::Min(g.worldLo, w);
        g.worldHi = Vec3::Max(g.worldHi, w);
    }
}

bool Physics::CastGroup(Group& g, const Ray& ray, float& best, RaycastHit* hit) {
    // Must come before Place, which reads the tree's bounds, and those exist only for a non-empty
    // tree.
    if (g.tree.empty()) return false;
    if (g.root && !g.root->activeInHierarchy()) return false;
    Place(g);
    if (g.flat) return false;
    Vec3 invDir = ColliderTree::InverseDirection(ray.direction);
    if (ColliderTree::OverlapBox(ray.origin, invDir, g.worldLo, g.worldHi, best) < 0) return false;
    const Mat4& toLocal = g.toLocal;
    // The direction is not renormalised, so distances along the local ray are world distances.
    Vec3 o = toLocal.MultiplyPoint3x4(ray.origin);
    Vec3 d = toLocal.MultiplyVector(ray.direction);
    Collider* found = nullptr;
    Vec3 normal;
    g.tree.Raycast(o, d, best, [&](const ColliderTree::Item& item, float t, int axis) -> float {
        Collider* c = item.collider;
        // Checked at cast time, which is why switching a collider off needs no rebuild.
        if (!c->isActiveAndEnabled()) return -1;
        if (c->axisAligned_) {
            if (axis < 0) return -1; // starts inside the box
            found = c;
            normal = AxisNormal(axis, d);
            return t;
        }
        // For a turned collider the tree's box is only an enclosing one, so the ray is tested
        // again in the collider's own space.
        Mat4 local = c->node()->LocalMatrix();
        if (std::fabs(Det3(local)) < 1e-18f) return -1;
        Mat4 inv = local.Inverse();
        // d2 keeps its scaled length so that t2 compares with best. At scale 2, a face 10 away
        // lies at 5 while d2 is 0.5 long, and 5 / 0.5 is 10 again.
        Vec3 o2 = inv.MultiplyPoint3x4(o), d2 = inv.MultiplyVector(d);
        Bounds b;
        if (!c->LocalBounds(&b)) return -1;
        int a = 0;
        float t2 = ColliderTree::EnterBox(o2, ColliderTree::InverseDirection(d2), b.Min(), b.Max(), best, &a);
        if (t2 < 0) return -1;
        found = c;
        // This brings the normal into the parent's space; the step after the cast takes it to
        // world space and only then fixes its length.
        normal = TransformNormal(inv, AxisNormal(a, d2));
        return t2;
    });
    if (!found) return false;
    hit->collider = found;
    hit->normal = TransformNormal(toLocal, normal).Normalized();
    return true;
}

bool Physics::Raycast(const Ray& ray, RaycastHit* hit, float maxDistance) {
    Ray r{ray.origin, ray.direction.Normalized()};
    // Written as a negation so that a NaN distance is refused along with zero and negative ones.
    if (r.direction.SqrLength() == 0 || !(maxDistance > 0)) return false;
    Refresh();
    float best = maxDistance;
    RaycastHit nearest;
    for (Group& g : groups_)
        if (g.live) CastGroup(g, r, best, &nearest);
    // On a miss the caller's hit is left untouched, because results gather in a local first.
    if (!nearest.collider) return false;
    if (hit) {
        nearest.node = nearest.collider->node();
        nearest.tag = nearest.node->tag();
        nearest.distance = best;
        nearest.point = r.GetPoint(best);
        *hit = std::move(nearest);
    }
    return true;
}

size_t Physics::IndexMemoryBytes() const {
    // Counts reserved capacity, not just what is in use; the parent map and the index lists are
    // left out.
    size_t bytes = groups_.capacity() * sizeof(Group);
    for (const Group& g : groups_)
        bytes += g.tree.MemoryBytes() + g.members.capacity() * sizeof(Collider*);
    return bytes;
}

} // namespace engine
