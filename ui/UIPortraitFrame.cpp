/*
 * Fits a node into its parent either as a plain fill or as a fixed-size column that is scaled and
 * centred. The choice is made anew from the parent's current size on every ApplySelfLayout call.
 */
#include "ui/UIPortraitFrame.h"

#include "engine/core/Node.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"
#include "ui/UIFullScreenRect.h"

// Cross-multiplying compares the two shapes without a division. A 1920 × 1080 parent gives 3686400
// against about 1167566, so the scale is 1080 / 1920 = 0.5625 and the column comes out 607.5 wide.
float UIPortraitFrame::ColumnScale(engine::Vec2 parentSize) {
    if (parentSize.x <= 0 || parentSize.y <= 0) return 1;
    // A hair of tolerance so an exact 9:16 window stays a plain fill.
    if (parentSize.x * kReference.y <= parentSize.y * kReference.x * 1.001f) return 1;
    return parentSize.y / kReference.y;
}

void UIPortraitFrame::ApplySelfLayout() {
    using engine::ui::RectTransform;
    engine::Node* parent = node() ? node()->parent() : nullptr;
    auto* self = node() ? node()->GetComponent<RectTransform>() : nullptr;
    auto* outer = parent ? parent->GetComponent<RectTransform>() : nullptr;
    if (!self || !outer) return;
    const engine::Vec2 size{outer->rect().width, outer->rect().height};
    const float scale = ColumnScale(size);
    if (scale == 1) {
        self->SetAnchors({0, 0}, {1, 1});
        self->SetSizeDelta({0, 0});
    } else {
        self->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        self->SetSizeDelta(kReference);
    }
    self->SetPivot({0.5f, 0.5f});
    self->SetAnchoredPosition({0, 0});
    // Also reached with scale 1, which undoes an earlier column's scale once the parent is
    // portrait.
    if (node()->localScale().x != scale) node()->SetLocalScale({scale, scale, 1});
}

void RegisterUILayoutComponents() {
    engine::ComponentRegistry::Register<UIPortraitFrame>("UIPortraitFrame");
    engine::ComponentRegistry::Register<UIFullScreenRect>("UIFullScreenRect");
}
