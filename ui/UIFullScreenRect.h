// UIFullScreenRect: sizes its node to cover the whole window, wherever its parent sits, so that a
// window's background darkens and blocks the screen even under a window smaller than the screen.
// Runs in the layout pass before its node is laid out. Left out: rotated or skewed parents.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UiSystem.h"

class UIFullScreenRect : public engine::Component, public engine::ui::SelfLayoutController {
public:
    UIFullScreenRect() : Component(false) {}
    void ApplySelfLayout() override;
};
