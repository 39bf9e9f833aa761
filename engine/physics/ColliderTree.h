// ColliderTree: a bounding volume hierarchy over boxes in one space, for nearest-hit ray casts.
//
// Built in one go from a list of boxes (split at the middle of the longest axis, or at the median
// when that is lopsided, so the depth stays logarithmic; up to four boxes per leaf); there is no incremental
// insert or removal: the owner rebuilds when its boxes change. Raycast visits candidate boxes nearest first
// and stops once no box can beat the best hit. Internal to engine/physics.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider;

class ColliderTree {
public:
    struct Item {
        Vec3 lo, hi;
        Collider* collider;
    };

    void Build(std::vector<Item> items);
    void Clear();
    bool empty() const { return items_.empty(); }
    // Bounds of every box (only when not empty).
    Vec3 lo() const { return boxes_[0].lo; }
    Vec3 hi() const { return boxes_[0].hi; }
    size_t MemoryBytes() const;

    // Entry distance of the ray into a box, or -1 when it misses it, starts inside it, or enters
    // beyond maxT. `axis` is the axis of the face it enters through.
    static float EnterBox(Vec3 origin, Vec3 invDir, Vec3 lo, Vec3 hi, float maxT, int* axis) {
        float tEnter = -std::numeric_limits<float>::infinity();
        float tExit = std::numeric_limits<float>::infinity();
        int enterAxis = 0;
        for (int a = 0; a < 3; ++a) {
            float t0 = (lo[a] - origin[a]) * invDir[a], t1 = (hi[a] - origin[a]) * invDir[a];
            if (t0 > t1) std::swap(t0, t1);
            if (t0 > tEnter) {
                tEnter = t0;
                enterAxis = a;
            }
            tExit = std::min(tExit, t1);
        }
        if (tEnter > tExit || tEnter < 0 || tEnter > maxT) return -1;
        *axis = enterAxis;
        return tEnter;
    }
    // Where the ray's span [0, maxT] first overlaps the box (0 when it starts inside), or -1.
    static float OverlapBox(Vec3 origin, Vec3 invDir, Vec3 lo, Vec3 hi, float maxT) {
        float tx0 = (lo.x - origin.x) * invDir.x, tx1 = (hi.x - origin.x) * invDir.x;
        float ty0 = (lo.y - origin.y) * invDir.y, ty1 = (hi.y - origin.y) * invDir.y;
        float tz0 = (lo.z - origin.z) * invDir.z, tz1 = (hi.z - origin.z) * invDir.z;
        float tmin = std::max({std::min(tx0, tx1), std::min(ty0, ty1), std::min(tz0, tz1), 0.0f});
        float tmax = std::min({std::max(tx0, tx1), std::max(ty0, ty1), std::max(tz0, tz1), maxT});
        return tmin <= tmax ? tmin : -1;
    }
    static Vec3 InverseDirection(Vec3 dir);

    // Calls visit(item, entryDistance, axis) for each box the ray enters, nearest boxes first.
    // visit returns the distance of an accepted hit (lowering maxT) or a negative value to pass.
    template <class Visit>
    void Raycast(Vec3 origin, Vec3 dir, float& maxT, Visit&& visit) const;

private:
    // An inner node has count == 0 and its children at first, first + 1; a leaf holds items
    // [first, first + count).
    struct Box {
        Vec3 lo;
        uint32_t first;
        Vec3 hi;
        uint32_t count;
    };
    void Split(uint32_t nodeIndex, uint32_t begin, uint32_t end);
    std::vector<Box> boxes_;
    std::vector<Item> items_;
};

template <class Visit>
void ColliderTree::Raycast(Vec3 origin, Vec3 dir, float& maxT, Visit&& visit) const {
    if (boxes_.empty()) return;
    Vec3 inv = InverseDirection(dir);
    auto enter = [&](const Box& b) { return OverlapBox(origin, inv, b.lo, b.hi, maxT); };
    uint32_t stack[128];
    float stackT[128];
    int top = 0;
    float rootT = enter(boxes_[0]);
    if (rootT < 0) return;
    stack[top] = 0;
    stackT[top++] = rootT;
    while (top > 0) {
        --top;
        if (stackT[top] > maxT) continue;
        const Box& b = boxes_[stack[top]];
        if (b.count > 0) {
            for (uint32_t i = b.first; i < b.first + b.count; ++i) {
                const Item& it = items_[i];
                int a = 0;
                float t = EnterBox(origin, inv, it.lo, it.hi, maxT, &a);
                if (t < 0) {
                    // Starting inside an index box still lets a rotated collider inside it be hit.
                    bool inside = origin.x >= it.lo.x && origin.x <= it.hi.x && origin.y >= it.lo.y &&
                                  origin.y <= it.hi.y && origin.z >= it.lo.z && origin.z <= it.hi.z;
                    if (!inside) continue;
                    t = 0;
                    a = -1;
                }
                float hit = visit(it, t, a);
                if (hit >= 0 && hit <= maxT) maxT = hit;
            }
            continue;
        }
        float t0 = enter(boxes_[b.first]), t1 = enter(boxes_[b.first + 1]);
        uint32_t near = b.first, far = b.first + 1;
        if (t1 >= 0 && (t0 < 0 || t1 < t0)) {
            std::swap(near, far);
            std::swap(t0, t1);
        }
        // Push the far child first so the near one is visited first.
        if (t1 >= 0 && top < 127) {
            stack[top] = far;
            stackT[top++] = t1;
        }
        if (t0 >= 0 && top < 127) {
            stack[top] = near;
            stackT[top++] = t0;
        }
    }
}

} // namespace engine
