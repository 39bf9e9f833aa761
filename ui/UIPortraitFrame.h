// UIPortraitFrame: keeps a window laid out as the portrait screen it was drawn for. In a portrait
// window (or a taller one) the node fills its parent; in a window wider than 9:16 the node becomes
// a 1080 × 1920 column scaled to the window's height and centred, so a landscape desktop window
// shows the whole portrait layout with the backgrounds (UIFullScreenRect) filling the sides.
// Runs in the layout pass before its node is laid out. Left out: rotated parents.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UiSystem.h"

class UIPortraitFrame : public engine::Component, public engine::ui::SelfLayoutController {
public:
    static constexpr engine::Vec2 kReference{1080, 1920};

    UIPortraitFrame() : Component(false) {}
    void ApplySelfLayout() override;
    // The scale the column takes inside a parent of this size (1 when the parent is portrait).
    static float ColumnScale(engine::Vec2 parentSize);
};

// Registers "UIPortraitFrame" and "UIFullScreenRect" as template types.
void RegisterUILayoutComponents();
