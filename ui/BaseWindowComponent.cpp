/*
 * Looks the canvas and touch receiver up on the node at each call instead of keeping pointers, and
 * gives nullptr without a node. EnsurePanel builds on these lookups to repair a node that is not
 * yet a panel.
 */
#include "ui/BaseWindowComponent.h"

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"

engine::ui::Canvas* BaseWindowComponent::windowCanvas() const {
    return node() ? node()->GetComponent<engine::ui::Canvas>() : nullptr;
}

engine::ui::TouchReceiver* BaseWindowComponent::touchReceiver() const {
    return node() ? node()->GetComponent<engine::ui::TouchReceiver>() : nullptr;
}

bool BaseWindowComponent::EnsurePanel() {
    if (!node()) return false;
    bool complete = true;
    auto* canvas = windowCanvas();
    if (!canvas) {
        canvas = node()->AddComponent<engine::ui::Canvas>();
        complete = false;
    }
    if (!canvas->overrideSorting || !canvas->enabled()) {
        canvas->overrideSorting = true;
        canvas->SetEnabled(true);
        complete = false;
    }
    // A receiver added here does not change the result, which reports on the canvas alone.
    if (!touchReceiver()) node()->AddComponent<engine::ui::TouchReceiver>();
    return complete;
}
