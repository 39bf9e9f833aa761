// BoxCollider: an axis-aligned box in its node's local space, by centre and size.
//
// The unit cube around the node's origin by default, which fits the engine's cube mesh.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    Vec3 center() const { return center_; }
    Vec3 size() const { return size_; }
    void SetCenter(Vec3 c);
    void SetSize(Vec3 s);

    bool LocalBounds(Bounds* out) const override;

private:
    Vec3 center_{0, 0, 0};
    Vec3 size_{1, 1, 1};
};

} // namespace engine
