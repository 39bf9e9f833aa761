// EventSystem: turns pointer input into UI events sent to the topmost target by draw order.
//
// Press, release, click (release over the node that took the press), drag begin / drag / drag
// end (after the pointer moves dragThreshold pixels; a drag cancels the pending click when another
// node takes it, so a scroll view under a button scrolls instead of clicking), enter and exit, and
// wheel scrolls. Only one pointer drives the UI at a time: the first to go down owns it until it
// lifts, and the others are ignored by the UI (the game may still read them). Pointer id -1 is the
// mouse, which keeps hovering after release; touches leave when lifted.
// The host (or the input module's frame hook) feeds PointerDown / PointerMove / PointerUp; tests
// call them directly. Nodes the event system remembers across events are watched, so destroying
// one mid-gesture is safe.
#pragma once

#include <map>
#include <memory>
#include <set>

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/ui/PointerEvents.h"

namespace engine::ui {

class UiSystem;
class EventSystem;

// Put on a node while the event system remembers it, so that destroying the node mid-gesture
// clears the references; removed again once the node is no longer remembered.
class PointerAnchor : public Component {
public:
    PointerAnchor() : Component(false) {}
    ~PointerAnchor() override;

private:
    friend class EventSystem;
    std::weak_ptr<EventSystem*> owner_;
    Node* watched_ = nullptr;
};

class EventSystem {
public:
    static constexpr int kMouse = -1;
    static constexpr int kAnyPointer = -2;
    static constexpr int kNoPointer = -1000;

    explicit EventSystem(UiSystem& ui);
    ~EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    float dragThreshold = 10; // window pixels

    void PointerDown(int pointerId, Vec2 position);
    void PointerMove(int pointerId, Vec2 position);
    void PointerUp(int pointerId, Vec2 position);
    void Scroll(Vec2 position, Vec2 delta);
    // Ends every gesture without clicks (focus lost, app paused).
    void CancelAll();

    // Whether the pointer's last event was over a UI target; kAnyPointer asks about every pointer
    // that is down or hovering. The geometric test for a point is UiSystem::IsPointOverUi.
    bool IsPointerOverUi(int pointerId = kAnyPointer) const;
    int activePointer() const { return active_; }
    bool IsDragging() const;

    // The nearest node at or above `from` with an active handler of type H.
    template <class H>
    static Node* GetHandler(Node* from) {
        for (Node* n = from; n; n = n->parent())
            if (HasHandler<H>(n)) return n;
        return nullptr;
    }
    template <class H>
    static bool HasHandler(const Node* n) {
        if (!n->activeInHierarchy()) return false;
        for (const auto& c : n->components())
            if (!c->IsDestroyed() && c->enabled() && dynamic_cast<H*>(c.get())) return true;
        return false;
    }
    // Calls f on every active handler of type H on the node itself; returns whether any ran.
    // A handler may destroy the node (or anything else): the walk stops as soon as the node is
    // gone or inactive.
    template <class H, class F>
    bool Execute(Node* n, F&& f) {
        if (!n || !n->activeInHierarchy()) return false;
        Watch(n);
        bool any = false;
        // Handlers may add components; index so that growth does not invalidate the walk.
        for (size_t i = 0; i < n->components().size(); ++i) {
            Component* c = n->components()[i].get();
            if (c->IsDestroyed() || !c->enabled()) continue;
            if (auto* h = dynamic_cast<H*>(c)) {
                f(*h);
                any = true;
                if (!watched_.count(n) || !n->activeInHierarchy()) break;
            }
        }
        return any;
    }
    // Sends to the nearest node at or above `from` that handles H; returns that node (which may
    // have been destroyed by the handler when the result is compared, never dereferenced).
    template <class H, class F>
    Node* ExecuteHierarchy(Node* from, F&& f) {
        Node* target = GetHandler<H>(from);
        if (target) Execute<H>(target, f);
        return target;
    }

private:
    friend class PointerAnchor;
    struct Pointer {
        PointerEventData data;
        bool down = false;
        bool over = false;
    };
    Pointer& Begin(int pointerId, Vec2 position);
    void Hover(Pointer& p, Node* current);
    void Drag(Pointer& p);
    void Release(Pointer& p, bool click);
    void Watch(Node* node);
    void Forget(Node* node);
    bool Referenced(const Node* node) const;
    // Takes the anchors off nodes that no gesture refers to any more.
    void Sweep();

    UiSystem& ui_;
    std::map<int, Pointer> pointers_;
    int active_ = kNoPointer;
    std::shared_ptr<EventSystem*> self_;
    std::set<Node*> watched_;
};

} // namespace engine::ui
