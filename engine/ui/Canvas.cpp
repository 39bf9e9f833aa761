/*
 * Works out where a canvas stands among the canvases above it and keeps it registered with the
 * UiSystem while it lives. The tree is walked on each query, so reparenting or disabling a canvas
 * takes effect at once.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

bool Canvas::isRootCanvas() const {
    for (Node* n = node() ? node()->parent() : nullptr; n; n = n->parent())
        if (auto* c = n->GetComponent<Canvas>(); c && c->enabled()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (Node* n = node() ? node()->parent() : nullptr; n; n = n->parent())
        if (auto* c = n->GetComponent<Canvas>(); c && c->enabled()) root = c;
    return root;
}

// The nearest enabled panel above decides, not the root.
int Canvas::renderOrder() const {
    if (isPanel() || !node()) return sortingOrder;
    for (Node* n = node()->parent(); n; n = n->parent())
        if (auto* c = n->GetComponent<Canvas>(); c && c->enabled() && c->isPanel()) return c->sortingOrder;
    return sortingOrder;
}

void Canvas::Awake() {
    RequireRect(node());
    if (auto* ui = UiSystem::Current()) {
        ui->Register(this);
        // Remembered so that OnDestroy unregisters only a canvas that found a UiSystem here.
        registered_ = true;
    }
}

void Canvas::OnDestroy() {
    if (!registered_) return;
    if (auto* ui = UiSystem::Current()) ui->Unregister(this);
    registered_ = false;
}

} // namespace engine::ui
