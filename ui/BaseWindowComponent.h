// BaseWindowComponent: the part of a window that is a drawing panel — the window's own canvas,
// which sorts on its own draw order, and the touch receiver that lets its graphics be hit.
//
// Without its own panel a window would draw at its parent's order and the manager's layering
// would mean nothing, so EnsurePanel adds (or switches on) what is missing.
#pragma once

#include "engine/core/Component.h"

namespace engine::ui {
class Canvas;
class TouchReceiver;
} // namespace engine::ui

class BaseWindowComponent : public engine::Component {
public:
    engine::ui::Canvas* windowCanvas() const;
    engine::ui::TouchReceiver* touchReceiver() const;

protected:
    BaseWindowComponent() = default;
    // Makes the node's canvas sort on its own order and gives it a touch receiver. False when the
    // node had no canvas or one that did not sort on its own (the template should have said so).
    bool EnsurePanel();
};
