// Tween shortcuts for UI values on the current run's tweens: anchored position, colour, fade and
// fill amount. Each tween targets the component's node, so it dies with the node.
#pragma once

#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

TweenRef DOAnchorPos(RectTransform* rect, Vec2 end, float duration);
TweenRef DOFade(Graphic* graphic, float endAlpha, float duration);
TweenRef DOColor(Graphic* graphic, Color end, float duration);
TweenRef DOFillAmount(Image* image, float end, float duration);

} // namespace engine::ui
