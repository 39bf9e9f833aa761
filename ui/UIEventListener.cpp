/*
 * Forwards each pointer event, together with the listener's node, to a std::function slot. Press
 * and release share one slot, as do enter and exit, told apart by a flag. Everything passes
 * through Call, which tests for an empty slot first, because invoking an empty std::function
 * throws.
 */
#include "ui/UIEventListener.h"

#include "engine/core/Node.h"

namespace {

// A copy, so that a callback may replace itself (or destroy the node later in the frame).
template <class F, class... Args>
void Call(const F& fn, Args&&... args) {
    if (!fn) return;
    F copy = fn;
    copy(std::forward<Args>(args)...);
}

} // namespace

UIEventListener* UIEventListener::Get(engine::Node* node) {
    if (!node) return nullptr;
    // An existing listener is reused, so callers asking for the same node share one set of slots
    // and a later assignment replaces the earlier callback.
    if (auto* listener = node->GetComponent<UIEventListener>()) return listener;
    return node->AddComponent<UIEventListener>();
}

void UIEventListener::OnPointerClick(PointerEventData& data) {
    Call(onClick, node(), data);
}
void UIEventListener::OnPointerDown(PointerEventData& data) {
    Call(onPress, node(), true, data);
}
void UIEventListener::OnPointerUp(PointerEventData& data) {
    Call(onPress, node(), false, data);
}
void UIEventListener::OnPointerEnter(PointerEventData& data) {
    Call(onHover, node(), true, data);
}
void UIEventListener::OnPointerExit(PointerEventData& data) {
    Call(onHover, node(), false, data);
}
void UIEventListener::OnBeginDrag(PointerEventData& data) {
    Call(onBeginDrag, node(), data);
}
void UIEventListener::OnDrag(PointerEventData& data) {
    Call(onDrag, node(), data);
}
void UIEventListener::OnEndDrag(PointerEventData& data) {
    Call(onEndDrag, node(), data);
}
