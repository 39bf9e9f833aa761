// UIEventListener: a per-node relay of touch events to plain callbacks.
//
// Get(node) gives the node's listener, adding one when missing, so code can hear taps on any
// node without writing a component: UIEventListener::Get(node)->onClick = ...; Unset callbacks
// are skipped. The node needs a raycast-target graphic (or a child with one) to be hit at all.
// A listener takes every pointer event of its node, drags included, so it swallows the drags that
// would otherwise reach a scroll view above it; put it only on nodes that should.
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class Node;
}

class UIEventListener : public engine::Component,
                        public engine::ui::PointerClickHandler,
                        public engine::ui::PointerDownHandler,
                        public engine::ui::PointerUpHandler,
                        public engine::ui::PointerEnterHandler,
                        public engine::ui::PointerExitHandler,
                        public engine::ui::BeginDragHandler,
                        public engine::ui::DragHandler,
                        public engine::ui::EndDragHandler {
public:
    using PointerEventData = engine::ui::PointerEventData;
    using NodeDelegate = std::function<void(engine::Node*, PointerEventData&)>;
    using FlagDelegate = std::function<void(engine::Node*, bool, PointerEventData&)>;

    UIEventListener() : Component(false) {}

    static UIEventListener* Get(engine::Node* node);

    NodeDelegate onClick;
    FlagDelegate onPress; // true on press, false on release
    FlagDelegate onHover; // true on enter, false on exit
    NodeDelegate onBeginDrag;
    NodeDelegate onDrag;
    NodeDelegate onEndDrag;

    void OnPointerClick(PointerEventData& data) override;
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
};
