/*
 * Finds the run's registry, screen or render settings, creating each on first request, so later
 * calls in the same run share one object.
 */
#include "engine/render/RenderRegistry.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screen.h"

namespace engine {

namespace {
template <class T>
T& FindOrProvide(Engine& run) {
    // Looking first keeps existing state from being replaced by a fresh default.
    if (T* t = run.Find<T>()) return *t;
    return run.Provide(std::make_unique<T>());
}
} // namespace

RenderRegistry* RenderRegistry::Current() {
    Engine* run = Engine::TryCurrent();
    return run ? &FindOrProvide<RenderRegistry>(*run) : nullptr;
}

Screen& Screen::Of(Engine& run) {
    return FindOrProvide<Screen>(run);
}

RenderSettings& RenderSettings::Of(Engine& run) {
    return FindOrProvide<RenderSettings>(run);
}

} // namespace engine
