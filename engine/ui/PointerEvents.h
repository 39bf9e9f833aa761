// Pointer events: the data of one pointer's gesture and the handler interfaces a component
// implements to hear them.
//
// An event goes to the nearest node at or above the touched graphic that has an active, enabled
// component implementing that event's interface (so a button's child label passes its taps to the
// button). Press and click also reach a node whose component only handles clicks.
#pragma once

#include "engine/core/Math.h"

namespace engine {
class Node;
}

namespace engine::ui {

class Graphic;

struct PointerEventData {
    int pointerId = 0;
    Vec2 position;      // window pixels, origin bottom-left
    Vec2 delta;         // movement since the previous event of this pointer
    Vec2 pressPosition; // where the pointer went down
    Vec2 scrollDelta;
    Node* pointerEnter = nullptr; // the node under the pointer (the hit graphic's node)
    Node* pointerPress = nullptr; // the node that took the press
    Node* rawPointerPress = nullptr;
    Node* pointerDrag = nullptr; // the node that takes drags of this gesture
    Graphic* hitGraphic = nullptr;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    float pressTime = 0;
    int clickCount = 0;
};

struct PointerDownHandler {
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
struct PointerUpHandler {
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
struct PointerClickHandler {
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
struct PointerEnterHandler {
    virtual ~PointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
struct PointerExitHandler {
    virtual ~PointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
struct InitializePotentialDragHandler {
    virtual ~InitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
struct BeginDragHandler {
    virtual ~BeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
struct DragHandler {
    virtual ~DragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
struct EndDragHandler {
    virtual ~EndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};
struct ScrollHandler {
    virtual ~ScrollHandler() = default;
    virtual void OnScroll(PointerEventData& data) = 0;
};

} // namespace engine::ui
