#include "ui/UIFullScreenRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

void UIFullScreenRect::ApplySelfLayout() {
    using engine::ui::RectTransform;
    auto* ui = engine::ui::UiSystem::Current();
    engine::Node* parent = node() ? node()->parent() : nullptr;
    auto* self = node() ? node()->GetComponent<RectTransform>() : nullptr;
    auto* outer = parent ? parent->GetComponent<RectTransform>() : nullptr;
    if (!ui || !self || !outer) return;
    // The parent is laid out already in this pass: map the window's corners into its space.
    engine::Vec2 screen = ui->screenSize();
    // A parent scaled to nothing (popping in) has no inverse; keep the last size until it grows.
    engine::Vec2 ux = outer->LocalToScreen({1, 0}) - outer->LocalToScreen({0, 0});
    engine::Vec2 uy = outer->LocalToScreen({0, 1}) - outer->LocalToScreen({0, 0});
    if (std::abs(ux.x * uy.y - ux.y * uy.x) < 1e-8f) return;
    engine::Vec2 a = outer->ScreenToLocal({0, 0}), b = outer->ScreenToLocal(screen);
    engine::Vec2 lo{std::min(a.x, b.x), std::min(a.y, b.y)}, hi{std::max(a.x, b.x), std::max(a.y, b.y)};
    engine::Vec2 center{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f};
    self->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    self->SetPivot({0.5f, 0.5f});
    self->SetSizeDelta({hi.x - lo.x, hi.y - lo.y});
    engine::Vec2 parentCenter = outer->rect().center();
    self->SetAnchoredPosition({center.x - parentCenter.x, center.y - parentCenter.y});
}
