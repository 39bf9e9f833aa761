/*
 * Adds a light to the current run's registry when enabled, removes it when disabled, and returns
 * that list by copy; outside a run the list is empty.
 */
#include "engine/render/Light.h"

#include <algorithm>

#include "engine/render/RenderRegistry.h"

namespace engine {

std::vector<Light*> Light::AllLights() {
    RenderRegistry* reg = RenderRegistry::Current();
    return reg ? reg->lights : std::vector<Light*>{};
}

void Light::OnEnable() {
    if (RenderRegistry* reg = RenderRegistry::Current()) reg->lights.push_back(this);
}

void Light::OnDisable() {
    if (RenderRegistry* reg = RenderRegistry::Current()) std::erase(reg->lights, this);
}

} // namespace engine
