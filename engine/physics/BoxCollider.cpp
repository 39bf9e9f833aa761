/*
 * Stores the box and reports each edit through MarkChanged; a negative size still yields positive
 * half extents.
 */
#include "engine/physics/BoxCollider.h"

namespace engine {

void BoxCollider::SetCenter(Vec3 c) {
    center_ = c;
    MarkChanged();
}

void BoxCollider::SetSize(Vec3 s) {
    size_ = s;
    MarkChanged();
}

bool BoxCollider::LocalBounds(Bounds* out) const {
    *out = {center_, Vec3{std::fabs(size_.x), std::fabs(size_.y), std::fabs(size_.z)} * 0.5f};
    return true;
}

} // namespace engine
