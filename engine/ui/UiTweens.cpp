/*
 * Each shortcut wraps a component in lambdas that the current scheduler's tweens call to read and
 * write the value. They hold the raw pointer, and node() is called on it at once, so it must not
 * be null.
 */
#include "engine/ui/UiTweens.h"

#include "engine/core/Node.h"
#include "engine/routine/Scheduler.h"

namespace engine::ui {

TweenRef DOAnchorPos(RectTransform* rect, Vec2 end, float duration) {
    return CurrentScheduler().tweens().Vector(
        rect->node(),
        [rect] {
            // The tween works on Vec3, so z is 0 at both ends and the setter drops it.
            Vec2 p = rect->anchoredPosition();
            return Vec3{p.x, p.y, 0};
        },
        [rect](Vec3 v) {
            rect->SetAnchoredPosition({v.x, v.y});
        },
        {end.x, end.y, 0}, duration);
}

// Writes alpha alone, whereas DOColor assigns the whole colour, so the two overwrite each other's
// alpha on one graphic.
TweenRef DOFade(Graphic* graphic, float endAlpha, float duration) {
    return CurrentScheduler().tweens().Float(
        graphic->node(), [graphic] { return graphic->color.a; }, [graphic](float a) { graphic->color.a = a; },
        endAlpha, duration);
}

TweenRef DOColor(Graphic* graphic, Color end, float duration) {
    return CurrentScheduler().tweens().To(
        graphic->node(), duration, [graphic, end]() -> std::function<void(float)> {
            // The start colour is read when the tweens invoke this outer lambda, then stays fixed
            // for the inner one.
            Color start = graphic->color;
            return [graphic, start, end](float t) { graphic->color = Color::Lerp(start, end, t); };
        });
}

TweenRef DOFillAmount(Image* image, float end, float duration) {
    return CurrentScheduler().tweens().Float(
        image->node(), [image] { return image->fillAmount(); }, [image](float v) { image->SetFillAmount(v); },
        end, duration);
}

} // namespace engine::ui
