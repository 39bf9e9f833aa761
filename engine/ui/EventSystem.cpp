/*
 * Routes pointer input to UI nodes. A press, move, release or scroll goes through Begin, a raycast
 * and Hover, then runs its own handlers and ends in Sweep. Handlers may destroy nodes at any
 * point, so remembered nodes are held in watched_ and carry a PointerAnchor whose destructor calls
 * Forget, which nulls the matching references. Code that continues after a handler therefore reads
 * the node again from PointerEventData or checks watched_ instead of trusting a local pointer.
 */
#include "engine/ui/EventSystem.h"

#include <vector>

#include "engine/core/Scene.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

PointerAnchor::~PointerAnchor() {
    if (auto owner = owner_.lock(); owner && *owner && watched_) (*owner)->Forget(watched_);
}

// self_ is a shared cell pointing back here, and anchors hold it weakly. An anchor that outlives
// the event system finds the cell expired or nulled and skips Forget.
EventSystem::EventSystem(UiSystem& ui) : ui_(ui), self_(std::make_shared<EventSystem*>(this)) {}

EventSystem::~EventSystem() {
    *self_ = nullptr;
}

void EventSystem::Watch(Node* node) {
    // The early return keeps it to one anchor per watched node and lets callers pass null.
    if (!node || watched_.count(node)) return;
    auto* anchor = node->AddComponent<PointerAnchor>();
    anchor->owner_ = self_;
    anchor->watched_ = node;
    watched_.insert(node);
}

bool EventSystem::Referenced(const Node* node) const {
    for (const auto& [id, p] : pointers_) {
        const PointerEventData& d = p.data;
        if (d.pointerEnter == node || d.pointerPress == node || d.rawPointerPress == node ||
            d.pointerDrag == node)
            return true;
    }
    return false;
}

void EventSystem::Sweep() {
    for (auto it = watched_.begin(); it != watched_.end();) {
        Node* node = *it;
        if (Referenced(node)) {
            ++it;
            continue;
        }
        it = watched_.erase(it);
        for (PointerAnchor* anchor : node->GetComponents<PointerAnchor>())
            if (anchor->watched_ == node) {
                // Dropping the owner first keeps the anchor's destructor from calling back into
                // Forget for a node already taken out of watched_.
                anchor->owner_.reset();
                node->scene()->DestroyImmediate(anchor);
            }
    }
}

void EventSystem::Forget(Node* node) {
    watched_.erase(node);
    for (auto& [id, p] : pointers_) {
        PointerEventData& d = p.data;
        for (Node** ref : {&d.pointerEnter, &d.pointerPress, &d.rawPointerPress, &d.pointerDrag})
            if (*ref == node) *ref = nullptr;
        // Losing the drag target ends the drag: IsDragging turns false for this pointer and
        // Release sends no OnEndDrag.
        if (!d.pointerDrag) d.dragging = false;
    }
}

EventSystem::Pointer& EventSystem::Begin(int pointerId, Vec2 position) {
    auto [it, fresh] = pointers_.try_emplace(pointerId);
    Pointer& p = it->second;
    p.data.pointerId = pointerId;
    // A pointer's first event has no earlier position, so its delta is zero instead of a jump from
    // the origin. Later, (100,50) to (104,47) gives (4,-3).
    p.data.delta = fresh ? Vec2{} : position - p.data.position;
    p.data.position = position;
    p.data.hitGraphic = nullptr;
    // Every caller raycasts right after Begin, so layout is brought up to date here first.
    ui_.Layout();
    return p;
}

void EventSystem::Hover(Pointer& p, Node* current) {
    PointerEventData& d = p.data;
    Node* old = d.pointerEnter;
    if (old == current) return;
    // Exit the old chain up to the first ancestor the new target shares, then enter the new one.
    // Both chains are collected (and watched) first: a handler may destroy any of their nodes.
    Node* common = nullptr;
    // Finds the lowest node shared by both chains. With A > B > C as the old chain and D newly hit
    // under B, common is B: C exits, D enters, and A and B hear nothing.
    for (Node* t = old; t && current; t = t->parent())
        if (current == t || current->IsChildOf(t)) {
            common = t;
            break;
        }
    std::vector<Node*> exits, enters;
    for (Node* t = old; t && t != common; t = t->parent())
        exits.push_back(t);
    for (Node* t = current; t && t != common; t = t->parent())
        enters.push_back(t);
    for (Node* t : exits)
        Watch(t);
    for (Node* t : enters)
        Watch(t);
    // Set before any handler runs so that Forget can null it if one destroys the new target;
    // PointerDown and Scroll then read this field, not their raycast hit.
    d.pointerEnter = current;
    for (Node* t : exits)
        if (watched_.count(t))
            Execute<PointerExitHandler>(t, [&](PointerExitHandler& h) { h.OnPointerExit(d); });
    for (Node* t : enters)
        if (watched_.count(t))
            Execute<PointerEnterHandler>(t, [&](PointerEnterHandler& h) { h.OnPointerEnter(d); });
}

void EventSystem::PointerDown(int pointerId, Vec2 position) {
    if (active_ != kNoPointer && active_ != pointerId) return;
    Pointer& p = Begin(pointerId, position);
    PointerEventData& d = p.data;
    UiSystem::Hit hit = ui_.Raycast(position);
    p.over = hit.node != nullptr;
    d.hitGraphic = hit.graphic;
    Hover(p, hit.node);
    active_ = pointerId;
    p.down = true;
    d.delta = {};
    d.pressPosition = position;
    d.eligibleForClick = true;
    d.dragging = false;
    d.useDragThreshold = true;
    d.pressTime = static_cast<float>(ui_.Now());

    // Handlers may destroy what was hit: work from the watched reference, and look the drag
    // target up before any press handler runs.
    Node* target = d.pointerEnter;
    d.pointerDrag = GetHandler<DragHandler>(target);
    Watch(d.pointerDrag);
    d.rawPointerPress = target;
    Node* press =
        ExecuteHierarchy<PointerDownHandler>(target, [&](PointerDownHandler& h) { h.OnPointerDown(d); });
    // The returned node may already be destroyed, so it is only looked up in watched_, never
    // dereferenced. With no press handler left, the nearest click handler takes the press, which
    // lets a node that handles only clicks be clicked.
    if (press && !watched_.count(press)) press = nullptr;
    if (!press && d.rawPointerPress) press = GetHandler<PointerClickHandler>(d.rawPointerPress);
    d.pointerPress = press;
    Watch(press);
    if (d.pointerDrag)
        Execute<InitializePotentialDragHandler>(
            d.pointerDrag, [&](InitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
    d.hitGraphic = nullptr;
    Sweep();
}

void EventSystem::PointerMove(int pointerId, Vec2 position) {
    if (active_ != kNoPointer && active_ != pointerId) return;
    Pointer& p = Begin(pointerId, position);
    UiSystem::Hit hit = ui_.Raycast(position);
    p.over = hit.node != nullptr;
    p.data.hitGraphic = hit.graphic;
    Hover(p, hit.node);
    if (p.down) Drag(p);
    p.data.hitGraphic = nullptr;
    Sweep();
}

void EventSystem::Drag(Pointer& p) {
    PointerEventData& d = p.data;
    if (!d.pointerDrag) return;
    if (!d.dragging) {
        Vec2 moved = d.position - d.pressPosition;
        // Distance is measured from the press, so slow moves add up. At the default threshold of
        // 10, an offset of (6,7), about 9.2, waits, while (8,6), exactly 10, starts the drag.
        if (d.useDragThreshold && moved.Length() < dragThreshold) return;
        Execute<BeginDragHandler>(d.pointerDrag, [&](BeginDragHandler& h) { h.OnBeginDrag(d); });
        // OnBeginDrag may have destroyed the target, in which case Forget has nulled pointerDrag
        // and the drag never starts.
        d.dragging = d.pointerDrag != nullptr;
        if (!d.dragging) return;
    }
    if (d.pointerPress && d.pointerPress != d.pointerDrag) {
        Node* press = d.pointerPress;
        // Another node has taken the gesture: the pressed node gets its release now and loses the
        // click. Clearing the references before the call keeps Release from sending OnPointerUp
        // again.
        d.eligibleForClick = false;
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
        Execute<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.OnPointerUp(d); });
    }
    if (d.pointerDrag) Execute<DragHandler>(d.pointerDrag, [&](DragHandler& h) { h.OnDrag(d); });
}

void EventSystem::Release(Pointer& p, bool click) {
    PointerEventData& d = p.data;
    if (d.pointerPress)
        Execute<PointerUpHandler>(d.pointerPress, [&](PointerUpHandler& h) { h.OnPointerUp(d); });
    // Read again: the release handler may have destroyed the pressed node.
    Node* press = d.pointerPress;
    // Compares click handlers, not raw hits: pressing a button's label and releasing on its icon
    // both resolve to the button and click it, while releasing outside it does not.
    if (click && press && d.eligibleForClick && press == GetHandler<PointerClickHandler>(d.pointerEnter))
        Execute<PointerClickHandler>(press, [&](PointerClickHandler& h) {
            ++d.clickCount;
            h.OnPointerClick(d);
        });
    if (d.pointerDrag && d.dragging)
        Execute<EndDragHandler>(d.pointerDrag, [&](EndDragHandler& h) { h.OnEndDrag(d); });
    d.pointerPress = d.rawPointerPress = d.pointerDrag = nullptr;
    d.dragging = false;
    d.eligibleForClick = false;
    p.down = false;
}

void EventSystem::PointerUp(int pointerId, Vec2 position) {
    if (active_ != pointerId) return;
    Pointer& p = Begin(pointerId, position);
    UiSystem::Hit hit = ui_.Raycast(position);
    p.over = hit.node != nullptr;
    p.data.hitGraphic = hit.graphic;
    // Hover must run before Release, which decides the click from pointerEnter at the release
    // position.
    Hover(p, hit.node);
    Release(p, true);
    // Freed only after Release, so IsDragging still answers true inside OnEndDrag.
    active_ = kNoPointer;
    if (pointerId != kMouse) {
        // A lifted touch leaves its whole chain and is erased before Sweep, so its references no
        // longer keep nodes watched. p is invalid after the erase.
        Hover(p, nullptr);
        p.over = false;
        pointers_.erase(pointerId);
    } else {
        p.data.hitGraphic = nullptr;
    }
    Sweep();
}

void EventSystem::Scroll(Vec2 position, Vec2 delta) {
    // Wheel input uses the mouse record even while a touch is active, because active_ is not
    // checked here.
    Pointer& p = Begin(kMouse, position);
    UiSystem::Hit hit = ui_.Raycast(position);
    p.over = hit.node != nullptr;
    Hover(p, hit.node);
    p.data.scrollDelta = delta;
    ExecuteHierarchy<ScrollHandler>(p.data.pointerEnter, [&](ScrollHandler& h) { h.OnScroll(p.data); });
    p.data.scrollDelta = {};
    Sweep();
}

void EventSystem::CancelAll() {
    for (auto& [id, p] : pointers_) {
        if (p.down) Release(p, false);
        Hover(p, nullptr);
        p.over = false;
    }
    // Cleared before Sweep: with no pointers left nothing counts as referenced, so all anchors
    // come off.
    pointers_.clear();
    active_ = kNoPointer;
    Sweep();
}

bool EventSystem::IsPointerOverUi(int pointerId) const {
    if (pointerId == kAnyPointer) {
        for (const auto& [id, p] : pointers_)
            if (p.over) return true;
        return false;
    }
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.over;
}

bool EventSystem::IsDragging() const {
    auto it = pointers_.find(active_);
    return it != pointers_.end() && it->second.data.dragging;
}

} // namespace engine::ui
