/*
 * Turns pointer events into a button's look and its listener calls. The handlers update pressed_
 * and inside_, and ApplyState derives the tint or scale from them together with the interactable
 * and enabled flags. Clicks arrive as a separate event and go through Click.
 */
#include "engine/ui/Button.h"

#include "engine/core/Node.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

Graphic* Button::Target() const {
    if (targetGraphic && !targetGraphic->IsDestroyed()) return targetGraphic;
    return node() ? node()->GetComponent<Graphic>() : nullptr;
}

void Button::Awake() {
    ApplyState();
}
void Button::OnEnable() {
    ApplyState();
}

void Button::OnDisable() {
    pressed_ = false;
    SetPressedLook(false);
}

void Button::SetInteractable(bool on) {
    interactable_ = on;
    if (!on) pressed_ = false;
    ApplyState();
}

// Scales relative to the current size, so the node's own scale survives: 1 becomes 0.92 and
// returns to 1. scaled_ prevents applying the factor twice; pressedScale must be nonzero and
// unchanged during a press.
void Button::SetPressedLook(bool pressed) {
    if (transition == ButtonTransition::Scale && node() && pressed != scaled_) {
        float k = pressed ? pressedScale : 1.0f / pressedScale;
        node()->SetLocalScale(node()->localScale() * k);
        scaled_ = pressed;
    }
}

void Button::ApplyState() {
    bool usable = interactable_ && enabled();
    // Leaving drops the look but keeps pressed_, so sliding back in restores it.
    bool lookPressed = usable && pressed_ && inside_;
    if (transition == ButtonTransition::ColorTint)
        if (Graphic* g = Target())
            g->SetTint(!usable ? disabledColor : (lookPressed ? pressedColor : normalColor));
    SetPressedLook(lookPressed);
}

uint64_t Button::AddListener(std::function<void()> fn) {
    listeners_.push_back({++nextId_, std::move(fn)});
    return nextId_;
}

void Button::RemoveListener(uint64_t id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void Button::RemoveAllListeners() {
    listeners_.clear();
}

void Button::Click() {
    if (!interactable_ || !isActiveAndEnabled()) return;
    // A copy, so that a listener may change the list (or destroy the button's node later).
    std::vector<Listener> calls = listeners_;
    // A listener removed during this click still runs; one added waits for the next.
    for (Listener& l : calls)
        if (l.fn) l.fn();
}

void Button::OnPointerDown(PointerEventData&) {
    if (!interactable_) return;
    // Sets inside_ too, so the look does not depend on an earlier enter event.
    pressed_ = inside_ = true;
    ApplyState();
}

void Button::OnPointerUp(PointerEventData&) {
    pressed_ = false;
    ApplyState();
}

void Button::OnPointerClick(PointerEventData&) {
    Click();
}

void Button::OnPointerEnter(PointerEventData&) {
    inside_ = true;
    ApplyState();
}

void Button::OnPointerExit(PointerEventData&) {
    inside_ = false;
    ApplyState();
}

} // namespace engine::ui
