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
    // Split at the middle of the centres along their longest extent: linear per level and even
    // on grids.
    Vec3 extent = chi - clo;
    int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
    float middle = clo[axis] + chi[axis]; // twice the midpoint, compared with lo + hi
    auto at = std::partition(items_.begin() + begin, items_.begin() + end,
                             [axis, middle](const Item& it) { return it.lo[axis] + it.hi[axis] < middle; });
    uint32_t mid = uint32_t(at - items_.begin());
    // A lopsided split (clustered boxes, a far outlier) would deepen the tree: take the median.
    uint32_t quarter = (end - begin) / 4;
    if (mid < begin + quarter || mid > end - quarter) {
        mid = begin + (end - begin) / 2;
        std::nth_element(items_.begin() + begin, items_.begin() + mid, items_.begin() + end,
                         [axis](const Item& a, const Item& b) {
                             return a.lo[axis] + a.hi[axis] < b.lo[axis] + b.hi[axis];
                         });
    }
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
