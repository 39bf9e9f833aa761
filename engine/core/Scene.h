// Scene: the tree of nodes of a run, and the one place where component lifecycle is dispatched.
//
// The frame order (Engine::Frame drives it):
//   1. poll input and drain the main-thread queue (engine hooks)
//   2. Start of components not started yet, then Update of every active component, in creation order
//   3. resume routines whose wait is over
//   4. advance tweens and delayed actions
//   5. LateUpdate
//   6. end-of-frame routines
//   7. destroy what was destroyed this frame (Destroy is deferred; DestroyImmediate is for teardown)
//   8. render (engine hooks)
// Tree walks here tolerate the tree changing under them: nodes and components added during a pass
// wait for the next one, removed ones are skipped.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Node.h"

namespace engine {

class Scheduler;

class Scene {
public:
    explicit Scene(Scheduler* scheduler = nullptr);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Node* CreateNode(std::string name, Node* parent = nullptr);
    // Deferred to the end of the frame; the node and its subtree are inactive from now on.
    void Destroy(Node* node);
    void Destroy(Component* component);
    void DestroyImmediate(Node* node);
    void DestroyImmediate(Component* component);
    // Destroys every root except those kept with SetDontDestroyOnLoad (a scene change).
    void ClearScene();
    void DestroyAll();

    const std::vector<std::unique_ptr<Node>>& roots() const { return roots_; }
    // Finds a node by a path from a root ("UI Root/Normal/Panle_Game").
    Node* Find(std::string_view path) const;
    Node* FindWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType() const {
        for (Component* c : components_)
            if (auto* t = dynamic_cast<T*>(c); t && !c->IsDestroyed()) return t;
        return nullptr;
    }
    size_t ComponentCount() const { return components_.size() - freeSlots_; }

    // Frame passes (called by Engine::Frame in the documented order).
    void RunUpdate();
    void RunLateUpdate();
    void FlushDestroyed();
    void BroadcastPause(bool paused);
    void BroadcastQuit();

    uint64_t NextStamp() { return ++stamp_; }
    Scheduler* scheduler() const { return scheduler_; }

private:
    friend class Node;
    friend class Component;
    void Register(Component* c);
    void Unregister(Component* c);
    void Activate(Component* c);   // Awake if needed, then OnEnable
    void Deactivate(Component* c); // OnDisable if OnEnable was delivered
    // OnDestroy, once per component and only if it woke.
    void NotifyDestroy(Component* c);
    void DestroyComponentNow(Component* c);
    void DestroyNodeNow(Node* node);
    void TearDown(Node* node);
    void RemoveTornDown(Node* parent);
    void DetachFromParent(Node* node, std::unique_ptr<Node>* out);
    void ForEach(Node* node, const std::function<void(Component*)>& fn);
    void Compact();

    Scheduler* scheduler_;
    std::vector<std::unique_ptr<Node>> roots_;
    std::vector<Component*> components_; // creation order; null where removed
    size_t freeSlots_ = 0;
    // The components with frame calls, in creation order: the frame walks only these, so tens of
    // thousands of passive colliders and renderers cost nothing per frame.
    std::vector<Component*> updatables_;
    size_t freeUpdatableSlots_ = 0;
    std::vector<Node*> destroyNodes_;
    std::vector<Component*> destroyComponents_;
    uint64_t stamp_ = 0;
    bool tearingDown_ = false;
};

} // namespace engine
