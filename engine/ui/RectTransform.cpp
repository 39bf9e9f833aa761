/*
 * Converts anchors, pivot, size and offset into a rectangle, a node position and matrices to and
 * from the screen. Layout needs the parent's rectangle and matrix, so parents go before their
 * children. The node's position can also be changed from outside, and a stamp tells such moves
 * from this class's own writes: SyncFromNode reads them back as an anchored position, WriteNode
 * stores the result. Screen conversions and hit tests use the matrices of the last layout.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Node.h"

namespace engine::ui {

namespace {
Vec2 XY(Vec3 v) {
    return {v.x, v.y};
}
float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
} // namespace

// The spot in the parent where the pivot sits when the anchored position is zero. With anchors 0
// and 1, a pivot of 0.5 and a parent from -100 to 100, that is 0.
Vec2 RectTransform::ReferencePoint(const Rect& parentRect) const {
    Vec2 lo{parentRect.x + parentRect.width * anchorMin_.x, parentRect.y + parentRect.height * anchorMin_.y};
    Vec2 hi{parentRect.x + parentRect.width * anchorMax_.x, parentRect.y + parentRect.height * anchorMax_.y};
    return {Lerp(lo.x, hi.x, pivot_.x), Lerp(lo.y, hi.y, pivot_.y)};
}

void RectTransform::SyncFromNode() {
    if (!node() || node()->transformStamp() == syncedStamp_) return;
    // Uses the parent rectangle of the last layout, the one the node was placed against.
    anchoredPosition_ = XY(node()->localPosition()) - ReferencePoint(parentRect_);
    syncedStamp_ = node()->transformStamp();
}

void RectTransform::WriteNode(Vec2 localXY) {
    if (!node()) return;
    Vec3 p = node()->localPosition();
    // An unchanged position is not written again, and z is kept because layout works in x and y
    // only.
    if (p.x != localXY.x || p.y != localXY.y) node()->SetLocalPosition({localXY.x, localXY.y, p.z});
    // Taken after the write; otherwise the next sync would mistake this write for an outside move.
    syncedStamp_ = node()->transformStamp();
}

Vec2 RectTransform::anchoredPosition() {
    SyncFromNode();
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
    anchoredPosition_ = v;
    WriteNode(ReferencePoint(parentRect_) + v);
}

void RectTransform::Stretch() {
    SyncFromNode();
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    sizeDelta_ = {0, 0};
    SetAnchoredPosition({0, 0});
}

// Inverts the size calculation in Layout: with a 400 wide parent and anchors 0 to 0.5, a width of
// 250 is stored as 250 - 200 = 50. The rectangle itself changes at the next layout.
void RectTransform::SetSize(Vec2 size) {
    sizeDelta_ = {size.x - parentRect_.width * (anchorMax_.x - anchorMin_.x),
                  size.y - parentRect_.height * (anchorMax_.y - anchorMin_.y)};
}

void RectTransform::Layout(const Rect& parentRect, const Mat4& parentToScreen, uint64_t frame) {
    // Must run before parentRect_ is replaced, or a parent resize would be folded into the
    // anchored position of a node that was moved.
    SyncFromNode();
    parentRect_ = parentRect;
    Vec2 span{parentRect.width * (anchorMax_.x - anchorMin_.x),
              parentRect.height * (anchorMax_.y - anchorMin_.y)};
    Vec2 size = span + sizeDelta_;
    // The pivot is the local origin: a width of 200 with a pivot of 0.25 runs from -50 to 150.
    rect_ = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
    WriteNode(ReferencePoint(parentRect) + anchoredPosition_);
    toScreen_ = node() ? parentToScreen * node()->LocalMatrix() : parentToScreen;
    fromScreen_ = toScreen_.Inverse();
    layoutFrame_ = frame;
}

void RectTransform::LayoutAsRoot(const Rect& rect, const Mat4& toScreen, uint64_t frame) {
    rect_ = rect;
    parentRect_ = rect;
    toScreen_ = toScreen;
    fromScreen_ = toScreen.Inverse();
    layoutFrame_ = frame;
    // The root's node is not repositioned; recording its stamp keeps its current position from
    // being read as an anchored offset.
    if (node()) syncedStamp_ = node()->transformStamp();
}

Vec2 RectTransform::LocalToScreen(Vec2 local) const {
    return XY(toScreen_.MultiplyPoint3x4({local.x, local.y, 0}));
}

Vec2 RectTransform::ScreenToLocal(Vec2 screen) const {
    return XY(fromScreen_.MultiplyPoint3x4({screen.x, screen.y, 0}));
}

void RectTransform::GetScreenCorners(Vec2 out[4]) const {
    out[0] = LocalToScreen({rect_.x, rect_.y});
    out[1] = LocalToScreen({rect_.x, rect_.y + rect_.height});
    out[2] = LocalToScreen({rect_.x + rect_.width, rect_.y + rect_.height});
    out[3] = LocalToScreen({rect_.x + rect_.width, rect_.y});
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
    // A point-in-convex-quad test on the window corners, so that a node scaled to zero (a window
    // popping in) holds no point instead of inverting a singular matrix.
    Vec2 c[4];
    GetScreenCorners(c);
    // The cross product of the diagonals is twice the signed area.
    float area = Cross(c[2] - c[0], c[3] - c[1]);
    if (std::abs(area) < 1e-6f) return false;
    bool positive = false, negative = false;
    for (int i = 0; i < 4; ++i) {
        float s = Cross(c[(i + 1) % 4] - c[i], screen - c[i]);
        if (s > 1e-4f) positive = true;
        if (s < -1e-4f) negative = true;
    }
    // An inside point lies on the same side of all four edges. Either sign is accepted, so
    // mirrored nodes work, and the tolerance counts points on an edge as inside.
    return !(positive && negative);
}

} // namespace engine::ui
