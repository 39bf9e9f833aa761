#include "engine/physics/ColliderTree.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr uint32_t kLeafSize = 4;
}

Vec3 ColliderTree::InverseDirection(Vec3 dir) {
    // A zero component becomes a huge finite slope, so no slab test ever computes 0 * inf.
    auto inv = [](float d) { return 1.0f / (std::fabs(d) < 1e-30f ? std::copysign(1e-30f, d) : d); };
    return {inv(dir.x), inv(dir.y), inv(dir.z)};
}

float ColliderTree::EnterBox(Vec3 o, Vec3 inv, Vec3 lo, Vec3 hi, float maxT, int* axis) {
    float tEnter = -std::numeric_limits<float>::infinity();
    float tExit = std::numeric_limits<float>::infinity();
    int enterAxis = 0;
    for (int a = 0; a < 3; ++a) {
        float t0 = (lo[a] - o[a]) * inv[a], t1 = (hi[a] - o[a]) * inv[a];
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

void ColliderTree::Clear() {
    boxes_.clear();
    boxes_.shrink_to_fit();
    items_.clear();
    items_.shrink_to_fit();
}

void ColliderTree::Build(std::vector<Item> items) {
    items_ = std::move(items);
    items_.shrink_to_fit();
    boxes_.clear();
    if (items_.empty()) {
        boxes_.shrink_to_fit();
        return;
    }
    size_t leaves = (items_.size() + kLeafSize - 1) / kLeafSize;
    boxes_.reserve(leaves * 2 + 1);
    boxes_.push_back({});
    Split(0, 0, uint32_t(items_.size()));
    boxes_.shrink_to_fit();
}

void ColliderTree::Split(uint32_t nodeIndex, uint32_t begin, uint32_t end) {
    Vec3 lo = items_[begin].lo, hi = items_[begin].hi;
    Vec3 clo = (items_[begin].lo + items_[begin].hi) * 0.5f, chi = clo;
    for (uint32_t i = begin; i < end; ++i) {
        lo = Vec3::Min(lo, items_[i].lo);
        hi = Vec3::Max(hi, items_[i].hi);
        Vec3 c = (items_[i].lo + items_[i].hi) * 0.5f;
        clo = Vec3::Min(clo, c);
        chi = Vec3::Max(chi, c);
    }
    Box& box = boxes_[nodeIndex];
    box.lo = lo;
    box.hi = hi;
    if (end - begin <= kLeafSize) {
        box.first = begin;
        box.count = end - begin;
        return;
    }
    Vec3 extent = chi - clo;
    int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
    uint32_t mid = begin + (end - begin) / 2;
    std::nth_element(
        items_.begin() + begin, items_.begin() + mid, items_.begin() + end,
        [axis](const Item& a, const Item& b) { return a.lo[axis] + a.hi[axis] < b.lo[axis] + b.hi[axis]; });
    uint32_t left = uint32_t(boxes_.size());
    boxes_[nodeIndex].first = left;
    boxes_[nodeIndex].count = 0;
    boxes_.push_back({});
    boxes_.push_back({});
    Split(left, begin, mid);
    Split(left + 1, mid, end);
}

size_t ColliderTree::MemoryBytes() const {
    return boxes_.capacity() * sizeof(Box) + items_.capacity() * sizeof(Item);
}

} // namespace engine
