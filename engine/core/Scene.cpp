/*
 * Builds the node tree, delivers lifecycle calls to components and frees what is destroyed.
 * Components sit in creation-ordered lists that the frame passes walk by index; Unregister only
 * nulls a slot, so indices hold during a walk until Compact closes the gaps. Destroy queues its
 * target for FlushDestroyed, while DestroyImmediate drops queued entries for its target and frees
 * it at once. Both ways of destroying a node go through TearDown, which delivers OnDestroy and
 * unregisters components before the memory goes.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Log.h"
#include "engine/routine/Scheduler.h"

namespace engine {

Scene::Scene(Scheduler* scheduler) : scheduler_(scheduler) {}

Scene::~Scene() {
    DestroyAll();
}

Node* Scene::CreateNode(std::string name, Node* parent) {
    // Node's constructor is private and Scene is a friend, so std::make_unique could not build it.
    auto owned = std::unique_ptr<Node>(new Node(this, std::move(name)));
    Node* n = owned.get();
    n->parent_ = parent;
    if (parent) {
        // The flag starts out true, so a node created under an inactive parent must copy the
        // parent's state or Activate would wake its components.
        n->activeInHierarchy_ = parent->activeInHierarchy_;
        parent->children_.push_back(std::move(owned));
        parent->MarkSubtreeChanged();
    } else {
        roots_.push_back(std::move(owned));
    }
    return n;
}

void Scene::Register(Component* c) {
    c->slot_ = components_.size();
    components_.push_back(c);
    if (c->frameCalls_) {
        c->frameSlot_ = updatables_.size();
        updatables_.push_back(c);
    }
}

void Scene::Unregister(Component* c) {
    // The slot must still hold this component, so a second Unregister finds null and does not
    // count the free slot twice.
    if (c->slot_ < components_.size() && components_[c->slot_] == c) {
        components_[c->slot_] = nullptr;
        ++freeSlots_;
    }
    if (c->frameCalls_ && c->frameSlot_ < updatables_.size() && updatables_[c->frameSlot_] == c) {
        updatables_[c->frameSlot_] = nullptr;
        ++freeUpdatableSlots_;
    }
}

// A disabled component on an active node still gets Awake, but no OnEnable. Each flag is set
// before its callback, so a callback that leads back here does not run twice.
void Scene::Activate(Component* c) {
    if (c->destroyed_ || !c->node_->activeInHierarchy()) return;
    if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
        // Awake may have disabled or destroyed it.
        if (c->destroyed_ || !c->node_->activeInHierarchy()) return;
    }
    if (c->enabled_ && !c->enabledCalled_) {
        c->enabledCalled_ = true;
        c->OnEnable();
    }
}

void Scene::Deactivate(Component* c) {
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    c->OnDisable();
}

void Scene::RunUpdate() {
    size_t count = updatables_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = updatables_[i];
        // A component that is inactive now keeps started_ false and gets Start in the first later
        // pass that finds it active.
        if (!c || !c->isActiveAndEnabled() || c->started_) continue;
        c->started_ = true;
        c->Start();
    }
    // Counted again because Start may have added components. With 10 entries and 2 added, this
    // walk covers 12 but skips the new two, whose started_ is still false.
    count = updatables_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = updatables_[i];
        if (c && c->started_ && c->isActiveAndEnabled()) c->Update();
    }
}

void Scene::RunLateUpdate() {
    size_t count = updatables_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = updatables_[i];
        if (c && c->started_ && c->isActiveAndEnabled()) c->LateUpdate();
    }
}

void Scene::BroadcastPause(bool paused) {
    // Walks components_ rather than updatables_, so components without frame calls hear it too, as
    // do disabled ones that have woken.
    size_t count = components_.size();
    for (size_t i = 0; i < count; ++i)
        if (Component* c = components_[i]; c && !c->destroyed_ && c->awoken_) c->OnApplicationPause(paused);
}

void Scene::BroadcastQuit() {
    size_t count = components_.size();
    for (size_t i = 0; i < count; ++i)
        if (Component* c = components_[i]; c && !c->destroyed_ && c->awoken_) c->OnApplicationQuit();
}

void Scene::Destroy(Node* node) {
    if (!node || node->destroyPending_) return;
    // Inactive at once, as if gone; the memory goes at the end of the frame.
    node->destroyPending_ = true;
    node->UpdateActiveInHierarchy(false);
    destroyNodes_.push_back(node);
}

// OnDisable and the end of its routines come at once; OnDestroy and the release of memory wait for
// FlushDestroyed.
void Scene::Destroy(Component* component) {
    if (!component || component->destroyed_) return;
    Deactivate(component);
    if (scheduler_) scheduler_->StopAll(component);
    component->destroyed_ = true;
    destroyComponents_.push_back(component);
}

void Scene::FlushDestroyed() {
    // Destroying may queue more (OnDestroy destroying others); loop until the queues are empty.
    while (!destroyComponents_.empty() || !destroyNodes_.empty()) {
        // Taken out of the member first, so that callbacks can queue more without disturbing this
        // loop; the next turn of the outer loop handles those.
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (Component* c : comps) {
            // A component whose node is going too goes with it.
            bool nodeGoing = false;
            for (Node* n = c->node_; n; n = n->parent_)
                nodeGoing |= n->destroyPending_;
            if (!nodeGoing) DestroyComponentNow(c);
        }
        auto nodes = std::move(destroyNodes_);
        destroyNodes_.clear();
        std::vector<Node*> parents;
        for (Node* n : nodes) {
            bool nested = false;
            // If A and its child B are both queued, only A is torn down here; B is freed with it,
            // since A owns B.
            for (Node* p = n->parent_; p && !nested; p = p->parent_)
                nested = p->destroyPending_;
            if (nested) continue;
            TearDown(n);
            // A null parent stands for the root list, as RemoveTornDown reads it.
            parents.push_back(n->parent_);
        }
        // Unlink in one pass per parent, so destroying thousands of siblings stays linear.
        std::sort(parents.begin(), parents.end());
        parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
        for (Node* p : parents)
            RemoveTornDown(p);
    }
    // With 100 free slots of 150, 100 > 64 and 200 > 150, so the lists are compacted; with 100 of
    // 300 they are not. Compacting moves entries, so it must not happen inside a walk by index.
    if ((freeSlots_ > 64 && freeSlots_ * 2 > components_.size()) ||
        (freeUpdatableSlots_ > 64 && freeUpdatableSlots_ * 2 > updatables_.size()))
        Compact();
}

void Scene::RemoveTornDown(Node* parent) {
    auto& list = parent ? parent->children_ : roots_;
    std::vector<std::unique_ptr<Node>> gone;
    // A stable partition keeps the remaining siblings in their order, which GetChild exposes by
    // index.
    auto keep = std::stable_partition(list.begin(), list.end(), [](const auto& n) { return !n->tornDown_; });
    for (auto it = keep; it != list.end(); ++it)
        gone.push_back(std::move(*it));
    list.erase(keep, list.end());
    if (parent && !gone.empty()) parent->MarkSubtreeChanged();
    // The nodes are freed only here, once the list is whole again and the parent is marked.
    gone.clear();
}

void Scene::DestroyImmediate(Node* node) {
    if (!node) return;
    // Queued pointers into this subtree must go first, or FlushDestroyed would later follow them
    // into freed nodes.
    destroyNodes_.erase(std::remove_if(destroyNodes_.begin(), destroyNodes_.end(),
                                       [&](Node* n) { return n == node || n->IsChildOf(node); }),
                        destroyNodes_.end());
    // Components waiting for the end of the frame go with the node, and hear OnDestroy there.
    destroyComponents_.erase(
        std::remove_if(destroyComponents_.begin(), destroyComponents_.end(),
                       [&](Component* c) { return c->node_ == node || c->node_->IsChildOf(node); }),
        destroyComponents_.end());
    DestroyNodeNow(node);
}

void Scene::DestroyImmediate(Component* component) {
    if (!component) return;
    destroyComponents_.erase(std::remove(destroyComponents_.begin(), destroyComponents_.end(), component),
                             destroyComponents_.end());
    Deactivate(component);
    if (scheduler_) scheduler_->StopAll(component);
    component->destroyed_ = true;
    DestroyComponentNow(component);
}

void Scene::NotifyDestroy(Component* c) {
    if (c->destroyNotified_) return;
    // Set before the call, so an OnDestroy that leads back here is not called again.
    c->destroyNotified_ = true;
    if (c->awoken_) c->OnDestroy();
}

void Scene::DestroyComponentNow(Component* c) {
    Node* n = c->node_;
    NotifyDestroy(c);
    // Stopped after OnDestroy, so routines started by that callback end too.
    if (scheduler_) scheduler_->StopAll(c);
    Unregister(c);
    auto& list = n->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; });
    if (it != list.end()) {
        // Holds the component until the list has closed up, so its destructor runs after the
        // erase.
        auto keep = std::move(*it);
        list.erase(it);
    }
}

// Visits children before the node's own components: for A with component a and child B with
// component b, the order is b, a. The loops run over the live vectors, so fn must not add or
// remove entries in them.
void Scene::ForEach(Node* node, const std::function<void(Component*)>& fn) {
    for (auto& child : node->children_)
        ForEach(child.get(), fn);
    for (auto& c : node->components_)
        fn(c.get());
}

// Ends the life of a subtree but leaves it linked and allocated; the caller unlinks and frees it.
void Scene::TearDown(Node* node) {
    node->destroyPending_ = true;
    node->UpdateActiveInHierarchy(false);
    // OnDestroy of every component below, children first, while the tree is still whole.
    // A component destroyed on its own this frame has not heard OnDestroy yet either: it hears it
    // here, so what it registered (a canvas, a hub slot) is let go before its memory goes.
    ForEach(node, [&](Component* c) {
        c->destroyed_ = true;
        NotifyDestroy(c);
        if (scheduler_) scheduler_->StopAll(c);
        Unregister(c);
    });
    if (scheduler_) {
        // Runs after the OnDestroy calls, so tweens begun there are covered, and visits every node
        // below because tweens are killed per node.
        std::function<void(Node*)> kill = [&](Node* n) {
            scheduler_->KillTweensOf(n);
            for (auto& child : n->children_)
                kill(child.get());
        };
        kill(node);
    }
    node->tornDown_ = true;
}

void Scene::DestroyNodeNow(Node* node) {
    TearDown(node);
    std::unique_ptr<Node> owned;
    DetachFromParent(node, &owned);
    owned.reset();
}

void Scene::DetachFromParent(Node* node, std::unique_ptr<Node>* out) {
    auto& list = node->parent_ ? node->parent_->children_ : roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == node; });
    assert(it != list.end());
    *out = std::move(*it);
    list.erase(it);
    if (node->parent_) node->parent_->MarkSubtreeChanged();
}

void Scene::ClearScene() {
    std::vector<Node*> doomed;
    // Collected first, since DestroyImmediate erases from roots_ and would invalidate this loop.
    // The keep flag is read on roots only; on a child it does not save the child from its root's
    // destruction.
    for (auto& r : roots_)
        if (!r->dontDestroy_) doomed.push_back(r.get());
    for (Node* n : doomed)
        DestroyImmediate(n);
}

void Scene::DestroyAll() {
    if (tearingDown_) return;
    tearingDown_ = true;
    // Reads roots_ afresh each turn, so roots created by an OnDestroy go too. Kept roots are not
    // spared here.
    while (!roots_.empty())
        DestroyImmediate(roots_.back().get());
    destroyComponents_.clear();
    components_.clear();
    // Reset together with the list, because ComponentCount subtracts it from the size and the
    // unsigned result would wrap.
    freeSlots_ = 0;
    updatables_.clear();
    freeUpdatableSlots_ = 0;
    tearingDown_ = false;
}

// Order is kept and each moved component learns its new index, which Unregister relies on: [a,
// null, b] becomes [a, b] and b's slot goes from 2 to 1.
void Scene::Compact() {
    components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
    for (size_t i = 0; i < components_.size(); ++i)
        components_[i]->slot_ = i;
    freeSlots_ = 0;
    updatables_.erase(std::remove(updatables_.begin(), updatables_.end(), nullptr), updatables_.end());
    for (size_t i = 0; i < updatables_.size(); ++i)
        updatables_[i]->frameSlot_ = i;
    freeUpdatableSlots_ = 0;
}

Node* Scene::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (const auto& r : roots_) {
        if (r->name() != head || r->destroyPending_) continue;
        if (slash == std::string_view::npos) return r.get();
        // Roots may share a name, so when the rest of the path fails under one, the search goes on
        // to the next.
        if (Node* n = r->Find(path.substr(slash + 1))) return n;
    }
    return nullptr;
}

Node* Scene::FindWithTag(std::string_view tag) const {
    // Depth first, each node before its children, so the first match in tree order wins.
    std::function<Node*(Node*)> walk = [&](Node* n) -> Node* {
        if (n->activeInHierarchy() && n->CompareTag(tag)) return n;
        for (auto& c : n->children_)
            if (Node* f = walk(c.get())) return f;
        return nullptr;
    };
    for (const auto& r : roots_)
        if (Node* f = walk(r.get())) return f;
    return nullptr;
}

} // namespace engine
