/*
 * Maintains the node tree: ownership, active state and placement in the world. A node is owned by
 * its parent's child list, or by the scene's root list when it has no parent. World values are
 * worked out by walking up the parents on each call, while setters store local values and stamp
 * the change. Changes of active state spread down the tree and go to the scene component by
 * component.
 */
#include "engine/core/Node.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Scene.h"
#include "engine/routine/Scheduler.h"

namespace engine {

Node::Node(Scene* scene, std::string name) : scene_(scene), name_(std::move(name)) {}

Node::~Node() = default;

void Node::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    // The link and the list entry must exist before Activate, where Awake can run and ask for
    // node().
    c->node_ = this;
    components_.push_back(std::move(component));
    scene_->Register(c);
    if (activeInHierarchy_) scene_->Activate(c);
}

void Node::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void Node::UpdateActiveInHierarchy(bool parentActive) {
    // A node is active only when its parent and its own flag are, and never while it awaits
    // destruction. If the outcome is unchanged, the subtree below needs no visit.
    bool now = parentActive && activeSelf_ && !destroyPending_;
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Components first on the way down when enabling, children first when disabling, so that a
    // parent's OnEnable sees active children and OnDisable sees them still active.
    if (now) {
        // Indexed loops re-read the size, because callbacks may add components or children and so
        // invalidate iterators.
        for (size_t i = 0; i < components_.size(); ++i)
            scene_->Activate(components_[i].get());
        for (size_t i = 0; i < children_.size(); ++i)
            children_[i]->UpdateActiveInHierarchy(true);
    } else {
        for (size_t i = 0; i < children_.size(); ++i)
            children_[i]->UpdateActiveInHierarchy(false);
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            scene_->Deactivate(c);
            // Comes after Deactivate, so that routines started during it are stopped too.
            if (scene_->scheduler()) scene_->scheduler()->StopAll(c);
        }
    }
}

void Node::SetParent(Node* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // A node placed below itself would form a cycle, and the walks up the parents would never end.
    assert(parent != this && (!parent || !parent->IsChildOf(this)));
    // Read before parent_ changes, since all three are computed through it.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = lossyScale();

    std::unique_ptr<Node> self;
    scene_->DetachFromParent(this, &self);
    parent_ = parent;
    if (parent)
        parent->children_.push_back(std::move(self));
    else
        scene_->roots_.push_back(std::move(self));

    // The setters now see the new parent and convert the saved values to its space. Without this
    // step the local values stay and the node moves in the world.
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vec3 ps = parent ? parent->lossyScale() : Vec3::One();
        // World scale 6 under a parent scale of 2 gives 3. A parent scale near zero cannot be
        // divided out, so the world value is used as it is.
        auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
        SetLocalScale({div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
    }
    MarkTransformChanged();
    UpdateActiveInHierarchy(parent ? parent->activeInHierarchy_ : true);
}

int Node::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

void Node::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    int from = GetSiblingIndex();
    if (from < 0) return;
    int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (from == to) return;
    auto self = std::move(list[from]);
    list.erase(list.begin() + from);
    // The index counts in the finished list: moving A to 2 in A, B, C leaves B, C and then A.
    list.insert(list.begin() + to, std::move(self));
    if (parent_) parent_->MarkSubtreeChanged();
}

// Follows child names split by slashes. An empty path gives this node, a missing name null. Among
// siblings of one name the first is taken, with no return to the others if the rest of the path
// fails.
Node* Node::Find(std::string_view path) const {
    const Node* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Node* next = nullptr;
        for (const auto& child : cur->children_)
            if (child->name_ == part && !child->destroyPending_) {
                next = child.get();
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(cur);
}

bool Node::IsChildOf(const Node* ancestor) const {
    for (const Node* n = parent_; n; n = n->parent_)
        if (n == ancestor) return true;
    return false;
}

// Descendants are not stamped, although their world placement changes as well.
void Node::MarkTransformChanged() {
    transformStamp_ = scene_->NextStamp();
    if (parent_) parent_->MarkSubtreeChanged();
}

void Node::MarkSubtreeChanged() {
    uint64_t s = scene_->NextStamp();
    for (Node* n = this; n; n = n->parent_)
        n->subtreeStamp_ = s;
}

void Node::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    MarkTransformChanged();
}

void Node::SetLocalRotation(Quat q) {
    localRotation_ = q;
    MarkTransformChanged();
}

void Node::SetLocalScale(Vec3 s) {
    localScale_ = s;
    MarkTransformChanged();
}

Mat4 Node::LocalToWorld() const {
    Mat4 m = LocalMatrix();
    for (const Node* n = parent_; n; n = n->parent_)
        m = n->LocalMatrix() * m;
    return m;
}

// Leaves out the ancestor's own matrix. If ancestor is null or not above this node, the walk
// reaches the root and gives LocalToWorld.
Mat4 Node::LocalToAncestor(const Node* ancestor) const {
    Mat4 m;
    for (const Node* n = this; n && n != ancestor; n = n->parent_)
        m = n->LocalMatrix() * m;
    return m;
}

Vec3 Node::position() const {
    Vec3 p = localPosition_;
    // Scale, rotate, then move at each level, as in TRS: local (1, 0, 0) under an unrotated parent
    // at (5, 0, 0) with scale 2 gives (7, 0, 0).
    for (const Node* n = parent_; n; n = n->parent_)
        p = n->localPosition_ + n->localRotation_ * Vec3::Scale(n->localScale_, p);
    return p;
}

Quat Node::rotation() const {
    Quat q = localRotation_;
    for (const Node* n = parent_; n; n = n->parent_)
        q = n->localRotation_ * q;
    return q;
}

// Multiplies scales per axis and ignores rotation, so it is inexact for a rotated node under a
// non-uniform scale.
Vec3 Node::lossyScale() const {
    Vec3 s = localScale_;
    for (const Node* n = parent_; n; n = n->parent_)
        s = Vec3::Scale(n->localScale_, s);
    return s;
}

void Node::SetPosition(Vec3 p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Node::SetRotation(Quat q) {
    // World is parent * local, so the parent's inverse goes on the left.
    SetLocalRotation(parent_ ? parent_->rotation().Inverse() * q : q);
}

void Node::RotateAround(Vec3 point, Vec3 axis, float degrees) {
    Quat q = Quat::AngleAxis(degrees, axis);
    // Turns the offset from the pivot, then the node itself by the same amount.
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Node::LookAt(Vec3 worldPoint, Vec3 up) {
    Vec3 dir = worldPoint - position();
    // At the target itself there is no direction to face, so the rotation stays.
    if (dir.SqrLength() > 1e-12f) SetRotation(Quat::LookRotation(dir, up));
}

} // namespace engine
